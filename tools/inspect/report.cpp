/*
 * Derives the result word, summary line and field differences from a call's outcome and decoded
 * areas.
 */
#include "tools/inspect/report.h"

#include <algorithm>
#include <cstring>

namespace zorivel::inspect {

int32_t result_word(const CallOutcome &call) {
  // Bytes FF FF FF FE give -2.
  return static_cast<int32_t>(zorivel_load_be32(call.result_bytes.data()));
}

std::string summary_line(const CallOutcome &call) {
  std::string line = call.output;
  // Only one line end goes; earlier ones stay.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::vector<Difference> differences(const AreaView &image, const AreaView &module) {
  const std::vector<PlacedField> ours = fields_in_order(image), theirs = fields_in_order(module);
  std::vector<Difference> found;
  // Pairs fields by index, so both areas must list the same fields in the same order.
  for (size_t i = 0; i < ours.size(); ++i)
    if (std::memcmp(ours[i].field->bytes, theirs[i].field->bytes, ours[i].field->layout->width) != 0)
      found.push_back({ours[i], theirs[i]});
  return found;
}

}  // namespace zorivel::inspect
