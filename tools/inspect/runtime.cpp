#include "tools/inspect/inspect.h"

#include <libcob.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tools/inspect/system.h"

namespace zorivel::inspect {

namespace {

const std::string module_name = "ZORIVEL";
const std::string module_file = module_name + sys::module_suffix;

// cob_set_library_path copies COB_LIBRARY_PATH, its own module folder (a
// path, so at most PATH_MAX - 1 bytes) and 4 bytes more into one 8 KiB
// buffer on the stack (COB_MEDIUM_BUFF, libcob/call.c); more overruns it.
constexpr size_t library_path_max = 8192 - 4 - (PATH_MAX - 1);

// What the runtime writes to standard error while it runs is set aside and
// then shown escaped, line by line: also when the runtime ends the process
// itself (a configuration error at its start calls exit), from at_exit.
struct {
  sys::SetAside *aside = nullptr;
  bool starting = false;
} runtime_errors;

void show_runtime_errors() {
  if (runtime_errors.aside == nullptr) return;
  std::string text;
  runtime_errors.aside->restore(text);
  runtime_errors.aside = nullptr;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    std::fprintf(stderr, "%s\n", printable(std::string_view(text).substr(start, end - start)).c_str());
  }
}

void at_exit() {
  if (runtime_errors.aside == nullptr) return;
  const bool starting = runtime_errors.starting;
  show_runtime_errors();
  std::fputs(starting ? "zorivel-inspect: the libcob runtime did not start: its settings have an error\n"
                      : "zorivel-inspect: the libcob runtime ended the run\n",
             stderr);
  std::fflush(stderr);
  if (starting) std::_Exit(exit_runtime_settings);
}

// The first folder's ZORIVEL resolved by the runtime, or nothing with
// failure set. A file there that cannot be loaded ends the search, as it
// ends a CALL's.
void *resolve(const std::vector<std::string> &folders, std::string &path, Failure &failure) {
  std::string runtime_says, searched;
  for (const std::string &folder : folders) {
    // A name with a folder is looked for there alone: no ':' splits it.
    const std::string name = std::string(folder).append("/").append(module_name);
    const std::string file = name + sys::module_suffix;
    if (void *entry = cob_resolve_cobol(name.c_str(), 0, 0)) {
      path = file;
      return entry;
    }
    runtime_says = cob_resolve_error();
    if (sys::readable(file)) {
      // The loader's reason, which the runtime gives only in its warning.
      const std::string why = sys::load_failure(file);
      failure = {exit_module_not_found, std::string("cannot load '").append(file).append("': ").append(why)
                                            .append(why.empty() ? "" : "; ").append("libcob: ").append(runtime_says)};
      return nullptr;
    }
    searched += (searched.empty() ? "" : ", ") + folder;
  }
  failure = {exit_module_not_found, module_file + " not found; searched: " + searched + " (libcob: " + runtime_says + ")"};
  return nullptr;
}

// The version of the libcob the process runs with, not the one it was
// built against, or nothing with failure set when it is older than 3.2.
std::optional<std::string> runtime_version(Failure &failure) {
  int major = 0, minor = 0, patch = 0;
  // With a major of 0 it compares nothing and only reports the version.
  set_libcob_version(&major, &minor, &patch);
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (major > 3 || (major == 3 && minor >= 2)) return text;
  failure = {exit_runtime_too_old, "the libcob runtime in use is " + text + ", older than 3.2, which ZORIVEL needs"};
  return std::nullopt;
}

// The folders to search, in order; a COB_LIBRARY_PATH longer than the
// runtime handles, or with a folder it cannot use, gives nothing.
std::optional<std::vector<std::string>> module_folders(const std::optional<std::string> &module_dir,
                                                       const std::string &default_folder,
                                                       Failure &failure) {
  if (module_dir) return std::vector{*module_dir};
  const char *setting = std::getenv("COB_LIBRARY_PATH");
  std::string_view rest = setting != nullptr ? setting : "";
  if (rest.size() > library_path_max) {
    failure = {exit_runtime_settings, "COB_LIBRARY_PATH is " + std::to_string(rest.size()) +
                                          " bytes long; the runtime handles " +
                                          std::to_string(library_path_max) + " at most"};
    return std::nullopt;
  }
  std::vector<std::string> folders;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(sys::folder_separator), rest.size());
    const std::string folder(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (folder.empty()) continue;
    if (const std::string problem = folder_problem(folder); !problem.empty()) {
      failure = {exit_runtime_settings,
                 std::string("COB_LIBRARY_PATH folder '").append(folder).append("': ").append(problem)};
      return std::nullopt;
    }
    folders.push_back(folder);
  }
  if (folders.empty()) folders.push_back(default_folder);
  return folders;
}

}  // namespace

std::optional<CallOutcome> call_module(const std::optional<std::string> &module_dir,
                                       const std::string &default_folder, int argc, char **argv,
                                       Area &area, Failure &failure) {
  CallOutcome outcome;
  const auto folders = module_folders(module_dir, default_folder, failure);
  if (!folders) return std::nullopt;
  const auto version = runtime_version(failure);
  if (!version) return std::nullopt;
  outcome.runtime_version = *version;
  // Its warnings would only repeat, less exactly, what the inspector says.
  sys::set_environment("COB_DISABLE_WARNINGS", "1");
  // Every resolve names its folder, so the runtime needs no search path of
  // its own, and COB_LIBRARY_PATH, which it expands (${NAME} too) into that
  // fixed buffer, cannot overrun it.
  sys::set_environment("COB_LIBRARY_PATH", nullptr);
  static const bool registered = std::atexit(at_exit) == 0;
  if (std::fflush(stdout) != 0) {
    failure = {exit_output, std::string("cannot flush standard output before the call: ") + std::strerror(errno)};
    return std::nullopt;
  }
  // Standard output is set aside, so that the module's line is shown where
  // the format puts it; standard error, so that the runtime's messages are
  // shown escaped. One descriptor more is kept for the loader until the
  // resolve: too few descriptors end the run here, not as a module that
  // cannot be loaded.
  std::optional<sys::Spare> spare;
  std::optional<sys::SetAside> held, aside;
  const bool set = spare.emplace().ok() && held.emplace(sys::standard_output).ok() &&
                   (!registered || !sys::descriptor_open(sys::standard_error) || aside.emplace(sys::standard_error).ok());
  if (!set) {
    failure = {exit_output, std::string("cannot set standard output and error aside during the call: ") + std::strerror(errno)};
    return std::nullopt;
  }
  runtime_errors = {aside ? &*aside : nullptr, true};
  cob_init(argc, argv);
  runtime_errors.starting = false;
  spare.reset();
  void *resolved = resolve(*folders, outcome.module_path, failure);
  if (resolved != nullptr) {
    // A value the module must overwrite, so an unwritten result word shows.
    outcome.result_bytes = {0xDE, 0xAD, 0xBE, 0xEF};
    outcome.return_value = reinterpret_cast<int (*)(unsigned char *)>(resolved)(outcome.result_bytes.data());
    std::memcpy(area.data(), cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE), area.size());
    if (const std::string file = sys::file_of(resolved); !file.empty()) outcome.module_path = file;
  }
  const bool flushed = std::fflush(stdout) == 0;
  const bool kept = held->restore(outcome.output) && flushed;
  if (!kept) failure = {exit_output, std::string("cannot keep the module's output: ") + std::strerror(errno)};
  cob_tidy();
  show_runtime_errors();
  if (resolved == nullptr || !kept) return std::nullopt;
  return outcome;
}

}  // namespace zorivel::inspect
