#include "tools/inspect/inspect.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorivel::inspect {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A title line, then rows as lines of columns two spaces apart, each
// column as wide as its widest cell: right-aligned where align has 'r',
// else left; indented under a title. Lines end at their last character
// that is not a space.
std::string section(const std::string &title, const Rows &rows, std::string_view align) {
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto &row : rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string out = title.empty() ? "" : title + "\n";
  for (const auto &row : rows) {
    std::string line(title.empty() ? "" : "   ");
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - row[i].size(), ' ');
      line += (i == 0 ? "" : "  ") + (align[i] == 'r' ? pad + row[i] : row[i] + pad);
    }
    out += line.erase(line.find_last_not_of(' ') + 1) + '\n';
  }
  return out;
}

std::string hex_of(const Field &field) { return hex_bytes(field.bytes, field.layout->width); }
// The bytes of a binary field allow more than its digit count may hold.
std::string number(const Field &field) {
  const std::string decimal = std::to_string(field.number()), digits = std::to_string(field.layout->digits);
  return decimal + (decimal.size() > field.layout->digits ? " (over " + digits + " digits)" : "");
}

// The module's own line, escaped as every other text from outside (JSON
// has it as summary_line, so that its output is one object).
std::string module_line(const Report &report) { return report.call ? printable_lines(report.call->output) : ""; }

int32_t result_word(const CallOutcome &call) { return static_cast<int32_t>(zorivel_load_be32(call.result_bytes.data())); }

std::string cell(const Field &field) {
  if (field.layout->kind == ZORIVEL_CHARACTERS) return printable(field.text());
  if (field.layout->kind == ZORIVEL_ZEROS) return hex_of(field);
  return number(field);
}

std::string named(const std::string &title, const std::vector<Field> &fields,
                  const std::vector<std::string> &notes) {
  Rows rows;
  for (size_t i = 0; i < fields.size(); ++i)
    rows.push_back({fields[i].layout->name, cell(fields[i]) + (notes.empty() ? "" : notes[i])});
  return section(title, rows, "ll");
}

// One row per entry, one column per field; numbers right-aligned.
std::string entries(const std::string &title, const std::vector<Entry> &table) {
  Rows rows(1, {"entry", "offset"});
  std::string align = "rr";
  for (const Field &field : table.front()) {
    rows[0].emplace_back(field.layout->name);
    align += field.layout->kind == ZORIVEL_BINARY ? 'r' : 'l';
  }
  for (const Entry &entry : table) {
    rows.push_back({std::to_string(entry[0].entry), std::to_string(entry[0].offset)});
    for (const Field &field : entry) rows.back().push_back(cell(field));
  }
  return section(title, rows, align);
}

std::string render_table(const Report &report) {
  std::string out = module_line(report);
  if (report.call) {
    const CallOutcome &call = *report.call;
    out += "\n" + section("Call",
                          {{"module", printable(call.module_path, true)},
                           {"runtime", "libcob " + call.runtime_version},
                           {"return value", std::to_string(call.return_value)},
                           {"result word", std::to_string(result_word(call)) + "  (" +
                                               hex_bytes(call.result_bytes.data(), 4) + ")"}},
                          "ll");
  }
  if (!report.image_path.empty())
    out += (report.call ? "\n" : "") + section("Image", {{"file", printable(report.image_path, true)}}, "ll");
  out += "\n";
  if (report.differences) {
    if (report.differences->empty())
      return out + section("Differences", {{"none: the image holds what ZORIVEL wrote"}}, "l");
    Rows rows = {{"offset", "field", "entry", "image", "module"}};
    for (const Difference &d : *report.differences)
      rows.push_back({std::to_string(d.image.offset), d.image.layout->name,
                      d.image.entry == 0 ? "" : std::to_string(d.image.entry), cell(d.image),
                      cell(d.module)});
    return out + section("Differences", rows, "rlrll");
  }
  const AreaView &area = report.area;
  return out +
         named("Counts", area.counts,
               {"  (room for " + std::to_string(ZORIVEL_TARIFF_ENTRIES) + ")",
                "  (room for " + std::to_string(ZORIVEL_CDR_ENTRIES) + ")"}) +
         "\n" + entries("Tariff plans", area.tariff_plans) + "\n" +
         entries("Call detail records", area.call_records) + "\n" + named("Trailer", area.trailer, {});
}

std::string decoded(const Field &field) {
  if (field.layout->kind == ZORIVEL_CHARACTERS) return "\"" + printable(field.text()) + "\"";
  if (field.layout->kind == ZORIVEL_BINARY) return number(field);
  return field.text().find_first_not_of('\0') == std::string_view::npos ? "zeros" : "not zeros";
}

