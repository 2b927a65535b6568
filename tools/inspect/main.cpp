// zorivel-inspect: calls ZORIVEL through the runtime, or reads an area
// image, and shows COMMONMEMORY decoded; with --check, compares the two.
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/inspect/formats.h"
#include "tools/inspect/image_file.h"
#include "tools/inspect/module_call.h"
#include "tools/inspect/module_search.h"
#include "tools/inspect/options.h"
#include "tools/inspect/output.h"

using namespace zorivel::inspect;

namespace {

// Every message goes through the escaper: it may carry names from outside.
int fail(int code, const std::string &message) {
  std::fprintf(stderr, "zorivel-inspect: %s\n", printable(message).c_str());
  return code;
}

int shown(const std::string &text, int code) {
  std::string error;
  return finish_output(text, error) ? code : fail(exit_output, error);
}

std::string rendered(const Report &report, Format format) {
  const std::string text = format == Format::json  ? format_json(report)
                           : format == Format::hex ? format_hex(report)
                                                   : format_table(report);
  // The module's own line first, as it appears in a batch job's output; in
  // JSON it is the summary_line member, so the output is one object.
  return report.call && format != Format::json ? report.call->output + text : text;
}

}  // namespace

int main(int argc, char **argv) {
  // Past a file-size limit a write then fails with EFBIG and is reported,
  // instead of the signal ending the run halfway through a dump.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  const std::optional<Options> options = parse_options(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "zorivel-inspect: %s\n\n%s", printable(error).c_str(),
                 usage(default_module_folders()).c_str());
    return exit_usage;
  }
  // A closed standard output would be taken over by the next file opened.
  if (!standard_output_open()) return fail(exit_output, "standard output is closed");
  if (options->help) return shown(usage(default_module_folders()), exit_ok);

  Area image{}, called{};
  Report report;
  if (options->image) {
    if (!read_image(*options->image, image, error)) return fail(exit_image_file, error);
    report.image_path = *options->image;
  }
  if (!options->image || options->check) {
    const RuntimeVersion version = runtime_version();
    if (!version.at_least_3_2())
      return fail(exit_runtime_too_old, "the libcob runtime in use is " + version.text() +
                                            ", older than 3.2, which ZORIVEL needs");
    CallFailure failure;
    report.call = call_module(module_folders(options->module_dir, default_module_folders()), argc,
                              argv, called, failure);
    if (!report.call) return fail(failure.code, failure.message);
  }
  const Area &area = options->image ? image : called;
  report.area = decode(area);
  const AreaView module_view = decode(called);
  if (options->check) report.differences = differences(report.area, module_view);

  if (options->dump && !write_image(*options->dump, area, error)) return fail(exit_image_file, error);
  const bool differ = report.differences && !report.differences->empty();
  return shown(rendered(report, options->format), differ ? exit_differs : exit_ok);
}
