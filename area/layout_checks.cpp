// Compile-time checks of the COMMONMEMORY layout: every offset and width that
// the data format fixes, and that the field lists tile their records with no
// gap and no overlap. This file produces no code.
#include "area/commonmemory.h"

namespace {

// The lists tile their record: each field starts where the previous ended,
// and the last one ends at the record's size.
template <size_t N>
constexpr bool tiles(const zorivel_field (&fields)[N], unsigned size) {
  unsigned next = 0;
  for (const zorivel_field &f : fields) {
    if (f.offset != next || f.width == 0) return false;
    next = f.offset + f.width;
  }
  return next == size;
}

static_assert(tiles(zorivel_tariff_entry_fields, ZORIVEL_TARIFF_ENTRY_SIZE));
static_assert(tiles(zorivel_cdr_entry_fields, ZORIVEL_CDR_ENTRY_SIZE));
static_assert(tiles(zorivel_area_items, ZORIVEL_AREA_SIZE));

// Binary fields hold their digit count within their width.
template <size_t N>
constexpr bool digits_fit(const zorivel_field (&fields)[N]) {
  for (const zorivel_field &f : fields) {
    if (f.kind != ZORIVEL_BINARY) continue;
    unsigned want = f.width == 1 ? 2 : f.width == 2 ? 4 : f.width == 4 ? 9 : 0;
    if (f.digits != want) return false;
  }
  return true;
}
static_assert(digits_fit(zorivel_tariff_entry_fields));
static_assert(digits_fit(zorivel_cdr_entry_fields));
static_assert(digits_fit(zorivel_area_items));

#define CHECK(field, offset, width)                                       \
  static_assert(ZORIVEL_##field == (offset), #field " offset");          \
  static_assert(ZORIVEL_##field##_WIDTH == (width), #field " width")

// The area.
static_assert(ZORIVEL_AREA_SIZE == 577);
CHECK(TARIFF_TABLE, 0, 145);
CHECK(TARIFF_COUNT, 145, 1);
CHECK(CDR_COUNT, 146, 1);
CHECK(CDR_TABLE, 147, 424);
CHECK(TRAILER_FIELD_1, 571, 2);
CHECK(TRAILER_FIELD_2, 573, 4);
static_assert(ZORIVEL_TARIFF_TABLE_WIDTH ==
              ZORIVEL_TARIFF_ENTRIES * ZORIVEL_TARIFF_ENTRY_SIZE);
static_assert(ZORIVEL_CDR_TABLE_WIDTH == ZORIVEL_CDR_ENTRIES * ZORIVEL_CDR_ENTRY_SIZE);

// tariff-entry: 29 bytes, five of them at 0, 29, 58, 87 and 116.
static_assert(ZORIVEL_TARIFF_ENTRY_SIZE == 29 && ZORIVEL_TARIFF_ENTRIES == 5);
static_assert(ZORIVEL_TARIFF_ENTRY(1) == 0 && ZORIVEL_TARIFF_ENTRY(2) == 29 &&
              ZORIVEL_TARIFF_ENTRY(3) == 58 && ZORIVEL_TARIFF_ENTRY(4) == 87 &&
              ZORIVEL_TARIFF_ENTRY(5) == 116);
CHECK(PLAN_CODE, 0, 3);
CHECK(PLAN_NAME, 3, 8);
CHECK(TARIFF_VALUE_1, 11, 4);
CHECK(TARIFF_VALUE_2, 15, 2);
CHECK(TARIFF_VALUE_3, 17, 4);
CHECK(TARIFF_VALUE_4, 21, 2);
CHECK(TARIFF_VALUE_5, 23, 2);
CHECK(TARIFF_VALUE_6, 25, 2);
CHECK(TARIFF_VALUE_7, 27, 2);

// cdr-entry: 53 bytes, eight of them at 147, 200, ..., 518.
static_assert(ZORIVEL_CDR_ENTRY_SIZE == 53 && ZORIVEL_CDR_ENTRIES == 8);
static_assert(ZORIVEL_CDR_ENTRY(1) == 147 && ZORIVEL_CDR_ENTRY(2) == 200 &&
              ZORIVEL_CDR_ENTRY(3) == 253 && ZORIVEL_CDR_ENTRY(4) == 306 &&
              ZORIVEL_CDR_ENTRY(5) == 359 && ZORIVEL_CDR_ENTRY(6) == 412 &&
              ZORIVEL_CDR_ENTRY(7) == 465 && ZORIVEL_CDR_ENTRY(8) == 518);
CHECK(CDR_ID, 0, 10);
CHECK(CALLING_NUMBER, 10, 11);
CHECK(CALLED_NUMBER, 21, 11);
CHECK(START_TIME, 32, 14);
CHECK(CDR_QUANTITY, 46, 4);
CHECK(CDR_TYPE, 50, 2);
CHECK(CDR_FLAG, 52, 1);

// The fixed places the layout names: the first odd binary fields, and the
// last record ending right before the trailer.
static_assert(ZORIVEL_TARIFF_ENTRY(1) + ZORIVEL_TARIFF_VALUE_1 == 11);
static_assert(ZORIVEL_CDR_ENTRY(1) + ZORIVEL_CDR_QUANTITY == 193);
static_assert(ZORIVEL_CDR_ENTRY(8) + ZORIVEL_CDR_FLAG == 570);
static_assert(ZORIVEL_CDR_ENTRY(8) + ZORIVEL_CDR_ENTRY_SIZE == ZORIVEL_TRAILER_FIELD_1);

#undef CHECK

}  // namespace
