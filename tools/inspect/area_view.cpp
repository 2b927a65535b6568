/*
 * Decodes the raw area into named fields by walking layout tables, then flattens them for
 * line-by-line output. decode reads both tables entry by entry and finds the single items by
 * offset; fields_in_order lists the result, and placed_name labels an element of that list. A
 * Field points into the area and a PlacedField into the view, so both must stay alive and unmoved
 * while the list is used.
 */
#include "tools/inspect/area_view.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace zorivel::inspect {

namespace {

// Largest number of the given count of decimal digits: for 3, bound grows 1, 10, 100, 1000 and 999
// is returned. digits may be 9 at most, since 10^10 does not fit in uint32_t.
uint32_t digit_bound(unsigned digits) {
  uint32_t bound = 1;
  for (unsigned i = 0; i < digits; ++i) bound *= 10;
  return bound - 1;
}

Field decode_field(const Area &area, const zorivel_field &layout, unsigned base) {
  Field field{&layout, base + layout.offset, area.data() + base + layout.offset, {}};
  if (layout.kind == ZORIVEL_CHARACTERS) {
    // The width sets the length, so NUL bytes inside the field are kept.
    field.text.assign(reinterpret_cast<const char *>(field.bytes), layout.width);
  } else if (layout.kind == ZORIVEL_BINARY) {
    field.number = zorivel_load_be(field.bytes, layout.width);
    field.over_digits = field.number > digit_bound(layout.digits);
  }
  return field;
}

std::vector<Entry> decode_table(const Area &area, std::span<const zorivel_field> layout,
                                unsigned first, unsigned entry_size, unsigned entries) {
  std::vector<Entry> table;
  for (unsigned n = 1; n <= entries; ++n) {
    // Entries count from 1 but offsets from 0: entry 3 starts at first + 2 * entry_size.
    const unsigned base = first + entry_size * (n - 1);
    Entry entry{n, base, {}};
    for (const zorivel_field &f : layout) entry.fields.push_back(decode_field(area, f, base));
    table.push_back(std::move(entry));
  }
  return table;
}

// The area item at offset; callers pass the offset of an item.
const zorivel_field &area_item(unsigned offset) {
  return *std::find_if(std::begin(zorivel_area_items), std::end(zorivel_area_items),
                       [offset](const zorivel_field &item) { return item.offset == offset; });
}

}  // namespace

AreaView decode(const Area &area) {
  // Initializers follow the member order of AreaView; two swapped Field items would still compile
  // and show under the wrong member.
  return AreaView{
      decode_table(area, zorivel_tariff_entry_fields, ZORIVEL_TARIFF_TABLE,
                   ZORIVEL_TARIFF_ENTRY_SIZE, ZORIVEL_TARIFF_ENTRIES),
      decode_field(area, area_item(ZORIVEL_TARIFF_COUNT), 0),
      decode_field(area, area_item(ZORIVEL_CDR_COUNT), 0),
      decode_table(area, zorivel_cdr_entry_fields, ZORIVEL_CDR_TABLE, ZORIVEL_CDR_ENTRY_SIZE,
                   ZORIVEL_CDR_ENTRIES),
      decode_field(area, area_item(ZORIVEL_TRAILER_FIELD_1), 0),
      decode_field(area, area_item(ZORIVEL_TRAILER_FIELD_2), 0),
  };
}

namespace {

void add_table(std::vector<PlacedField> &fields, const std::vector<Entry> &table) {
  for (const Entry &entry : table)
    for (const Field &field : entry.fields) fields.push_back({entry.number, &field});
}

}  // namespace

std::vector<PlacedField> fields_in_order(const AreaView &area) {
  std::vector<PlacedField> fields;
  add_table(fields, area.tariff_plans);
  fields.push_back({0, &area.tariff_count});
  fields.push_back({0, &area.cdr_count});
  add_table(fields, area.call_records);
  fields.push_back({0, &area.trailer_field_1});
  fields.push_back({0, &area.trailer_field_2});
  return fields;
}

std::string placed_name(const PlacedField &placed) {
  const std::string name = placed.field->layout->name;
  return placed.entry == 0 ? name : name + "(" + std::to_string(placed.entry) + ")";
}

}  // namespace zorivel::inspect
