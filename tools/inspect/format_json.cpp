#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

namespace {

// A JSON string. Bytes outside printable ASCII become \u00NN, so a field
// of any bytes reads back as the same bytes, one character each.
std::string quoted(const std::string &text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

// A field's JSON value: text, number, or for the zero-filled field its
// bytes in hex (it has no numeric or character form).
std::string value(const Field &field) {
  switch (field.layout->kind) {
    case ZORIVEL_CHARACTERS:
      return quoted(field.text);
    case ZORIVEL_BINARY:
      return std::to_string(field.number);
    default:
      return quoted(hex_bytes(field.bytes, field.layout->width));
  }
}

std::string member(const std::string &key, const std::string &json) {
  return quoted(key) + ": " + json;
}

// Members, one per line at the given indent, inside braces.
std::string object(const std::vector<std::string> &members, const std::string &indent) {
  std::string out = "{\n";
  for (size_t i = 0; i < members.size(); ++i)
    out += indent + "  " + members[i] + (i + 1 < members.size() ? ",\n" : "\n");
  return out + indent + "}";
}

std::string entries(const std::vector<Entry> &table) {
  std::string out = "[\n";
  for (size_t i = 0; i < table.size(); ++i) {
    const Entry &entry = table[i];
    std::vector<std::string> members = {member("entry", std::to_string(entry.number)),
                                        member("offset", std::to_string(entry.area_offset))};
    std::transform(entry.fields.begin(), entry.fields.end(), std::back_inserter(members),
                   [](const Field &field) { return member(field.layout->name, value(field)); });
    out += "    " + object(members, "    ") + (i + 1 < table.size() ? ",\n" : "\n");
  }
  return out + "  ]";
}

}  // namespace

std::string format_json(const Report &report) {
  const AreaView &area = report.area;
  std::vector<std::string> members;
  if (report.call) {
    const CallOutcome &call = *report.call;
    members.push_back(member("source", quoted("call")));
    members.push_back(member("module", quoted(call.module_path)));
    members.push_back(member("runtime", quoted(call.runtime_version)));
    members.push_back(member("return_value", std::to_string(call.return_value)));
    members.push_back(member("result_word", std::to_string(result_word(call))));
    members.push_back(member("result_bytes", quoted(hex_bytes(call.result_bytes.data(), 4))));
    members.push_back(member("summary_line", quoted(summary_line(call))));
  } else {
    members.push_back(member("source", quoted("image")));
    members.push_back(member("image", quoted(report.image_path)));
  }
  members.push_back(member(
      "counts", object({member(area.tariff_count.layout->name, value(area.tariff_count)),
                        member(area.cdr_count.layout->name, value(area.cdr_count))},
                       "  ")));
  members.push_back(member("tariff_plans", entries(area.tariff_plans)));
  members.push_back(member("call_detail_records", entries(area.call_records)));
  members.push_back(member(
      "trailer", object({member(area.trailer_field_1.layout->name, value(area.trailer_field_1)),
                         member(area.trailer_field_2.layout->name, value(area.trailer_field_2))},
                        "  ")));
  return object(members, "") + "\n";
}

}  // namespace zorivel::inspect
