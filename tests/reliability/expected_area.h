// The bytes that COMMONMEMORY must hold after any normal call of ZORIVEL,
// built from the billing application's tariff plans and call detail records
// as this test writes them down itself: nothing is taken from the module's
// own value tables, only the field offsets from area/commonmemory.h.
#ifndef ZORIVEL_TESTS_RELIABILITY_EXPECTED_AREA_H
#define ZORIVEL_TESTS_RELIABILITY_EXPECTED_AREA_H

#include <array>

#include "area/commonmemory.h"

namespace soak {

using AreaImage = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

AreaImage expected_area();

}  // namespace soak

#endif
