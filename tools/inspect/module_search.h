// The folders in which zorivel-inspect has the runtime look for the module.
#ifndef ZORIVEL_INSPECT_MODULE_SEARCH_H
#define ZORIVEL_INSPECT_MODULE_SEARCH_H

#include <optional>
#include <string>
#include <vector>

namespace zorivel::inspect {

inline constexpr const char *module_file = "ZORIVEL.so";

// The folders searched when nothing names one: the folder an installation
// puts the module in (found from the inspector's own place), then the
// folder the module was built in.
std::vector<std::string> default_module_folders();

// The folders to search, in order: module_dir when given; otherwise the
// entries of COB_LIBRARY_PATH (colon-separated) when it is set and not
// empty; otherwise defaults.
std::vector<std::string> module_folders(const std::optional<std::string> &module_dir,
                                        const std::vector<std::string> &defaults);

}  // namespace zorivel::inspect

#endif
