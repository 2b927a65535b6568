#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

namespace {

struct Line {
  std::string name;
  const Field *field;
};

// "plan-code(3)" for a field of entry 3; the plain name outside a table.
std::string entry_name(const Field &field, unsigned entry) {
  return std::string(field.layout->name) + "(" + std::to_string(entry) + ")";
}

void add_table(std::vector<Line> &lines, const std::vector<Entry> &table) {
  for (const Entry &entry : table)
    std::transform(entry.fields.begin(), entry.fields.end(), std::back_inserter(lines),
                   [&entry](const Field &field) { return Line{entry_name(field, entry.number), &field}; });
}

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
      const bool zeros = std::all_of(field.bytes, field.bytes + field.layout->width,
                                     [](unsigned char b) { return b == 0; });
      return zeros ? "zeros" : "not zeros";
    }
  }
}

}  // namespace

std::string format_hex(const Report &report) {
  const AreaView &area = report.area;
  std::vector<Line> lines;
  add_table(lines, area.tariff_plans);
  lines.push_back({area.tariff_count.layout->name, &area.tariff_count});
  lines.push_back({area.cdr_count.layout->name, &area.cdr_count});
  add_table(lines, area.call_records);
  lines.push_back({area.trailer_field_1.layout->name, &area.trailer_field_1});
  lines.push_back({area.trailer_field_2.layout->name, &area.trailer_field_2});

  size_t name_width = 5, bytes_width = 5;
  for (const Line &line : lines) {
    name_width = std::max(name_width, line.name.size());
    bytes_width = std::max(bytes_width, size_t{line.field->layout->width} * 3 - 1);
  }
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%6s  %-*s  %-*s  %s\n", "offset",
                static_cast<int>(name_width), "field", static_cast<int>(bytes_width), "bytes",
                "value");
  std::string out = buffer;
  for (const Line &line : lines) {
    const Field &field = *line.field;
    std::snprintf(buffer, sizeof buffer, "%6u  %-*s  %-*s  ", field.area_offset,
                  static_cast<int>(name_width), line.name.c_str(), static_cast<int>(bytes_width),
                  hex_bytes(field.bytes, field.layout->width).c_str());
    out += buffer + decoded(field) + "\n";
  }
  return out;
}

}  // namespace zorivel::inspect
