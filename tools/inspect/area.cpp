/*
 * Splits the raw area into fields, compares two such views and renders bytes as text. decode walks
 * the layout's item list and expands the two tables through decode_table; single items and table
 * entries alike are built by decode_field. differences relies on fields_in_order giving both views
 * the same sequence, so that it can compare by position.
 */
#include "tools/inspect/inspect.h"

#include <cstdio>
#include <span>
#include <sstream>

namespace zorivel::inspect {

namespace {

Field decode_field(const Area &area, const zorivel_field &layout, unsigned base, unsigned entry) {
  return {&layout, entry, base + layout.offset, area.data() + base + layout.offset};
}

// Every entry of the table that fills item, whose entries have these fields.
std::vector<Entry> decode_table(const Area &area, const zorivel_field &item,
                                std::span<const zorivel_field> fields, unsigned entry_size) {
  // The number of entries comes from the table's room, not from the stored counts, so entries past
  // a count are decoded too. Entry 3 begins two entry sizes after item.offset.
  std::vector<Entry> table(item.width / entry_size);
  for (unsigned n = 1; n <= table.size(); ++n)
    for (const zorivel_field &f : fields)
      table[n - 1].push_back(decode_field(area, f, item.offset + entry_size * (n - 1), n));
  return table;
}

}  // namespace

// The area's items in byte order: the two tables expanded, the counts
// between them and the trailer after.
AreaView decode(const Area &area) {
  AreaView view;
  view.bytes = &area;
  for (const zorivel_field &item : zorivel_area_items) {
    // Table starts are matched exactly; any other item goes to counts if it lies before the call
    // table, otherwise to trailer.
    if (item.offset == ZORIVEL_TARIFF_TABLE)
      view.tariff_plans = decode_table(area, item, zorivel_tariff_entry_fields, ZORIVEL_TARIFF_ENTRY_SIZE);
    else if (item.offset == ZORIVEL_CDR_TABLE)
      view.call_records = decode_table(area, item, zorivel_cdr_entry_fields, ZORIVEL_CDR_ENTRY_SIZE);
    else
      (item.offset < ZORIVEL_CDR_TABLE ? view.counts : view.trailer).push_back(decode_field(area, item, 0, 0));
  }
  return view;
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
  // Both lists must be equally long, which holds for views from decode because it follows the same
  // layout each time.
  for (size_t i = 0; i < ours.size(); ++i)
    if (ours[i].text() != theirs[i].text()) found.push_back({ours[i], theirs[i]});
  return found;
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

std::string printable(std::string_view text, bool path) {
  // A backslash is doubled to tell it from the start of an escape, but stays single in a path on
  // Windows.
  const std::string_view backslash = path && sys::windows ? "\\" : "\\\\";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\')
      out += backslash;
    else if (byte >= 0x20 && byte < 0x7F)
      out += c;
    else
      out += "\\x" + hex_bytes(&byte, 1);
  }
  return out;
}

std::string printable_lines(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    // Dropping the carriage return of a CRLF line end keeps it from showing as \x0D. A last line
    // without a newline gains one.
    if (line.ends_with('\r')) line.pop_back();
    out += printable(line) + "\n";
  }
  return out;
}

}  // namespace zorivel::inspect
