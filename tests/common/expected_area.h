// What COMMONMEMORY holds after a normal call, built independently of the
// module: the five tariff plans, the eight call detail records, the counts
// and the trailer, written typed-in field by field with the tests' own
// big-endian encoder. Only the offsets come from area/commonmemory.h.
#ifndef ZORIVEL_TESTS_EXPECTED_AREA_H
#define ZORIVEL_TESTS_EXPECTED_AREA_H

#include <array>
#include <cstdint>

#include "area/commonmemory.h"

namespace harness {

struct Plan {
  const char *code;
  const char *name;
  std::uint32_t values[7];  // tariff-value-1 to tariff-value-7
};

struct CallRecord {
  const char *id;
  const char *calling;
  const char *called;
  const char *start;
  std::uint32_t quantity;
  const char *type;
  char flag;
};

extern const Plan expected_plans[ZORIVEL_TARIFF_ENTRIES];
extern const CallRecord expected_records[ZORIVEL_CDR_ENTRIES];
inline constexpr std::uint32_t expected_tariff_count = 5;
inline constexpr std::uint32_t expected_cdr_count = 8;
inline constexpr std::uint32_t expected_trailer_field_1 = 5;

// Offset and width of tariff-value-k (k from 1) within a tariff entry.
struct Place {
  unsigned offset, width;
};
extern const Place tariff_value_places[7];

using Image = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// The whole 577-byte image after a normal call.
Image expected_area();

// Stores value into width bytes, most significant byte first.
void put_big_endian(unsigned char *at, unsigned width, std::uint32_t value);

}  // namespace harness

#endif
