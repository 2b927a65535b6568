#include "tools/inspect/area_view.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

namespace zorivel::inspect {

namespace {

uint32_t digit_bound(unsigned digits) {
  uint32_t bound = 1;
  for (unsigned i = 0; i < digits; ++i) bound *= 10;
  return bound - 1;
}

Field decode_field(const Area &area, const zorivel_field &layout, unsigned base) {
  Field field{&layout, base + layout.offset, area.data() + base + layout.offset, {}};
  if (layout.kind == ZORIVEL_CHARACTERS) {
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

std::string printable(const std::string &text) {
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
