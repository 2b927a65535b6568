// The call of ZORIVEL through the libcob runtime, as a dynamic COBOL CALL
// makes it, and the read of COMMONMEMORY afterwards.
#ifndef ZORIVEL_INSPECT_MODULE_CALL_H
#define ZORIVEL_INSPECT_MODULE_CALL_H

#include <string>

#include "tools/inspect/area_view.h"
#include "tools/inspect/report.h"

namespace zorivel::inspect {

struct RuntimeVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  bool at_least_3_2() const { return major > 3 || (major == 3 && minor >= 2); }
  std::string text() const;
};

// The version of the libcob that the process runs with (not the one it
// was built against). Needs no initialised runtime.
RuntimeVersion runtime_version();

// Initialises the runtime with folder first on its module path, resolves
// ZORIVEL by name, calls it with a 4-byte parameter, copies the area into
// area and ends the runtime. What the module writes to standard output
// during the call is kept in the outcome, not shown. folder must hold ZORIVEL.so and the runtime must
// be 3.2 or newer: the runtime ends the process on any failure here.
CallOutcome call_module(const std::string &folder, int argc, char **argv, Area &area);

}  // namespace zorivel::inspect

#endif
