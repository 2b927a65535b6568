/*
 * Reads the command line into Options and lays out the help text, both from the same constant
 * tables. parse_options builds getopt_long's input from options_table, has value_error check a
 * value before it is stored, and tests how options combine once the last one is read; the first
 * problem ends it with exit_usage. A new option needs a row in options_table and a line in
 * parse_options that stores it, since the row alone is accepted without effect. getopt_long keeps
 * its state in globals, so parse_options must not run in two threads at once.
 */
#include "tools/inspect/inspect.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace zorivel::inspect {

namespace {

// Compares characters, not pointers, as name is a string_view. The result points into the table
// that formats() views, or is null for an unknown name.
const Format *format_named(std::string_view name) {
  const auto found = std::ranges::find(formats(), name, &Format::name);
  return found == formats().end() ? nullptr : &*found;
}

// A row's position becomes its getopt_long code, and its order is the order in the help. The long
// names are also compared as text in value_error and parse_options, so a renamed option must
// change there too.
constexpr std::array<OptionDoc, 6> options_table{{
    {"format", 0, "FORMAT"},
    {"image", 0, "FILE", "decode a 577-byte area image read from FILE instead of calling the module (no runtime is used)."},
    {"check", 0, nullptr,
     "with --image: call the module as a run without --image does and compare FILE with the area the call "
     "wrote, field by field; show each field that differs (offset, field, entry, the image's value, the "
     "module's value; in JSON a differences array). Answers: has something overwritten COMMONMEMORY since "
     "ZORIVEL loaded it?"},
    {"dump", 0, "FILE",
     "write the 577-byte area image (after the call, or the image read with --image) to FILE, a new file: a "
     "FILE that exists is refused and left as it is. For standard output, a pipe or a device use --format raw."},
    {"module-dir", 0, "DIR",
     "look for the module (ZORIVEL.so, on Windows ZORIVEL.dll) in DIR. Without it the folders of "
     "COB_LIBRARY_PATH are searched in order; when that is not set, this folder:",
     true},
    {"help", 'h', nullptr, "show this text."},
}};

// In the order of ExitCode.
constexpr std::array<const char *, exit_call_failed + 1> exit_codes_table{
    "the area was shown (with --check: it equals the module's)",
    "the module was not found in the folders searched (or no folder was named where the program cannot "
    "tell its own), or it is not a regular file or could not be loaded",
    "usage error: unknown option, missing or bad value (also a --module-dir the runtime cannot use)",
    "the libcob runtime in use is older than " ZORIVEL_COB_MIN ", or of the " ZORIVEL_COB_BELOW " line or later",
    "image file error: unreadable or not exactly 577 bytes, or the dump could not be written or its FILE exists",
    "standard output could not be written, flushed or closed, or it or standard error could not be set "
    "aside during the call",
    "--check: the image differs from the module's area",
    "the runtime's settings cannot be used: COB_LIBRARY_PATH with a folder it cannot use, COB_PRE_LOAD "
    "set, or an error in its configuration (COB_RUNTIME_CONFIG and the rest)",
    "the call did not come back whole: the module or the runtime ended the process, or the module wrote "
    "more than 64 KiB to standard output",
};

// text's words in lines of at most width columns, each after indent but
// the first.
std::string wrapped(std::string_view text, size_t width, std::string_view indent) {
  // Reading by word folds any run of spaces or line breaks into one space.
  std::istringstream words{std::string(text)};
  std::string out, line;
  for (std::string word; words >> word;) {
    // The 1 is the space before the word. At width 10, "abcd efghi" fits exactly (4 + 1 + 5) and a
    // following "jk" starts a new line. A word longer than width stays whole on its own line, and
    // indent is not counted in width.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.append(line).append("\n").append(indent);
      line.clear();
    }
    line.append(line.empty() ? "" : " ").append(word);
  }
  return out + line;
}

