/*
 * Turns the configured folders and the environment into ordered search lists. module_folders takes
 * the defaults as an argument, so the choice it makes does not depend on where the program lies.
 */
#include "tools/inspect/module_search.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace zorivel::inspect {

std::vector<std::string> default_module_folders() {
  std::filesystem::path installed = ZORIVEL_INSPECT_INSTALLED_MODULE_DIR;
  if (installed.is_relative()) {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    // Folds ".." by text alone: /opt/bin with ../lib gives /opt/lib, the form compared with the
    // built folder below.
    if (!failed) installed = (self.parent_path() / installed).lexically_normal();
  }
  std::vector<std::string> folders = {installed.string()};
#ifdef ZORIVEL_INSPECT_BUILT_MODULE_DIR  // not in a package build
  if (installed != ZORIVEL_INSPECT_BUILT_MODULE_DIR) folders.emplace_back(ZORIVEL_INSPECT_BUILT_MODULE_DIR);
#endif
  return folders;
}

std::vector<std::string> module_folders(const std::optional<std::string> &module_dir,
                                        const std::vector<std::string> &defaults) {
  if (module_dir) return {*module_dir};
  const char *path = std::getenv("COB_LIBRARY_PATH");
  if (path == nullptr || *path == '\0') return defaults;
  std::vector<std::string> folders;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty()) folders.emplace_back(entry);
    // An empty entry is dropped: "/a::/b" gives /a, then /b.
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  // Colons alone, such as "::", name no folder and count as unset.
  if (folders.empty()) return defaults;
  return folders;
}

}  // namespace zorivel::inspect
