/*
 * Lays the two constant tables below out as one image of the area. The tariff rows go first, then
 * the two counts, the call rows and the trailer. put_text writes characters and put_binary writes
 * numbers, both within the widths that the layout macros give. No state changes between calls, so
 * repeated calls return equal images.
 */
#include "tests/reliability/expected_area.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace soak {
namespace {

// Numbers are held as 32 bits whatever room the area gives them; put_binary narrows them, so a
// value must fit its field's width.
struct Plan {
  std::string_view code, name;
  std::uint32_t value_1, value_2, value_3, value_4, value_5, value_6, value_7;
};

// Row order is entry order: the first row becomes entry 1. The trailing spaces are part of the
// names.
constexpr Plan plans[ZORIVEL_TARIFF_ENTRIES] = {
    {"P01", "BASIC   ", 3000, 20, 6000, 20, 50, 10, 30},
    {"P02", "BUSINESS", 8000, 10, 30000, 15, 30, 5, 20},
    {"P03", "UNLIMIT ", 20000, 5, 120000, 5, 20, 3, 10},
    {"P04", "DATA    ", 5000, 0, 0, 0, 0, 0, 20},
    {"P05", "CHEAP   ", 1000, 30, 1800, 30, 150, 100, 50},
};

struct Record {
  std::string_view id, calling, called, start;
  std::uint32_t quantity;
  std::string_view type, flag;
};

constexpr Record records[ZORIVEL_CDR_ENTRIES] = {
    {"CDR0000001", "86138001380", "86139009990", "20250601083000", 120, "01", "N"},
    {"CDR0000002", "86138001380", "86137007770", "20250601084500", 45, "01", "N"},
    {"CDR0000003", "86138001380", "86136006660", "20250601090000", 300, "01", "N"},
    {"CDR0000004", "86139002100", "86138001380", "20250601100000", 600, "01", "N"},
    {"CDR0000005", "86139002100", "86138001380", "20250601110000", 1, "02", "N"},
    {"CDR0000006", "86137005500", "86139002100", "20250601120000", 1200, "01", "Y"},
    {"CDR0000007", "86138001380", "86136006660", "20250601130000", 900, "03", "N"},
    {"CDR0000008", "86137005500", "86135005550", "20250601140000", 1800, "01", "N"},
};

// A text written over exactly `width` bytes; the tables above hold texts of
// the exact widths, so a wrong one shows as a mismatch rather than a crash.
void put_text(unsigned char *at, std::string_view text, std::size_t width) {
  // Spaces go in first, so a short text ends in blanks: four characters in eight bytes leave four
  // spaces. A longer text is cut at width and cannot run into the next field.
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), text.size() < width ? text.size() : width);
}

// Multi-byte numbers are stored most significant byte first: 1800 in two bytes is 07 08. Any width
// other than 4 or 2 stores just the low byte.
void put_binary(unsigned char *at, std::uint32_t value, std::size_t width) {
  if (width == 4) {
    zorivel_store_be32(at, value);
  } else if (width == 2) {
    // The cast keeps the low 16 bits: 120000 would turn into 54464 here, so it needs a four-byte
    // field.
    zorivel_store_be16(at, static_cast<std::uint16_t>(value));
  } else {
    *at = static_cast<unsigned char>(value);
  }
}

}  // namespace

AreaImage expected_area() {
  AreaImage area{};
  // Nothing is left over from this fill: every byte is written below.
  area.fill(0xEE);

  for (std::size_t n = 1; n <= ZORIVEL_TARIFF_ENTRIES; ++n) {
    const Plan &p = plans[n - 1];
    unsigned char *e = area.data() + ZORIVEL_TARIFF_ENTRY(n);
    put_text(e + ZORIVEL_PLAN_CODE, p.code, ZORIVEL_PLAN_CODE_WIDTH);
    put_text(e + ZORIVEL_PLAN_NAME, p.name, ZORIVEL_PLAN_NAME_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_1, p.value_1, ZORIVEL_TARIFF_VALUE_1_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_2, p.value_2, ZORIVEL_TARIFF_VALUE_2_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_3, p.value_3, ZORIVEL_TARIFF_VALUE_3_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_4, p.value_4, ZORIVEL_TARIFF_VALUE_4_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_5, p.value_5, ZORIVEL_TARIFF_VALUE_5_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_6, p.value_6, ZORIVEL_TARIFF_VALUE_6_WIDTH);
    put_binary(e + ZORIVEL_TARIFF_VALUE_7, p.value_7, ZORIVEL_TARIFF_VALUE_7_WIDTH);
  }
  // Both counts are literals, not derived from the tables, so a change in the number of rows must
  // be made here too.
  put_binary(area.data() + ZORIVEL_TARIFF_COUNT, 5, ZORIVEL_TARIFF_COUNT_WIDTH);
  put_binary(area.data() + ZORIVEL_CDR_COUNT, 8, ZORIVEL_CDR_COUNT_WIDTH);

  for (std::size_t n = 1; n <= ZORIVEL_CDR_ENTRIES; ++n) {
    const Record &r = records[n - 1];
    unsigned char *e = area.data() + ZORIVEL_CDR_ENTRY(n);
    put_text(e + ZORIVEL_CDR_ID, r.id, ZORIVEL_CDR_ID_WIDTH);
    put_text(e + ZORIVEL_CALLING_NUMBER, r.calling, ZORIVEL_CALLING_NUMBER_WIDTH);
    put_text(e + ZORIVEL_CALLED_NUMBER, r.called, ZORIVEL_CALLED_NUMBER_WIDTH);
    put_text(e + ZORIVEL_START_TIME, r.start, ZORIVEL_START_TIME_WIDTH);
    put_binary(e + ZORIVEL_CDR_QUANTITY, r.quantity, ZORIVEL_CDR_QUANTITY_WIDTH);
    put_text(e + ZORIVEL_CDR_TYPE, r.type, ZORIVEL_CDR_TYPE_WIDTH);
    put_text(e + ZORIVEL_CDR_FLAG, r.flag, ZORIVEL_CDR_FLAG_WIDTH);
  }

  put_binary(area.data() + ZORIVEL_TRAILER_FIELD_1, 5, ZORIVEL_TRAILER_FIELD_1_WIDTH);
  // Binary zeros, not the spaces that put_text pads with.
  std::memset(area.data() + ZORIVEL_TRAILER_FIELD_2, 0x00, ZORIVEL_TRAILER_FIELD_2_WIDTH);
  return area;
}

}  // namespace soak
