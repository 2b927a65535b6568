// What a run of the inspector shows: the decoded area and, when the module
// was called, how the call went; with --check, how an image differs from
// the area the call wrote.
#ifndef ZORIVEL_INSPECT_REPORT_H
#define ZORIVEL_INSPECT_REPORT_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/inspect/area_view.h"

namespace zorivel::inspect {

struct CallOutcome {
  std::string module_path;      // the file the runtime loaded
  std::string runtime_version;  // "3.2.0"
  int return_value = 0;
  std::array<unsigned char, 4> result_bytes{};  // bytes 0 to 3 of the parameter
  std::string output;  // what the module wrote to standard output during the call
};

// A field whose bytes differ between an image and the module's area.
struct Difference {
  PlacedField image;
  PlacedField module;
};

struct Report {
  std::optional<CallOutcome> call;  // empty for an image read from a file
  std::string image_path;           // the file, when an image was read
  AreaView area;                    // the image's area, else the call's
  // With --check: the fields in which the image differs from the call's area.
  std::optional<std::vector<Difference>> differences;
};

// The result word: signed 4-byte big-endian binary.
int32_t result_word(const CallOutcome &call);

// The module's summary line: its output during the call without the line end.
std::string summary_line(const CallOutcome &call);

// The fields, in byte order, whose bytes differ between image and module.
std::vector<Difference> differences(const AreaView &image, const AreaView &module);

}  // namespace zorivel::inspect

#endif
