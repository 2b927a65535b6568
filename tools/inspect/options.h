// The command line of zorivel-inspect.
#ifndef ZORIVEL_INSPECT_OPTIONS_H
#define ZORIVEL_INSPECT_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace zorivel::inspect {

enum class Format { table, json, hex };

struct Options {
  Format format = Format::table;
  std::optional<std::string> image;       // decode this file instead of calling
  std::optional<std::string> dump;        // write the area image here
  std::optional<std::string> module_dir;  // where ZORIVEL.so is looked for
  bool help = false;
};

// The exit codes, as --help documents them.
enum ExitCode {
  exit_ok = 0,
  exit_module_not_found = 1,
  exit_usage = 2,
  exit_runtime_too_old = 3,
  exit_image_file = 4,
};

// Parses argv; on a usage error returns nothing and sets error.
std::optional<Options> parse_options(int argc, char **argv, std::string &error);

// The --help text. default_module_folders: the folders searched when
// neither --module-dir nor COB_LIBRARY_PATH is given.
std::string usage(const std::vector<std::string> &default_module_folders);

}  // namespace zorivel::inspect

#endif