// Gives a Failure that tests false when the value can be used. For image and dump only emptiness
// is checked here; whether the file can be used shows when it is opened.
Failure value_error(std::string_view name, std::string_view value) {
  if (value.empty()) return {exit_usage, "option '--" + std::string(name) + "' needs a non-empty value"};
  if (name == "format" && !format_named(value)) {
    std::string names;  // "table, json, hex or raw"
    for (size_t i = 0; i < formats().size(); ++i)
      names.append(i == 0 ? "" : i + 1 < formats().size() ? ", " : " or ").append(formats()[i].name);
    return {exit_usage, "unknown format '" + std::string(value) + "' (" + names + ")"};
  }
  if (name == "module-dir")
    if (const std::string problem = folder_problem(value); !problem.empty())
      return {exit_usage, "--module-dir '" + std::string(value) + "': " + problem};
  return {};
}

}  // namespace

// The program's name is left out because the help and the manual page set it differently. The
// forms mirror the combinations parse_options refuses, so change both together.
std::vector<std::string> usage_forms() {
  return {"[--format FORMAT] [--module-dir DIR] [--dump FILE]", "--image FILE [--format FORMAT] [--dump FILE]",
          "--image FILE --check [--format FORMAT] [--module-dir DIR]"};
}

const char *const help_description =
    "Calls the ZORIVEL module through the GnuCOBOL runtime, then reads the COMMONMEMORY area (577 bytes) as "
    "the other programs of the application do and shows it decoded: the call's return value and result word, "
    "the counts, the tariff plans, the call detail records and the trailer. The call is made as native code "
    "makes it, outside any COBOL program, with one 4-byte parameter. In the table and hex formats the "
    "module's own summary line comes first, as in a batch job's output. Names and text from outside are "
    "shown with every byte outside printable ASCII as \\xNN.";

// text is empty only while the first format is added, which is what marks that one as the default
// and leaves out the "; " before it.
std::string option_text(const OptionDoc &doc) {
  if (doc.text != nullptr) return doc.text;
  std::string text;
  for (const Format &format : formats())
    text += std::string(text.empty() ? "" : "; ") + format.name + (text.empty() ? " (default)" : "") + ": " +
            format.description;
  return text + ".";
}

std::string folder_problem(std::string_view folder) {
  // The runtime's file name buffer: COB_NORMAL_BUFF (2,048) bytes, of
  // which snprintf fills 2,046 (libcob/call.c, cob_resolve_internal).
  constexpr size_t longest_file = 2046;
  constexpr size_t file = 1 + sys::module_name.size() + sys::module_suffix.size();  // "/ZORIVEL.so"
  if (!sys::windows && folder.find('\\') != std::string_view::npos)
    return "a folder name with '\\' cannot be used (the runtime reads it as '/')";
  // With "/ZORIVEL.so" file is 11, so a folder of 2,035 bytes still passes and one of 2,036 is
  // refused; ".dll" makes both limits one lower.
  if (folder.size() + file > longest_file)
    return "a folder name longer than " + std::to_string(longest_file - file) +
           " bytes cannot be used (the runtime cuts the name of the module's file)";
  return {};
}

std::span<const OptionDoc> option_docs() { return options_table; }
std::span<const char *const> exit_code_docs() { return exit_codes_table; }

