// What a run shows, and the formats it is shown in. A format is one row of
// formats(): its name, its description for --help and the manual page, and
// the function that renders a report.
#ifndef ZORIVEL_INSPECT_FORMATS_H
#define ZORIVEL_INSPECT_FORMATS_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/inspect/area.h"

namespace zorivel::inspect {

// How the call went, when the module was called.
struct CallOutcome {
  std::string module_path;      // the file the runtime loaded
  std::string runtime_version;  // "3.2.0"
  int return_value = 0;
  std::array<unsigned char, 4> result_bytes{};  // bytes 0 to 3 of the parameter
  std::string output;  // what the module wrote to standard output during the call
};

struct Report {
  std::optional<CallOutcome> call;  // empty for an image read from a file
  std::string image_path;           // the file, when an image was read
  AreaView area;                    // the image's area, else the call's
  // With --check: the fields in which the image differs from the call's area.
  std::optional<std::vector<Difference>> differences;
};

// The whole text of a report, ending in a newline. With differences in the
// report, they are shown instead of the area. Names and text from outside
// are escaped (printable) or, in JSON, written in ASCII.
struct Format {
  const char *name;
  const char *description;  // lines separated by '\n'
  std::string (*render)(const Report &report);
};

// Every format; the first is the default.
std::span<const Format> formats();
const Format *format_named(std::string_view name);

}  // namespace zorivel::inspect

#endif
