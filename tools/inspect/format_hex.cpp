/*
 * Renders a report as aligned text, one line per field. format_hex collects rows of cells under a
 * heading row, from the differences if the report has them and otherwise from the whole area, and
 * columns then pads and joins them.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

namespace {

std::string decoded(const Field &field) {
  switch (field.layout->kind) {
    case ZORIVEL_CHARACTERS: {
      // Appended, not "\"" + ...: g++ 12 at -O3 reports a false -Wrestrict
      // in operator+(const char *, std::string &&).
      std::string quoted = "\"";
      quoted += printable(field.text);
      return quoted += '"';
    }
    case ZORIVEL_BINARY:
      return std::to_string(field.number) +
             (field.over_digits ? " (over " + std::to_string(field.layout->digits) + " digits)" : "");
    default: {
      // decode_field fills neither text nor number for this kind, so the bytes themselves are
      // tested.
      const bool zeros = std::all_of(field.bytes, field.bytes + field.layout->width,
                                     [](unsigned char b) { return b == 0; });
      return zeros ? "zeros" : "not zeros";
    }
  }
}

std::string hex_of(const PlacedField &placed) {
  return hex_bytes(placed.field->bytes, placed.field->layout->width);
}

// Lines of columns, each padded to its widest cell but the last.
std::string columns(const std::vector<std::vector<std::string>> &rows) {
  // The heading row sets the number of columns: rows must not be empty, and no row may have more
  // cells than the first.
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto &row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string out;
  for (const auto &row : rows) {
    // The first column is padded on the left, so offsets line up by their last digit: 5 under 120
    // gets two spaces before it.
    std::string line = std::string(widths[0] - row[0].size(), ' ') + row[0];
    for (size_t i = 1; i < row.size(); ++i)
      line += "  " + row[i] + (i + 1 < row.size() ? std::string(widths[i] - row[i].size(), ' ') : "");
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string format_hex(const Report &report) {
  std::vector<std::vector<std::string>> rows;
  // Tests that a comparison was made, not that it found something: an empty list gives the heading
  // row alone.
  if (report.differences) {
    rows.push_back({"offset", "field", "image", "module"});
    for (const Difference &d : *report.differences)
      rows.push_back({std::to_string(d.image.field->area_offset), placed_name(d.image), hex_of(d.image),
                      hex_of(d.module)});
  } else {
    rows.push_back({"offset", "field", "bytes", "value"});
    for (const PlacedField &placed : fields_in_order(report.area))
      rows.push_back({std::to_string(placed.field->area_offset), placed_name(placed), hex_of(placed),
                      decoded(*placed.field)});
  }
  return columns(rows);
}

}  // namespace zorivel::inspect
