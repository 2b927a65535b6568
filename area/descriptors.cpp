/*
 * Defines the two writable count descriptors, built at compile time.
 */
#include "area/descriptors.h"

namespace zorivel {

// binary_1_attr describes a one-byte field, so a wider count must fail here.
static_assert(ZORIVEL_TARIFF_COUNT_WIDTH == 1 && ZORIVEL_CDR_COUNT_WIDTH == 1);

constinit cob_field tariff_count_field = {ZORIVEL_TARIFF_COUNT_WIDTH, nullptr,
                                          &binary_1_attr};
constinit cob_field cdr_count_field = {ZORIVEL_CDR_COUNT_WIDTH, nullptr,
                                       &binary_1_attr};

}  // namespace zorivel
