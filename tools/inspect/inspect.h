// The inspector's parts: the area decoded (area.cpp), the report and its
// formats (formats.cpp), the command line (options.cpp), the runtime call
// (runtime.cpp) and what it asks of the operating system (system.cpp).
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

// The area decoded with the layout of area/commonmemory.h: what the bytes
// hold, checked against nothing the module is meant to write.
using Area = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// One field. entry is its entry number in its table, from 1 (0 outside a
// table); number() is the value of a binary field.
struct Field {
  const zorivel_field *layout;
  unsigned entry;
  unsigned offset;  // in the area
  const unsigned char *bytes;
  uint32_t number() const { return zorivel_load_be(bytes, layout->width); }
  std::string_view text() const { return {reinterpret_cast<const char *>(bytes), layout->width}; }
};

using Entry = std::vector<Field>;

// Refers to the bytes of the area decoded, which must outlive it.
struct AreaView {
  const Area *bytes = nullptr;
  std::vector<Entry> tariff_plans;  // all 5 entries of the table's room
  std::vector<Field> counts;        // tariff-count, cdr-count
  std::vector<Entry> call_records;  // all 8 entries of the table's room
  std::vector<Field> trailer;       // trailer-field-1, trailer-field-2
};

AreaView decode(const Area &area);
std::vector<Field> fields_in_order(const AreaView &area);  // all 577 bytes

struct Difference {
  Field image, module;
};

// The fields, in byte order, whose bytes differ between image and module.
std::vector<Difference> differences(const AreaView &image, const AreaView &module);

// "00 0B B8": the bytes in upper-case hex, one space between them.
std::string hex_bytes(const unsigned char *bytes, unsigned width);
// text with every byte outside printable ASCII written as \xNN, and a
// backslash as \\, so that no byte can act as a terminal control; a path
// or a message on Windows, where '\' separates folders, keeps it as it is.
std::string printable(std::string_view text, bool path = false);
// Each line of text printable, ending in '\n' (a CR before it dropped: so
// DISPLAY ends a line on Windows).
std::string printable_lines(std::string_view text);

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
  std::optional<std::vector<Difference>> differences;  // with --check
};

// render gives a report's whole standard output, the differences instead
// of the area when the report has them. Names and text from outside are
// escaped (printable) or, in JSON, written in ASCII.
struct Format {
  const char *name;
  const char *description;  // for --help and the manual page
  std::string (*render)(const Report &report);
};

std::span<const Format> formats();  // the first is the default
bool is_raw(const Format &format);  // the area's bytes alone

// The command line. The options and exit codes are kept as data, from
// which both --help and the manual page are made.
struct Options {
  const Format *format = &formats()[0];
  std::optional<std::string> image, dump, module_dir;
  bool check = false, help = false;
};

enum ExitCode {
  exit_ok,
  exit_module_not_found,
  exit_usage,
  exit_runtime_unsupported,
  exit_image_file,
  exit_output,
  exit_differs,
  exit_runtime_settings,
  exit_call_failed,
};

// Why a run ends early: the exit code and a message (escaped when shown).
// A step that can fail returns one, which is true when it failed.
struct Failure {
  int code = exit_ok;
  std::string message;
  explicit operator bool() const { return code != exit_ok; }
};

struct OptionDoc {
  const char *long_name;
  char short_name;    // 0 for none
  const char *value;  // the argument's name, null for none
  const char *text = nullptr;        // null: made from the formats (option_text)
  bool lists_module_folder = false;  // the text ends in the default folder
};

std::span<const OptionDoc> option_docs();
std::string option_text(const OptionDoc &doc);
std::span<const char *const> exit_code_docs();  // indexed by the code
std::vector<std::string> usage_forms();         // after the program's name
extern const char *const help_description;

// Why the runtime cannot use folder as a module's folder, or empty.
std::string folder_problem(std::string_view folder);
// Options from the command line, or a usage error.
Failure parse_options(int argc, char **argv, Options &options);
// The --help text, with the folder searched when nothing names one (empty:
// none, the program cannot tell its own folder).
std::string usage(const std::string &module_folder);

// Calls ZORIVEL through the runtime as native code does, outside any COBOL
// program, with a 4-byte parameter, and copies the area into area. The
// module is looked for in module_dir when given, else in each folder of
// COB_LIBRARY_PATH, else in default_folder (none when it is empty). What
// the module writes to standard output (to which nothing is written before)
// is kept in outcome, up to a bound; the runtime's standard error is shown
// escaped. Fails before the runtime starts when it is outside the
// supported range or its settings are more than it handles.
Failure call_module(const std::optional<std::string> &module_dir, const std::string &default_folder, int argc,
                    char **argv, Area &area, CallOutcome &outcome);

}  // namespace zorivel::inspect

// What the inspector asks of the operating system (system.cpp).
namespace zorivel::inspect::sys {

#ifdef _WIN32
inline constexpr bool windows = true;  // '\' separates folders
#else
inline constexpr bool windows = false;
#endif
inline constexpr std::string_view module_name = "ZORIVEL", module_suffix = windows ? ".dll" : ".so";
inline constexpr int standard_output = 1, standard_error = 2;

// Called first: SIGPIPE and SIGXFSZ ignored, so that a closed pipe or a
// file-size limit makes a write fail and be reported (the runtime installs
// no handler for an ignored signal); on Windows, binary standard streams.
void prepare_streams();
bool descriptor_open(int fd);
void set_environment(const char *name, const char *value);  // null removes it
std::string program_folder();                       // empty when it cannot be told
std::string load_failure(const std::string &file);  // the loader's reason, empty when it loads
std::string file_of(const void *address);           // the loaded module's file that holds address
int duplicate(int fd);                              // not inherited; -1 with errno set
void release(int fd);

// Sends what is written to descriptor fd to a scratch file that may not
// hold more than twice keep bytes; gives a descriptor of what fd was, for
// take_back, or -1 with errno set.
int set_aside(int fd, size_t keep);
// Puts fd back as saved and gives what was written to it, cut after keep +
// 1 bytes (so that more than keep shows); nothing, with errno set, when
// either fails.
std::optional<std::string> take_back(int fd, int saved, size_t keep);

// Reads the image at path into area, in constant memory: at most one byte
// more than an area, of a file, pipe or device alike; a FIFO with no writer
// is an error at once.
Failure read_image(const std::string &path, Area &area);
// Writes area to a new file at path: a name that exists, of any kind, is
// refused and left as it is; a failed write removes the file it made.
Failure write_image(const std::string &path, const Area &area);

}  // namespace zorivel::inspect::sys

#endif
