// The tests' oracle: what COMMONMEMORY holds after a normal call, built
// independently of the module (the five tariff plans, the eight call detail
// records, the counts and the trailer, typed in field by field and written
// with the tests' own big-endian encoder; only the offsets come from
// area/commonmemory.h), and the summary line. Every check of the area or the
// line takes them from here: the native suites link this library, and the
// scripts read the files that zorivel_expected_image writes from it, named
// in their environment (tests/common/CMakeLists.txt), the COBOL checks the
// copybook written from it (EXPECTEDAREA.cpy).
#ifndef ZORIVEL_TESTS_EXPECTED_AREA_H
#define ZORIVEL_TESTS_EXPECTED_AREA_H

#include <array>
#include <cstdint>

#include "area/commonmemory.h"

namespace harness {

inline constexpr unsigned tariff_values = 7;  // tariff-value-1 to tariff-value-7

struct Plan {
  const char *code;
  const char *name;
  std::uint32_t values[tariff_values];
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

// The summary line after a normal call, without its line end. CMake reads
// it from this very line (tests/common/CMakeLists.txt).
inline constexpr char expected_summary_line[] = "ZORIVEL: tariff=05 cdrs=08 loaded";

// Offset and width of tariff-value-k (k from 1) within a tariff entry.
struct Place {
  unsigned offset, width;
};
extern const Place tariff_value_places[tariff_values];

using Image = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// The whole 577-byte image after a normal call.
Image expected_area();

// Stores value into width bytes, most significant byte first.
void put_big_endian(unsigned char *at, unsigned width, std::uint32_t value);

}  // namespace harness

#endif
