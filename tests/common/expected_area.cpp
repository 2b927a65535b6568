/*
 * Turns two constant tables of plans and call records into the byte image a test compares with.
 * expected_area walks the plans, the two counts, the records and the trailer, sending characters
 * through put_text and numbers through put_big_endian. The tables hold plain values, so the
 * encoding happens here without the runtime's moves. Each call builds a fresh image and changes no
 * shared state.
 */
#include "tests/common/expected_area.h"

#include <cstdlib>
#include <cstring>

namespace harness {

// These values repeat the module's own plan table, so a changed plan has to be changed in both.
// Names keep their trailing spaces, because put_text accepts only the full width.
const Plan expected_plans[ZORIVEL_TARIFF_ENTRIES] = {
    {"P01", "BASIC   ", {3000, 20, 6000, 20, 50, 10, 30}},
    {"P02", "BUSINESS", {8000, 10, 30000, 15, 30, 5, 20}},
    {"P03", "UNLIMIT ", {20000, 5, 120000, 5, 20, 3, 10}},
    {"P04", "DATA    ", {5000, 0, 0, 0, 0, 0, 20}},
    {"P05", "CHEAP   ", {1000, 30, 1800, 30, 150, 100, 50}},
};

const CallRecord expected_records[ZORIVEL_CDR_ENTRIES] = {
    {"CDR0000001", "86138001380", "86139009990", "20250601083000", 120, "01", 'N'},
    {"CDR0000002", "86138001380", "86137007770", "20250601084500", 45, "01", 'N'},
    {"CDR0000003", "86138001380", "86136006660", "20250601090000", 300, "01", 'N'},
    {"CDR0000004", "86139002100", "86138001380", "20250601100000", 600, "01", 'N'},
    {"CDR0000005", "86139002100", "86138001380", "20250601110000", 1, "02", 'N'},
    {"CDR0000006", "86137005500", "86139002100", "20250601120000", 1200, "01", 'Y'},
    {"CDR0000007", "86138001380", "86136006660", "20250601130000", 900, "03", 'N'},
    {"CDR0000008", "86137005500", "86135005550", "20250601140000", 1800, "01", 'N'},
};

// Entry k places values[k] of a Plan, so both must keep the same order.
const Place tariff_value_places[tariff_values] = {
    {ZORIVEL_TARIFF_VALUE_1, ZORIVEL_TARIFF_VALUE_1_WIDTH},
    {ZORIVEL_TARIFF_VALUE_2, ZORIVEL_TARIFF_VALUE_2_WIDTH},
    {ZORIVEL_TARIFF_VALUE_3, ZORIVEL_TARIFF_VALUE_3_WIDTH},
    {ZORIVEL_TARIFF_VALUE_4, ZORIVEL_TARIFF_VALUE_4_WIDTH},
    {ZORIVEL_TARIFF_VALUE_5, ZORIVEL_TARIFF_VALUE_5_WIDTH},
    {ZORIVEL_TARIFF_VALUE_6, ZORIVEL_TARIFF_VALUE_6_WIDTH},
    {ZORIVEL_TARIFF_VALUE_7, ZORIVEL_TARIFF_VALUE_7_WIDTH},
};

void put_big_endian(unsigned char *at, unsigned width, std::uint32_t value) {
  // Works from the last byte back, taking the low eight bits each time: 1800 in 4 bytes stores 08,
  // 07, 00, 00, which reads 00 00 07 08 from the front. Bits beyond the width are dropped, so a
  // value must fit its field.
  for (unsigned k = width; k-- > 0; value >>= 8) at[k] = static_cast<unsigned char>(value & 0xFF);
}

namespace {

// A text exactly as wide as its field; anything else is a typo in the tables.
void put_text(unsigned char *at, unsigned width, const char *text) {
  // Checked before the copy, which would otherwise read past a short text or cut a long one.
  if (std::strlen(text) != width) std::abort();
  std::memcpy(at, text, width);
}

}  // namespace

Image expected_area() {
  Image a;
  a.fill(0xEE);  // every byte below is written; a gap would show as EE

  for (unsigned n = 1; n <= ZORIVEL_TARIFF_ENTRIES; ++n) {
    // Entries count from 1 in the layout macro, the table from 0, hence n - 1 below.
    unsigned char *e = a.data() + ZORIVEL_TARIFF_ENTRY(n);
    const Plan &p = expected_plans[n - 1];
    put_text(e + ZORIVEL_PLAN_CODE, ZORIVEL_PLAN_CODE_WIDTH, p.code);
    put_text(e + ZORIVEL_PLAN_NAME, ZORIVEL_PLAN_NAME_WIDTH, p.name);
    for (unsigned k = 0; k < tariff_values; ++k)
      put_big_endian(e + tariff_value_places[k].offset, tariff_value_places[k].width,
                     p.values[k]);
  }
  put_big_endian(a.data() + ZORIVEL_TARIFF_COUNT, 1, expected_tariff_count);
  put_big_endian(a.data() + ZORIVEL_CDR_COUNT, 1, expected_cdr_count);

  for (unsigned n = 1; n <= ZORIVEL_CDR_ENTRIES; ++n) {
    unsigned char *e = a.data() + ZORIVEL_CDR_ENTRY(n);
    const CallRecord &r = expected_records[n - 1];
    put_text(e + ZORIVEL_CDR_ID, ZORIVEL_CDR_ID_WIDTH, r.id);
    put_text(e + ZORIVEL_CALLING_NUMBER, ZORIVEL_CALLING_NUMBER_WIDTH, r.calling);
    put_text(e + ZORIVEL_CALLED_NUMBER, ZORIVEL_CALLED_NUMBER_WIDTH, r.called);
    put_text(e + ZORIVEL_START_TIME, ZORIVEL_START_TIME_WIDTH, r.start);
    put_big_endian(e + ZORIVEL_CDR_QUANTITY, ZORIVEL_CDR_QUANTITY_WIDTH, r.quantity);
    put_text(e + ZORIVEL_CDR_TYPE, ZORIVEL_CDR_TYPE_WIDTH, r.type);
    e[ZORIVEL_CDR_FLAG] = static_cast<unsigned char>(r.flag);
  }

  put_big_endian(a.data() + ZORIVEL_TRAILER_FIELD_1, ZORIVEL_TRAILER_FIELD_1_WIDTH,
                 expected_trailer_field_1);
  // Zeros must be written explicitly, since the fill left EE here.
  std::memset(a.data() + ZORIVEL_TRAILER_FIELD_2, 0x00, ZORIVEL_TRAILER_FIELD_2_WIDTH);
  return a;
}

}  // namespace harness
