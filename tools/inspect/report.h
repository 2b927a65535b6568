// What a run of the inspector shows: the decoded area and, when the module
// was called, how the call went.
#ifndef ZORIVEL_INSPECT_REPORT_H
#define ZORIVEL_INSPECT_REPORT_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/inspect/area_view.h"

namespace zorivel::inspect {

struct CallOutcome {
  std::string module_path;      // the file the runtime loaded
  std::string runtime_version;  // "3.2.0"
  int return_value = 0;
  std::array<unsigned char, 4> result_bytes{};  // bytes 0 to 3 of the parameter
  std::string output;  // what the module wrote to standard output during the call
};

struct Report {
  std::optional<CallOutcome> call;  // empty for an image read from a file
  std::string image_path;           // the file, when there was no call
  AreaView area;
};

// The result word: signed 4-byte big-endian binary.
int32_t result_word(const CallOutcome &call);

// The module's summary line: its output during the call without the line end.
std::string summary_line(const CallOutcome &call);

}  // namespace zorivel::inspect

#endif
