#include "tools/inspect/options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "tools/inspect/escape.h"

namespace zorivel::inspect {

namespace {

constexpr const char *synopsis =
    "Usage: zorivel-inspect [--format table|json|hex] [--module-dir DIR] [--dump FILE]\n"
    "       zorivel-inspect --image FILE [--format table|json|hex] [--dump FILE]\n"
    "       zorivel-inspect --image FILE --check [--format table|json|hex] [--module-dir DIR]\n";

constexpr const char *description =
    "Calls the ZORIVEL module through the GnuCOBOL runtime, then reads the\n"
    "COMMONMEMORY area (577 bytes) as the other programs of the application do\n"
    "and shows it decoded: the call's return value and result word, the counts,\n"
    "the tariff plans, the call detail records and the trailer. The call is made\n"
    "as native code makes it, outside any COBOL program, with one 4-byte\n"
    "parameter. In the table and hex formats the module's own summary line comes\n"
    "first, as in a batch job's output. Names and text from outside are shown\n"
    "with every byte outside printable ASCII as \\xNN.\n";

// The module-dir entry is followed in --help by the default folders.
constexpr const char *module_dir_option = "module-dir";

constexpr std::array<OptionDoc, 6> options_table{{
    {"format", 0, "FORMAT",
     "table (default): sections with aligned columns;\n"
     "json: one JSON object (source, module, runtime,\n"
     "return_value, result_word, result_bytes and the\n"
     "module's summary_line when a call was made; counts,\n"
     "tariff_plans, call_detail_records and trailer keyed\n"
     "by field name), nothing else on standard output;\n"
     "hex: one line per field, all 577 bytes in byte order:\n"
     "offset (decimal), field name with entry number, bytes\n"
     "in hex, decoded value."},
    {"image", 0, "FILE",
     "decode a 577-byte area image read from FILE instead of\n"
     "calling the module (no runtime is used)."},
    {"check", 0, nullptr,
     "with --image: call the module as a run without --image\n"
     "does and compare FILE with the area the call wrote, field\n"
     "by field; show each field that differs (offset, field,\n"
     "entry, the image's value, the module's value; in JSON a\n"
     "differences array). Answers: has something overwritten\n"
     "COMMONMEMORY since ZORIVEL loaded it?"},
    {"dump", 0, "FILE",
     "write the 577-byte area image to FILE (after the call,\n"
     "or the image read with --image). A regular FILE is\n"
     "replaced only once the whole image is written."},
    {module_dir_option, 0, "DIR",
     "look for ZORIVEL.so in DIR. Without it the folders of\n"
     "COB_LIBRARY_PATH are searched in order; when that is\n"
     "not set, the folder the module is installed to and\n"
     "then the folder it was built in:"},
    {"help", 'h', nullptr, "show this text."},
}};

constexpr std::array<ExitCodeDoc, 7> exit_codes_table{{
    {exit_ok, "the area was shown (with --check: it equals the module's)"},
    {exit_module_not_found, "ZORIVEL.so was not found in the folders searched,\nor could not be loaded"},
    {exit_usage, "usage error: unknown option, missing or bad value"},
    {exit_runtime_too_old, "the libcob runtime in use is older than 3.2"},
    {exit_image_file, "image file error: unreadable, not exactly 577 bytes, or the dump\ncould not be written"},
    {exit_output, "standard output could not be written, flushed or closed"},
    {exit_differs, "--check: the image differs from the module's area"},
}};

std::optional<Format> format_named(std::string_view name) {
  if (name == "table") return Format::table;
  if (name == "json") return Format::json;
  if (name == "hex") return Format::hex;
  return std::nullopt;
}

// text's lines, each after indent but the first.
std::string indented(std::string_view text, std::string_view indent) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

std::string value_error(std::string_view name, std::string_view value) {
  if (value.empty()) return "option '--" + std::string(name) + "' needs a non-empty value";
  if (name == "format" && !format_named(value)) return "unknown format '" + std::string(value) + "' (table, json or hex)";
  if (name == "module-dir" && value.find('\\') != std::string_view::npos)
    return "--module-dir '" + std::string(value) +
           "': a folder name with '\\' cannot be used (the runtime reads it as '/')";
  return {};
}

}  // namespace

std::span<const OptionDoc> option_docs() { return options_table; }
std::span<const ExitCodeDoc> exit_code_docs() { return exit_codes_table; }
std::string_view help_synopsis() { return synopsis; }
std::string_view help_description() { return description; }

std::optional<Options> parse_options(int argc, char **argv, std::string &error) {
  std::array<option, options_table.size() + 1> long_options{};
  std::string short_options = ":";  // ':' for a missing value, not '?'
  for (size_t i = 0; i < options_table.size(); ++i) {
    const OptionDoc &doc = options_table[i];
    long_options[i] = {doc.long_name, doc.value ? required_argument : no_argument, nullptr,
                       static_cast<int>(i + 1) << 8};
    if (doc.short_name != 0) short_options += doc.short_name;
  }

  Options options;
  opterr = 0;
  optind = 1;
  int got;
  while ((got = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1) {
    if (got == '?' || got == ':') {
      // A long option as written; a short one alone, not its cluster.
      const std::string_view arg = argv[optind - 1];
      const std::string shown =
          arg.starts_with("--") ? std::string(arg) : std::string{'-', char(optopt)};
      error = got == '?' ? "unknown option '" + shown + "'" : "option '" + shown + "' needs a value";
      return std::nullopt;
    }
    if (got == 'h') {
      options.help = true;
      continue;
    }
    const std::string_view name = options_table[(got >> 8) - 1].long_name;
    if (name == "help") {
      options.help = true;
      continue;
    }
    if (name == "check") {
      options.check = true;
      continue;
    }
    const std::string_view value = optarg;
    if (error = value_error(name, value); !error.empty()) return std::nullopt;
    if (name == "format")
      options.format = *format_named(value);
    else if (name == "image")
      options.image = std::string(value);
    else if (name == "dump")
      options.dump = std::string(value);
    else
      options.module_dir = std::string(value);
  }
  if (optind < argc) {
    error = "unexpected argument '" + std::string(argv[optind]) + "'";
    return std::nullopt;
  }
  if (options.check && !options.image) {
    error = "--check needs --image: the image to compare with the module's area";
    return std::nullopt;
  }
  if (options.check && options.dump) {
    error = "--check and --dump exclude each other: a check writes no image";
    return std::nullopt;
  }
  if (options.image && options.module_dir && !options.check) {
    error = "--image and --module-dir exclude each other: an image needs no module";
    return std::nullopt;
  }
  return options;
}

std::string usage(const std::vector<std::string> &default_module_folders) {
  constexpr std::string_view indent = "                    ";
  std::string out = std::string(synopsis) + "\n" + description + "\nOptions:\n";
  for (const OptionDoc &doc : options_table) {
    std::string head = doc.short_name != 0 ? std::string("  -") + doc.short_name + ", " : "  ";
    head += std::string("--") + doc.long_name + (doc.value ? std::string(" ") + doc.value : "");
    head.resize(std::max(head.size() + 1, indent.size()), ' ');
    out += head + indented(doc.text, indent) + "\n";
    if (std::string_view(doc.long_name) == module_dir_option) {
      for (const std::string &folder : default_module_folders)
        out += std::string(indent) + "  " + printable(folder) + "\n";
      out += std::string(indent) + "The first folder that holds it is used.\n";
    }
  }
  out += "\nExit codes:\n";
  for (const ExitCodeDoc &doc : exit_codes_table)
    out += "  " + std::to_string(doc.code) + "  " + indented(doc.text, "     ") + "\n";
  return out;
}

}  // namespace zorivel::inspect
