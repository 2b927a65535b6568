#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

namespace {

using Json = nlohmann::ordered_json;

// Area bytes as a JSON string of one character per byte (U+0000 to
// U+00FF), so that a field of any bytes reads back as the same bytes.
Json bytes_text(const std::string &bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// A field's JSON value: text, number, or for the zero-filled field its
// bytes in hex (it has no numeric or character form).
Json value(const Field &field) {
  switch (field.layout->kind) {
    case ZORIVEL_CHARACTERS:
      return bytes_text(field.text);
    case ZORIVEL_BINARY:
      return field.number;
    default:
      return hex_bytes(field.bytes, field.layout->width);
  }
}

Json entries(const std::vector<Entry> &table) {
  Json out = Json::array();
  for (const Entry &entry : table) {
    Json object = {{"entry", entry.number}, {"offset", entry.area_offset}};
    for (const Field &field : entry.fields) object[field.layout->name] = value(field);
    out.push_back(std::move(object));
  }
  return out;
}

Json pair(const Field &first, const Field &second) {
  return {{first.layout->name, value(first)}, {second.layout->name, value(second)}};
}

Json differences(const std::vector<Difference> &found) {
  Json out = Json::array();
  for (const Difference &d : found)
    out.push_back({{"offset", d.image.field->area_offset},
                   {"field", d.image.field->layout->name},
                   {"entry", d.image.entry == 0 ? Json(nullptr) : Json(d.image.entry)},
                   {"image", value(*d.image.field)},
                   {"module", value(*d.module.field)}});
  return out;
}

}  // namespace

std::string format_json(const Report &report) {
  Json out;
  out["source"] = report.differences ? "check" : report.call ? "call" : "image";
  // Names and the module's line are kept as they are: exact when they are
  // valid UTF-8 (see the dump below for other bytes).
  if (report.call) {
    const CallOutcome &call = *report.call;
    out["module"] = call.module_path;
    out["runtime"] = call.runtime_version;
    out["return_value"] = call.return_value;
    out["result_word"] = result_word(call);
    out["result_bytes"] = hex_bytes(call.result_bytes.data(), 4);
    out["summary_line"] = summary_line(call);
  }
  if (!report.image_path.empty()) out["image"] = report.image_path;
  if (report.differences) {
    out["differences"] = differences(*report.differences);
  } else {
    const AreaView &area = report.area;
    out["counts"] = pair(area.tariff_count, area.cdr_count);
    out["tariff_plans"] = entries(area.tariff_plans);
    out["call_detail_records"] = entries(area.call_records);
    out["trailer"] = pair(area.trailer_field_1, area.trailer_field_2);
  }
  // ASCII only, so no byte of a name can act on a terminal; a byte that is
  // not part of valid UTF-8 becomes U+FFFD.
  return out.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

}  // namespace zorivel::inspect
