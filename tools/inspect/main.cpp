// zorivel-inspect: calls ZORIVEL through the runtime, or reads an area
// image, and shows COMMONMEMORY decoded.
#include <cstdio>
#include <string>

#include "tools/inspect/formats.h"
#include "tools/inspect/image_file.h"
#include "tools/inspect/module_call.h"
#include "tools/inspect/module_search.h"
#include "tools/inspect/options.h"

using namespace zorivel::inspect;

namespace {

int fail(int code, const std::string &message) {
  std::fprintf(stderr, "zorivel-inspect: %s\n", message.c_str());
  return code;
}

std::string joined(const std::vector<std::string> &folders) {
  std::string out;
  for (const std::string &folder : folders) out += (out.empty() ? "" : ", ") + folder;
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::string error;
  const std::optional<Options> options = parse_options(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "zorivel-inspect: %s\n\n%s", error.c_str(),
                 usage(default_module_folders()).c_str());
    return exit_usage;
  }
  if (options->help) {
    std::fputs(usage(default_module_folders()).c_str(), stdout);
    return exit_ok;
  }

  Area area{};
  Report report;
  if (options->image) {
    if (!read_image(*options->image, area, error)) return fail(exit_image_file, error);
    report.image_path = *options->image;
  } else {
    const std::vector<std::string> folders =
        module_folders(options->module_dir, default_module_folders());
    const std::optional<std::string> folder = find_module(folders);
    if (!folder)
      return fail(exit_module_not_found,
                  std::string(module_file) + " not found; searched: " + joined(folders));
    const RuntimeVersion version = runtime_version();
    if (!version.at_least_3_2())
      return fail(exit_runtime_too_old, "the libcob runtime in use is " + version.text() +
                                            ", older than 3.2, which ZORIVEL needs");
    report.call = call_module(*folder, argc, argv, area);
  }
  report.area = decode(area);

  if (options->dump && !write_image(*options->dump, area, error)) return fail(exit_image_file, error);
  const std::string text = options->format == Format::json  ? format_json(report)
                           : options->format == Format::hex ? format_hex(report)
                                                            : format_table(report);
  // The module's own line first, as it appears in a batch job's output; in
  // JSON it is the summary_line member, so the output is one object.
  if (report.call && options->format != Format::json) std::fputs(report.call->output.c_str(), stdout);
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? exit_ok : fail(exit_image_file, "cannot write the output");
}
