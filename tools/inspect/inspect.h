// The inspector's parts, declared in one place: the area decoded, the
// report and its formats, the command line, and the runtime call. The
// system's part is system.h.
#ifndef ZORIVEL_INSPECT_INSPECT_H
#define ZORIVEL_INSPECT_INSPECT_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "area/commonmemory.h"

namespace zorivel::inspect {

// ----------------------------------------------------------------------
// The area as the inspector sees it: 577 bytes decoded field by field with
// the layout of area/commonmemory.h, and the one way bytes from outside are
// shown. Decoding shows what the bytes hold; it checks nothing against the
// values the module is meant to write.

using Area = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// One field. entry is its entry number in its table, from 1 (0 outside a
// table); number is the value of a binary field, over_digits set when it
// exceeds the field's digit count (the bytes allow more than it may hold).
struct Field {
  const zorivel_field *layout;
  unsigned entry;
  unsigned offset;  // in the area
  const unsigned char *bytes;
  uint32_t number = 0;
  bool over_digits = false;
  std::string_view text() const { return {reinterpret_cast<const char *>(bytes), layout->width}; }
  // "plan-code(3)" for a field of entry 3; the plain name outside a table.
  std::string name() const;
};

using Entry = std::vector<Field>;

struct AreaView {
  std::vector<Entry> tariff_plans;  // all 5 entries of the table's room
  std::vector<Field> counts;        // tariff-count, cdr-count
  std::vector<Entry> call_records;  // all 8 entries of the table's room
  std::vector<Field> trailer;       // trailer-field-1, trailer-field-2
};

// The view refers to the bytes of area, which must outlive it.
AreaView decode(const Area &area);

// Every field of the view in byte order, all 577 bytes.
std::vector<Field> fields_in_order(const AreaView &area);

// A field whose bytes differ between an image and the module's area.
struct Difference {
  Field image;
  Field module;
};

// The fields, in byte order, whose bytes differ between image and module.
std::vector<Difference> differences(const AreaView &image, const AreaView &module);

// text with every byte outside printable ASCII written as \xNN, and a
// backslash as \\, so that no byte can act as a terminal control.
std::string printable(std::string_view text);

// "00 0B B8": the bytes in upper-case hex, one space between them.
std::string hex_bytes(const unsigned char *bytes, unsigned width);

// ----------------------------------------------------------------------
// What a run shows, and the formats it is shown in. A format is one row of
// formats(): its name, its description for --help and the manual page, and
// the function that renders a report.

// How the call went, when the module was called.
struct CallOutcome {
  std::string module_path;      // the file the runtime loaded
  std::string runtime_version;  // "3.2.0"
  int return_value = 0;
  std::array<unsigned char, 4> result_bytes{};  // bytes 0 to 3 of the parameter
  std::string output;  // what the module wrote to standard output during the call
};

struct Report {
  std::optional<CallOutcome> call;  // empty for an image read from a file
  std::string image_path;           // the file, when an image was read
  AreaView area;                    // the image's area, else the call's
  // With --check: the fields in which the image differs from the call's area.
  std::optional<std::vector<Difference>> differences;
};

// The whole text of a report, ending in a newline. With differences in the
// report, they are shown instead of the area. Names and text from outside
// are escaped (printable) or, in JSON, written in ASCII.
struct Format {
  const char *name;
  const char *description;  // lines separated by '\n'
  std::string (*render)(const Report &report);
};

// Every format; the first is the default.
std::span<const Format> formats();
const Format *format_named(std::string_view name);

// ----------------------------------------------------------------------
// The command line of zorivel-inspect. The options and exit codes are kept
// as data, from which both --help and the manual page are made.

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
std::string help_synopsis();
extern const char *const help_description;

// Why the runtime cannot use folder as a module's folder, or empty: it
// reads '\' as '/', and cuts a file name longer than 2,046 bytes.
std::string folder_problem(std::string_view folder);

// Parses argv; on a usage error returns nothing and sets error.
std::optional<Options> parse_options(int argc, char **argv, std::string &error);

// The --help text; module_folder is searched when neither --module-dir nor
// COB_LIBRARY_PATH names one.
std::string usage(const std::string &module_folder);

// ----------------------------------------------------------------------
// The libcob runtime: its version, the folders it is to look in for the
// module, and the call of ZORIVEL from native code.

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
