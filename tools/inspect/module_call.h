// The call of ZORIVEL through the libcob runtime, from native code, and the
// read of COMMONMEMORY afterwards.
#ifndef ZORIVEL_INSPECT_MODULE_CALL_H
#define ZORIVEL_INSPECT_MODULE_CALL_H

#include <optional>
#include <string>
#include <vector>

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

// Why a call was not made: the exit code and a message shown safely.
struct CallFailure {
  int code = 0;
  std::string message;
};

// Initialises the runtime, has it resolve ZORIVEL in each of folders in
// turn (as a CALL of "folder/ZORIVEL" does) and calls the first found with
// a 4-byte parameter, as native code outside any COBOL program calls it.
// Copies the area into area and ends the runtime. What the module writes
// to standard output during the call is kept in the outcome, not shown.
// The runtime must be 3.2 or newer.
std::optional<CallOutcome> call_module(const std::vector<std::string> &folders, int argc,
                                       char **argv, Area &area, CallFailure &failure);

}  // namespace zorivel::inspect

#endif
