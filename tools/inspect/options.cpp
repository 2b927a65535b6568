#include "tools/inspect/options.h"

#include <string_view>

namespace zorivel::inspect {

namespace {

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

std::string usage(const std::vector<std::string> &default_module_folders) {
  std::string defaults;
  for (const std::string &folder : default_module_folders) defaults += "                      " + folder + "\n";
  return "Usage: zorivel-inspect [--format table|json|hex] [--module-dir DIR] [--dump FILE]\n"
         "       zorivel-inspect --image FILE [--format table|json|hex] [--dump FILE]\n"
         "\n"
         "Calls the ZORIVEL module through the GnuCOBOL runtime, as a dynamic COBOL\n"
         "CALL does, then reads the COMMONMEMORY area (577 bytes) as the other\n"
         "programs of the application do and shows it decoded: the call's return\n"
         "value and result word, the counts, the tariff plans, the call detail\n"
         "records and the trailer. In the table and hex formats the module's own\n"
         "summary line comes first, as in a batch job's output.\n"
         "\n"
         "Options:\n"
         "  --format FORMAT   table (default): sections with aligned columns;\n"
         "                    json: one JSON object (source, module, runtime,\n"
         "                    return_value, result_word, result_bytes and the\n"
         "                    module's summary_line when a call was made; counts,\n"
         "                    tariff_plans, call_detail_records and trailer keyed\n"
         "                    by field name), nothing else on standard output;\n"
         "                    hex: one line per field, all 577 bytes in byte order:\n"
         "                    offset (decimal), field name with entry number, bytes\n"
         "                    in hex, decoded value.\n"
         "  --image FILE      decode a 577-byte area image read from FILE instead of\n"
         "                    calling the module (no runtime is used).\n"
         "  --dump FILE       write the 577-byte area image to FILE (after the call,\n"
         "                    or the image read with --image).\n"
         "  --module-dir DIR  look for ZORIVEL.so in DIR. Without it the folders of\n"
         "                    COB_LIBRARY_PATH are searched in order; when that is\n"
         "                    not set, the folder the module is installed to and\n"
         "                    then the folder it was built in:\n" +
         defaults +
         "                    The runtime then loads ZORIVEL.so from the first\n"
         "                    folder that holds it (before the working folder).\n"
         "  -h, --help        show this text.\n"
         "\n"
         "Exit codes:\n"
         "  0  the area was shown\n"
         "  1  ZORIVEL.so was not found in the folders searched\n"
         "  2  usage error: unknown option, missing or bad value\n"
         "  3  the libcob runtime in use is older than 3.2\n"
         "  4  image file error: unreadable, not exactly 577 bytes, or the dump\n"
         "     could not be written\n";
}

}  // namespace zorivel::inspect
