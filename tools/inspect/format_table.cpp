#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

namespace {

// A character field as it shows in a table cell; a binary field as its
// number, with " (over N digits)" when the bytes exceed the field.
std::string cell(const Field &field) {
  if (field.layout->kind == ZORIVEL_CHARACTERS) return printable(field.text);
  if (field.layout->kind == ZORIVEL_ZEROS) return hex_bytes(field.bytes, field.layout->width);
  std::string value = std::to_string(field.number);
  if (field.over_digits) value += " (over " + std::to_string(field.layout->digits) + " digits)";
  return value;
}

void append_row(std::string &out, const std::vector<std::string> &cells,
                const std::vector<size_t> &widths, const std::vector<bool> &right) {
  std::string line = " ";
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string pad(widths[i] - cells[i].size(), ' ');
    line += "  ";
    line += right[i] ? pad + cells[i] : cells[i] + pad;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  out += line + "\n";
}

// Rows under their first, each column as wide as its widest cell.
void append_rows(std::string &out, const std::vector<std::vector<std::string>> &rows,
                 const std::vector<bool> &right) {
  std::vector<size_t> widths(rows[0].size(), 0);
  for (const auto &row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  for (const auto &row : rows) append_row(out, row, widths, right);
}

// A table of entries: one row per entry, one column per field, headed by
// the field names; numbers right-aligned, text left-aligned.
void append_entries(std::string &out, const std::string &title, const std::vector<Entry> &table) {
  out += title + "\n";
  std::vector<std::vector<std::string>> rows(1, {"entry", "offset"});
  std::vector<bool> right = {true, true};
  for (const Field &field : table.front().fields) {
    rows[0].emplace_back(field.layout->name);
    right.push_back(field.layout->kind == ZORIVEL_BINARY);
  }
  for (const Entry &entry : table) {
    std::vector<std::string> row = {std::to_string(entry.number), std::to_string(entry.area_offset)};
    std::transform(entry.fields.begin(), entry.fields.end(), std::back_inserter(row), cell);
    rows.push_back(std::move(row));
  }
  append_rows(out, rows, right);
}

void append_pairs(std::string &out, const std::string &title,
                  const std::vector<std::pair<std::string, std::string>> &pairs) {
  out += title + "\n";
  size_t width = 0;
  for (const auto &[name, value] : pairs) width = std::max(width, name.size());
  for (const auto &[name, value] : pairs) {
    out += "   ";
    out += name;
    out.append(width - name.size() + 2, ' ');
    out += value;
    out += "\n";
  }
}

// The fields in which an image differs from the module's area. Called only
// when the report has them (format_table checks report.differences), which
// the optional-access check does not follow across the call.
void append_differences(std::string &out, const Report &report) {
  out += "Differences\n";
  if (report.differences->empty()) {  // NOLINT(bugprone-unchecked-optional-access)
    out += "   none: the image holds what ZORIVEL wrote\n";
    return;
  }
  std::vector<std::vector<std::string>> rows = {{"offset", "field", "entry", "image", "module"}};
  for (const Difference &d : *report.differences)  // NOLINT(bugprone-unchecked-optional-access)
    rows.push_back({std::to_string(d.image.field->area_offset), d.image.field->layout->name,
                    d.image.entry == 0 ? "" : std::to_string(d.image.entry), cell(*d.image.field),
                    cell(*d.module.field)});
  append_rows(out, rows, {true, false, true, false, false});
}

}  // namespace

std::string format_table(const Report &report) {
  std::string out;
  if (report.call) {
    const CallOutcome &call = *report.call;
    out += "\n";  // after the module's own line
    append_pairs(out, "Call",
                 {{"module", printable(call.module_path)},
                  {"runtime", "libcob " + call.runtime_version},
                  {"return value", std::to_string(call.return_value)},
                  {"result word", std::to_string(result_word(call)) + "  (" +
                                      hex_bytes(call.result_bytes.data(), 4) + ")"}});
    if (!report.image_path.empty()) out += "\n";
  }
  if (!report.image_path.empty()) append_pairs(out, "Image", {{"file", printable(report.image_path)}});
  out += "\n";
  if (report.differences) {
    append_differences(out, report);
    return out;
  }
  const AreaView &area = report.area;
  append_pairs(out, "Counts",
               {{area.tariff_count.layout->name, cell(area.tariff_count) + "  (room for " +
                                                     std::to_string(ZORIVEL_TARIFF_ENTRIES) + ")"},
                {area.cdr_count.layout->name,
                 cell(area.cdr_count) + "  (room for " + std::to_string(ZORIVEL_CDR_ENTRIES) + ")"}});
  out += "\n";
  append_entries(out, "Tariff plans", area.tariff_plans);
  out += "\n";
  append_entries(out, "Call detail records", area.call_records);
  out += "\n";
  append_pairs(out, "Trailer", {{area.trailer_field_1.layout->name, cell(area.trailer_field_1)},
                                {area.trailer_field_2.layout->name, cell(area.trailer_field_2)}});
  return out;
}

}  // namespace zorivel::inspect
