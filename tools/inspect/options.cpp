#include "tools/inspect/options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zorivel::inspect {

namespace {

constexpr const char *synopsis =
    "Usage: zorivel-inspect [--format table|json|hex] [--module-dir DIR] [--dump FILE]\n"
    "       zorivel-inspect --image FILE [--format table|json|hex] [--dump FILE]\n";

constexpr const char *description =
    "Calls the ZORIVEL module through the GnuCOBOL runtime, as a dynamic COBOL\n"
    "CALL does, then reads the COMMONMEMORY area (577 bytes) as the other\n"
    "programs of the application do and shows it decoded: the call's return\n"
    "value and result word, the counts, the tariff plans, the call detail\n"
    "records and the trailer. In the table and hex formats the module's own\n"
    "summary line comes first, as in a batch job's output.\n";

// The module-dir entry is followed in --help by the default folders, then
// by this line.
constexpr const char *module_dir_option = "module-dir";
constexpr const char *module_dir_after =
    "The runtime then loads ZORIVEL.so from the first\n"
    "                    folder that holds it (before the working folder).";

constexpr std::array<OptionDoc, 5> options_table{{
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
    {"dump", 0, "FILE",
     "write the 577-byte area image to FILE (after the call,\n"
     "or the image read with --image)."},
    {module_dir_option, 0, "DIR",
     "look for ZORIVEL.so in DIR. Without it the folders of\n"
     "COB_LIBRARY_PATH are searched in order; when that is\n"
     "not set, the folder the module is installed to and\n"
     "then the folder it was built in:"},
    {"help", 'h', nullptr, "show this text."},
}};

constexpr std::array<ExitCodeDoc, 5> exit_codes_table{{
    {exit_ok, "the area was shown"},
    {exit_module_not_found, "ZORIVEL.so was not found in the folders searched"},
    {exit_usage, "usage error: unknown option, missing or bad value"},
    {exit_runtime_too_old, "the libcob runtime in use is older than 3.2"},
    {exit_image_file, "image file error: unreadable, not exactly 577 bytes, or the dump\ncould not be written"},
}};

// text's lines, each after indent but the first.
std::string indented(std::string_view text, std::string_view indent) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

std::optional<Format> format_named(std::string_view name) {
  if (name == "table") return Format::table;
  if (name == "json") return Format::json;
  if (name == "hex") return Format::hex;
  return std::nullopt;
}

}  // namespace

std::optional<Options> parse_options(int argc, char **argv, std::string &error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // --name VALUE or --name=VALUE
    std::string_view name = arg;
    std::optional<std::string> value;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = std::string(arg.substr(eq + 1));
    }
    if (name != "--format" && name != "--image" && name != "--dump" && name != "--module-dir") {
      error = arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                   : "unexpected argument '" + std::string(arg) + "'";
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        error = "option '" + std::string(name) + "' needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (value->empty()) {
      error = "option '" + std::string(name) + "' needs a non-empty value";
      return std::nullopt;
    }
    if (name == "--format") {
      const std::optional<Format> format = format_named(*value);
      if (!format) {
        error = "unknown format '" + *value + "' (table, json or hex)";
        return std::nullopt;
      }
      options.format = *format;
    } else if (name == "--image") {
      options.image = *value;
    } else if (name == "--dump") {
      options.dump = *value;
    } else {
      options.module_dir = *value;
    }
  }
  if (options.image && options.module_dir) {
    error = "--image and --module-dir exclude each other: an image needs no module";
    return std::nullopt;
  }
  return options;
}

std::span<const OptionDoc> option_docs() { return options_table; }
std::span<const ExitCodeDoc> exit_code_docs() { return exit_codes_table; }
std::string_view help_synopsis() { return synopsis; }
std::string_view help_description() { return description; }

std::string usage(const std::vector<std::string> &default_module_folders) {
  constexpr std::string_view indent = "                    ";
  std::string out = std::string(synopsis) + "\n" + description + "\nOptions:\n";
  for (const OptionDoc &doc : options_table) {
    std::string head = doc.short_name != 0 ? std::string("  -") + doc.short_name + ", " : "  ";
    head += std::string("--") + doc.long_name + (doc.value ? std::string(" ") + doc.value : "");
    head.resize(std::max(head.size() + 1, indent.size()), ' ');
    out += head + indented(doc.text, indent) + "\n";
    if (std::string_view(doc.long_name) == module_dir_option) {
      for (const std::string &folder : default_module_folders) out += std::string(indent) + "  " + folder + "\n";
      out += std::string(indent) + module_dir_after + "\n";
    }
  }
  out += "\nExit codes:\n";
  for (const ExitCodeDoc &doc : exit_codes_table)
    out += "  " + std::to_string(doc.code) + "  " + indented(doc.text, "     ") + "\n";
  return out;
}

}  // namespace zorivel::inspect