Failure parse_options(int argc, char **argv, Options &options) {
  // The extra element stays all zero, which is how getopt_long knows the end of the table.
  std::array<option, options_table.size() + 1> long_options{};
  std::string short_options = ":";  // ':' for a missing value, not '?'
  for (size_t i = 0; i < options_table.size(); ++i) {
    const OptionDoc &doc = options_table[i];
    // Row 0 gets 256, row 1 gets 512 and so on: above any character, so a long option's code
    // cannot be taken for 'h', '?' or ':'.
    long_options[i] = {doc.long_name, doc.value ? required_argument : no_argument, nullptr,
                       static_cast<int>(i + 1) << 8};
    if (doc.short_name != 0) short_options += doc.short_name;
  }

  // getopt_long prints nothing itself, so the message returns to the caller, which escapes it.
  // Setting optind starts the scan at the first argument after the program's name.
  opterr = 0;
  optind = 1;
  int got;
  while ((got = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1) {
    if (got == '?' || got == ':') {
      // A long option as written; a short one alone, not its cluster.
      const std::string_view arg = argv[optind - 1];
      const std::string shown =
          arg.starts_with("--") ? std::string(arg) : std::string{'-', char(optopt)};
      return {exit_usage, got == '?' ? "unknown option '" + shown + "'" : "option '" + shown + "' needs a value"};
    }
    // Undoes the shift: 512 >> 8 is 2, less 1 is row 1. A short letter shifts to 0 and has no row,
    // so it must be mapped by name first, as 'h' is.
    const std::string_view name = got == 'h' ? "help" : options_table[(got >> 8) - 1].long_name;
    const std::string_view value = optarg != nullptr ? optarg : "";
    if (optarg != nullptr)
      if (Failure failed = value_error(name, value); failed) return failed;
    if (name == "help") options.help = true;
    if (name == "check") options.check = true;
    // Not null here, as value_error has already refused unknown names. When an option is repeated
    // the last value stays, but a bad earlier one has already ended the parse.
    if (name == "format") options.format = format_named(value);
    if (name == "image") options.image = std::string(value);
    if (name == "dump") options.dump = std::string(value);
    if (name == "module-dir") options.module_dir = std::string(value);
  }
  // After the loop optind stands at the first argument that is no option; the program takes none,
  // so one left over is an error.
  if (optind < argc) return {exit_usage, "unexpected argument '" + std::string(argv[optind]) + "'"};
  // Tested after the loop so that the order of the options does not matter. When several pairs are
  // wrong, the first listed gives the message.
  for (const auto &[wrong, why] :
       {std::pair{options.check && !options.image, "--check needs --image: the image to compare with the module's area"},
        std::pair{options.check && options.dump, "--check and --dump exclude each other: a check writes no image"},
        std::pair{options.check && is_raw(*options.format), "--check and --format raw exclude each other: a check writes no image"},
        std::pair{options.image && options.module_dir && !options.check,
                  "--image and --module-dir exclude each other: an image needs no module"}})
    if (wrong) return {exit_usage, why};
  return {};
}

std::string usage(const std::string &module_folder) {
  constexpr std::string_view indent = "                    ";
  std::string out;
  for (const std::string &form : usage_forms())
    out += (out.empty() ? "Usage: zorivel-inspect " : "       zorivel-inspect ") + form + "\n";
  out += "\n" + wrapped(help_description, 76, "") + "\n\nOptions:\n";
  for (const OptionDoc &doc : options_table) {
    std::string head = doc.short_name != 0 ? std::string("  -") + doc.short_name + ", " : "  ";
    head += std::string("--") + doc.long_name + (doc.value ? std::string(" ") + doc.value : "");
    // Pads the head to the column where the text starts; a head that reaches that column still
    // gets one space after it.
    head.resize(std::max(head.size() + 1, indent.size()), ' ');
    out += head + wrapped(option_text(doc), 56, indent) + "\n";
    // The folder is not passed through wrapped, which would break a name at its spaces.
    if (doc.lists_module_folder)
      out += std::string(indent) + "  " +
             (module_folder.empty() ? "(none: this program cannot tell its own folder)" : printable(module_folder, true)) + "\n";
  }
  out += "\nExit codes:\n";
  // Two spaces, one digit and two spaces make the five columns of the indent, so the lines align
  // while codes have one digit.
  for (size_t code = 0; code < exit_codes_table.size(); ++code)
    out += "  " + std::to_string(code) + "  " + wrapped(exit_codes_table[code], 66, "     ") + "\n";
  return out;
}

}  // namespace zorivel::inspect
