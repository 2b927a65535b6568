#include "tools/inspect/report.h"


namespace zorivel::inspect {

int32_t result_word(const CallOutcome &call) {
  return static_cast<int32_t>(zorivel_load_be32(call.result_bytes.data()));
}

std::string summary_line(const CallOutcome &call) {
  std::string line = call.output;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace zorivel::inspect
