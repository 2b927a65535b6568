// The command line of zorivel-inspect. The options and exit codes are
// kept as data (options.cpp), from which --help is printed.
#ifndef ZORIVEL_INSPECT_OPTIONS_H
#define ZORIVEL_INSPECT_OPTIONS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorivel::inspect {

enum class Format { table, json, hex };

struct Options {
  Format format = Format::table;
  std::optional<std::string> image;       // decode this file instead of calling
  std::optional<std::string> dump;        // write the area image here
  std::optional<std::string> module_dir;  // where ZORIVEL.so is looked for
  bool check = false;                     // compare image with a call's area
  bool help = false;
};

enum ExitCode {
  exit_ok = 0,
  exit_module_not_found = 1,
  exit_usage = 2,
  exit_runtime_too_old = 3,
  exit_image_file = 4,
  exit_output = 5,
  exit_differs = 6,
};

// One option as --help and the manual page describe it. value names its argument (null for
// none); text is its description, lines separated by '\n'.
struct OptionDoc {
  const char *long_name;
  char short_name;  // 0 for none
  const char *value;
  const char *text;
};

struct ExitCodeDoc {
  ExitCode code;
  const char *text;
};

std::span<const OptionDoc> option_docs();
std::span<const ExitCodeDoc> exit_code_docs();
// The usage lines ("Usage: zorivel-inspect ...", then the other forms) and
// the description paragraph of --help, for the manual page.
std::string_view help_synopsis();
std::string_view help_description();

// Parses argv; on a usage error returns nothing and sets error.
std::optional<Options> parse_options(int argc, char **argv, std::string &error);

// The --help text. default_module_folders: the folders searched when
// neither --module-dir nor COB_LIBRARY_PATH is given.
std::string usage(const std::vector<std::string> &default_module_folders);

}  // namespace zorivel::inspect

#endif
