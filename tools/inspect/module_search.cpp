#include "tools/inspect/module_search.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace zorivel::inspect {

std::vector<std::string> module_folders(const std::optional<std::string> &module_dir,
                                        const std::string &default_dir) {
  if (module_dir) return {*module_dir};
  const char *path = std::getenv("COB_LIBRARY_PATH");
  if (path == nullptr || *path == '\0') return {default_dir};
  std::vector<std::string> folders;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty()) folders.emplace_back(entry);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  if (folders.empty()) folders.push_back(default_dir);
  return folders;
}

std::optional<std::string> find_module(const std::vector<std::string> &folders) {
  for (const std::string &folder : folders) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::path(folder) / module_file, ignored))
      return folder;
  }
  return std::nullopt;
}

}  // namespace zorivel::inspect
