// zorivel-inspect: calls ZORIVEL through the runtime, or reads an area
// image, and shows COMMONMEMORY decoded; with --check, compares the two.
//
// ZORIVEL_INSPECT_MODULE_DIR: the folder searched when nothing names one,
// relative to the program's own: the module's build folder for the program
// in the build tree, its installed folder for the installed one.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/inspect/inspect.h"
#include "tools/inspect/system.h"

using namespace zorivel::inspect;

namespace {

std::string default_module_folder() {
  const std::filesystem::path relative = ZORIVEL_INSPECT_MODULE_DIR;
  const std::string self = sys::program_folder();
  if (self.empty()) return relative.string();
  std::string folder = (std::filesystem::path(self) / relative).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Every message goes through the escaper: it may carry names from outside.
int fail(int code, const std::string &message) {
  std::fprintf(stderr, "zorivel-inspect: %s\n", printable(message).c_str());
  return code;
}

int shown(const std::string &text, int code) {
  std::string error;
  return sys::finish_output(text, error) ? code : fail(exit_output, error);
}

}  // namespace

int main(int argc, char **argv) {
  sys::ignore_write_signals();
  std::string error;
  const std::optional<Options> options = parse_options(argc, argv, error);
  if (!options) {
    fail(exit_usage, error);
    std::fprintf(stderr, "\n%s", usage(default_module_folder()).c_str());
    return exit_usage;
  }
  // A closed standard output would be taken over by the next file opened.
  if (!sys::descriptor_open(sys::standard_output)) return fail(exit_output, "standard output is closed");
  if (options->help) return shown(usage(default_module_folder()), exit_ok);

  Area image{}, called{};
  Report report;
  if (options->image) {
    if (!sys::read_image(*options->image, image, error)) return fail(exit_image_file, error);
    report.image_path = *options->image;
  }
  if (!options->image || options->check) {
    Failure failure;
    const auto folders = module_folders(options->module_dir, default_module_folder(), failure);
    if (!folders || !runtime_version(failure)) return fail(failure.code, failure.message);
    report.call = call_module(*folders, argc, argv, called, failure);
    if (!report.call) return fail(failure.code, failure.message);
  }
  const Area &area = options->image ? image : called;
  report.area = decode(area);
  const AreaView module_view = decode(called);
  if (options->check) report.differences = differences(report.area, module_view);

  if (options->dump && !sys::write_image(*options->dump, area, error)) return fail(exit_image_file, error);
  const bool differ = report.differences && !report.differences->empty();
  return shown(options->format->render(report), differ ? exit_differs : exit_ok);
}