// "plan-code(3)" for a field of entry 3; the plain name outside a table.
std::string name(const Field &field) {
  const std::string plain = field.layout->name;
  return field.entry == 0 ? plain : plain + "(" + std::to_string(field.entry) + ")";
}

std::string render_hex(const Report &report) {
  Rows rows;
  if (report.differences) {
    rows.push_back({"offset", "field", "image", "value", "module", "value"});
    for (const Difference &d : *report.differences)
      rows.push_back({std::to_string(d.image.offset), name(d.image), hex_of(d.image),
                      decoded(d.image), hex_of(d.module), decoded(d.module)});
  } else {
    rows.push_back({"offset", "field", "bytes", "value"});
    for (const Field &field : fields_in_order(report.area))
      rows.push_back({std::to_string(field.offset), name(field), hex_of(field), decoded(field)});
  }
  return module_line(report) + section("", rows, "rlllll");
}

using Json = nlohmann::ordered_json;

// Area bytes as a JSON string of one character per byte (U+0000 to
// U+00FF), so that a field of any bytes reads back as the same bytes.
Json value(const Field &field) {
  if (field.layout->kind == ZORIVEL_BINARY) return field.number();
  if (field.layout->kind == ZORIVEL_ZEROS) return hex_of(field);
  std::string utf8;
  for (const char c : field.text()) {
    const auto byte = static_cast<unsigned char>(c);
    utf8 += byte < 0x80 ? std::string(1, c) : std::string{char(0xC0 | (byte >> 6)), char(0x80 | (byte & 0x3F))};
  }
  return utf8;
}

// The fields' values keyed by name, after those out has.
Json object(const std::vector<Field> &fields, Json out = Json::object()) {
  for (const Field &field : fields) out[field.layout->name] = value(field);
  return out;
}

Json objects(const std::vector<Entry> &table) {
  Json out = Json::array();
  for (const Entry &entry : table)
    out.push_back(object(entry, {{"entry", entry[0].entry}, {"offset", entry[0].offset}}));
  return out;
}

std::string render_json(const Report &report) {
  Json out;
  out["source"] = report.differences ? "check" : report.call ? "call" : "image";
  // Names and the module's line are kept as they are: exact when they are
  // valid UTF-8 (see the dump below for other bytes).
  if (const auto &call = report.call) {
    std::string line = call->output;
    if (line.ends_with('\n')) line.pop_back();
    out.update({{"module", call->module_path}, {"runtime", call->runtime_version},
                {"return_value", call->return_value}, {"result_word", result_word(*call)},
                {"result_bytes", hex_bytes(call->result_bytes.data(), 4)}, {"summary_line", line}});
  }
  if (!report.image_path.empty()) out["image"] = report.image_path;
  if (report.differences) {
    out["differences"] = Json::array();
    for (const Difference &d : *report.differences)
      out["differences"].push_back({{"offset", d.image.offset},
                                    {"field", d.image.layout->name},
                                    {"entry", d.image.entry == 0 ? Json(nullptr) : Json(d.image.entry)},
                                    {"image", value(d.image)},
                                    {"module", value(d.module)}});
  } else {
    out.update({{"counts", object(report.area.counts)}, {"tariff_plans", objects(report.area.tariff_plans)},
                {"call_detail_records", objects(report.area.call_records)}, {"trailer", object(report.area.trailer)}});
  }
  // ASCII only, so no byte of a name can act on a terminal; a byte that is
  // not part of valid UTF-8 becomes U+FFFD.
  return out.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

std::string render_raw(const Report &report) {
  return {reinterpret_cast<const char *>(report.area.bytes->data()), report.area.bytes->size()};
}

constexpr std::array<Format, 4> table{{
    {"table", "sections with aligned columns", render_table},
    {"json",
     "one JSON object (source, module, runtime, return_value, result_word, result_bytes and the module's "
     "summary_line when a call was made; counts, tariff_plans, call_detail_records and trailer keyed by "
     "field name), nothing else on standard output",
     render_json},
    {"hex", "one line per field, all 577 bytes in byte order: offset (decimal), field name with entry number, "
     "bytes in hex, decoded value", render_hex},
    {"raw", "the 577 bytes of the area image alone, for a redirection or a pipe (not with --check)", render_raw},
}};

}  // namespace

std::span<const Format> formats() { return table; }
bool is_raw(const Format &format) { return format.render == render_raw; }

}  // namespace zorivel::inspect
