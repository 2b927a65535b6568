// The libcob runtime: its version, the folders it is to look in for the
// module, and the call of ZORIVEL from native code.
#ifndef ZORIVEL_INSPECT_RUNTIME_H
#define ZORIVEL_INSPECT_RUNTIME_H

#include <optional>
#include <string>
#include <vector>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

// Why a run ends early: the exit code and a message (escaped when shown).
struct Failure {
  int code = 0;
  std::string message;
};

// The version of the libcob the process runs with ("3.2.0"), not the one it
// was built against, or nothing with failure set when it is older than 3.2.
// Needs no initialised runtime.
std::optional<std::string> runtime_version(Failure &failure);

// The folders to search, in order: module_dir when given; otherwise the
// entries of COB_LIBRARY_PATH when it names any; otherwise default_folder.
// A COB_LIBRARY_PATH longer than the runtime handles, or with a folder it
// cannot use, sets failure and gives nothing.
std::optional<std::vector<std::string>> module_folders(const std::optional<std::string> &module_dir,
                                                       const std::string &default_folder,
                                                       Failure &failure);

// Starts the runtime, has it resolve ZORIVEL in each of folders in turn (as
// a CALL of "folder/ZORIVEL" does) and calls the first found with a 4-byte
// parameter, as native code outside any COBOL program calls it. Copies the
// area into area and ends the runtime. What the module writes to standard
// output is kept in the outcome; what the runtime writes to standard error
// is shown escaped. The runtime must be 3.2 or newer.
std::optional<CallOutcome> call_module(const std::vector<std::string> &folders, int argc,
                                       char **argv, Area &area, Failure &failure);

}  // namespace zorivel::inspect

#endif
