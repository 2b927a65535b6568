// Where zorivel-inspect looks for the module before it asks the runtime
// to load it: the runtime's own "not found" ends the process.
#ifndef ZORIVEL_INSPECT_MODULE_SEARCH_H
#define ZORIVEL_INSPECT_MODULE_SEARCH_H

#include <optional>
#include <string>
#include <vector>

namespace zorivel::inspect {

inline constexpr const char *module_file = "ZORIVEL.so";

// The folders to search, in order: module_dir when given; otherwise the
// entries of COB_LIBRARY_PATH (colon-separated) when it is set and not
// empty; otherwise default_dir.
std::vector<std::string> module_folders(const std::optional<std::string> &module_dir,
                                        const std::string &default_dir);

// The first folder that holds a regular file ZORIVEL.so.
std::optional<std::string> find_module(const std::vector<std::string> &folders);

}  // namespace zorivel::inspect

#endif
