#include "tools/inspect/inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

namespace zorivel::inspect {

namespace {

Field decode_field(const Area &area, const zorivel_field &layout, unsigned base, unsigned entry) {
  Field field{&layout, entry, base + layout.offset, area.data() + base + layout.offset};
  if (layout.kind == ZORIVEL_BINARY) {
    uint32_t bound = 1;
    for (unsigned i = 0; i < layout.digits; ++i) bound *= 10;
    field.number = zorivel_load_be(field.bytes, layout.width);
    field.over_digits = field.number > bound - 1;
  }
  return field;
}

std::vector<Entry> decode_table(const Area &area, std::span<const zorivel_field> layout,
                                unsigned first, unsigned entry_size, unsigned entries) {
  std::vector<Entry> table;
  for (unsigned n = 1; n <= entries; ++n) {
    Entry entry;
    for (const zorivel_field &f : layout)
      entry.push_back(decode_field(area, f, first + entry_size * (n - 1), n));
    table.push_back(std::move(entry));
  }
  return table;
}

// The area items at these offsets, which must be those of items.
std::vector<Field> decode_items(const Area &area, std::initializer_list<unsigned> offsets) {
  std::vector<Field> fields;
  for (const unsigned offset : offsets)
    fields.push_back(decode_field(
        area,
        *std::find_if(std::begin(zorivel_area_items), std::end(zorivel_area_items),
                      [offset](const zorivel_field &item) { return item.offset == offset; }),
        0, 0));
  return fields;
}

}  // namespace

std::string Field::name() const {
  return entry == 0 ? layout->name : std::string(layout->name) + "(" + std::to_string(entry) + ")";
}

AreaView decode(const Area &area) {
  return AreaView{
      decode_table(area, zorivel_tariff_entry_fields, ZORIVEL_TARIFF_TABLE,
                   ZORIVEL_TARIFF_ENTRY_SIZE, ZORIVEL_TARIFF_ENTRIES),
      decode_items(area, {ZORIVEL_TARIFF_COUNT, ZORIVEL_CDR_COUNT}),
      decode_table(area, zorivel_cdr_entry_fields, ZORIVEL_CDR_TABLE, ZORIVEL_CDR_ENTRY_SIZE,
                   ZORIVEL_CDR_ENTRIES),
      decode_items(area, {ZORIVEL_TRAILER_FIELD_1, ZORIVEL_TRAILER_FIELD_2}),
  };
}

std::vector<Field> fields_in_order(const AreaView &area) {
  std::vector<Field> fields;
  for (const Entry &entry : area.tariff_plans) fields.insert(fields.end(), entry.begin(), entry.end());
  fields.insert(fields.end(), area.counts.begin(), area.counts.end());
  for (const Entry &entry : area.call_records) fields.insert(fields.end(), entry.begin(), entry.end());
  fields.insert(fields.end(), area.trailer.begin(), area.trailer.end());
  return fields;
}

std::vector<Difference> differences(const AreaView &image, const AreaView &module) {
  const std::vector<Field> ours = fields_in_order(image), theirs = fields_in_order(module);
  std::vector<Difference> found;
  for (size_t i = 0; i < ours.size(); ++i)
    if (std::memcmp(ours[i].bytes, theirs[i].bytes, ours[i].layout->width) != 0)
      found.push_back({ours[i], theirs[i]});
  return found;
}

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

std::string hex_bytes(const unsigned char *bytes, unsigned width) {
  std::string out;
  for (unsigned i = 0; i < width; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    out += pair;
  }
  return out;
}

}  // namespace zorivel::inspect
