// zorivel-inspect: calls ZORIVEL through the runtime, or reads an area
// image, and shows COMMONMEMORY decoded; with --check, compares the two.
// Where it cannot tell its own folder it has no default module folder
// (tools/CMakeLists.txt): one relative to the working folder would load
// whatever module lies there.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/inspect/inspect.h"

using namespace zorivel::inspect;

namespace {

std::string default_module_folder() {
  const std::string self = sys::program_folder();
  if (self.empty()) return {};
  std::string folder = (std::filesystem::path(self) / ZORIVEL_INSPECT_MODULE_DIR).lexically_normal().string();
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Every message goes through the escaper: it may carry names from outside.
// A usage error points to --help, as the convention is.
int fail(const Failure &failure) {
  std::fprintf(stderr, "zorivel-inspect: %s\n", printable(failure.message, true).c_str());
  if (failure.code == exit_usage) std::fputs("Try 'zorivel-inspect --help' for more information.\n", stderr);
  return failure.code;
}

// Writes text to standard output, flushes and closes it: code, or exit 5
// when any of them fails.
int shown(const std::string &text, int code) {
  errno = 0;
  const bool flushed = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  const int saved = errno;
  if (std::fclose(stdout) == 0 && flushed) return code;
  const int cause = flushed ? errno : saved;
  return fail({exit_output, std::string("cannot write standard output: ") +
                                (cause != 0 ? std::strerror(cause) : "write failed")});
}

}  // namespace

int main(int argc, char **argv) {
  sys::prepare_streams();
  Options options;
  if (const Failure failed = parse_options(argc, argv, options)) return fail(failed);
  // A closed standard output would be taken over by the next file opened.
  if (!sys::descriptor_open(sys::standard_output)) return fail({exit_output, "standard output is closed"});
  if (options.help) return shown(usage(default_module_folder()), exit_ok);

  Area image{}, called{};
  Report report;
  if (options.image) {
    if (const Failure failed = sys::read_image(*options.image, image)) return fail(failed);
    report.image_path = *options.image;
  }
  if (!options.image || options.check) {
    const Failure failed =
        call_module(options.module_dir, default_module_folder(), argc, argv, called, report.call.emplace());
    if (failed) return fail(failed);
  }
  const Area &area = options.image ? image : called;
  report.area = decode(area);
  if (options.check) report.differences = differences(report.area, decode(called));

  if (options.dump)
    if (const Failure failed = sys::write_image(*options.dump, area)) return fail(failed);
  const bool differ = report.differences && !report.differences->empty();
  return shown(options.format->render(report), differ ? exit_differs : exit_ok);
}
