// The command line of zorivel-inspect. The options and exit codes are kept
// as data, from which both --help and the manual page are made.
#ifndef ZORIVEL_INSPECT_OPTIONS_H
#define ZORIVEL_INSPECT_OPTIONS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/inspect/formats.h"

namespace zorivel::inspect {

struct Options {
  const Format *format = &formats()[0];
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
  exit_runtime_settings = 7,
};

// One option as --help and the manual page describe it: value names its
// argument (null for none); the lines of its text are option_text's.
struct OptionDoc {
  const char *long_name;
  char short_name;  // 0 for none
  const char *value;
  const char *text;  // null: made from the formats
  bool lists_module_folder;  // the text ends in the default folder
};

struct ExitCodeDoc {
  ExitCode code;
  const char *text;
};

std::span<const OptionDoc> option_docs();
std::span<const ExitCodeDoc> exit_code_docs();
std::string option_text(const OptionDoc &doc);  // lines separated by '\n'
// The usage lines ("Usage: zorivel-inspect ...", then the other forms) and
// the description paragraph.
extern const char *const help_synopsis;
extern const char *const help_description;

// Why the runtime cannot use folder as a module's folder, or empty: it
// reads '\' as '/', and cuts a file name longer than 2,046 bytes.
std::string folder_problem(std::string_view folder);

// Parses argv; on a usage error returns nothing and sets error.
std::optional<Options> parse_options(int argc, char **argv, std::string &error);

// The --help text; module_folder is searched when neither --module-dir nor
// COB_LIBRARY_PATH names one.
std::string usage(const std::string &module_folder);

}  // namespace zorivel::inspect

#endif
