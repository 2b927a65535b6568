#include "tools/inspect/report.h"

#include <cstdio>

namespace zorivel::inspect {

int32_t result_word(const CallOutcome &call) {
  return static_cast<int32_t>(zorivel_load_be32(call.result_bytes.data()));
}

std::string summary_line(const AreaView &area) {
  char line[64];
  std::snprintf(line, sizeof line, "ZORIVEL: tariff=%02u cdrs=%02u loaded",
                static_cast<unsigned>(area.tariff_count.number),
                static_cast<unsigned>(area.cdr_count.number));
  return line;
}

}  // namespace zorivel::inspect
