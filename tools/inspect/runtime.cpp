#include "tools/inspect/inspect.h"

#include <libcob.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace zorivel::inspect {
namespace {

const std::string module_file = std::string(sys::module_name).append(sys::module_suffix);
constexpr char folder_separator = sys::windows ? ';' : ':';  // in COB_LIBRARY_PATH
constexpr size_t module_output_max = 64 * 1024;  // what the module may write during the call

// The runtime's standard error, set aside while it runs, is shown also
// when the runtime or the module ends the process (a configuration error
// at the start, a module that calls exit): from at_exit, which then gives
// the exit code of the stage it ended in.
struct {
  int errors = -1;          // standard error as it was, while it is set aside
  int exit_code = exit_ok;  // exit_ok: the runtime is not running
} running;

void show_runtime_errors() {
  if (running.errors < 0) return;
  const std::string text = sys::take_back(sys::standard_error, running.errors, module_output_max).value_or("");
  running.errors = -1;
  std::fputs(printable_lines(std::string_view(text).substr(0, module_output_max)).c_str(), stderr);
  if (text.size() > module_output_max) std::fputs("zorivel-inspect: the runtime's messages are cut short\n", stderr);
}

void at_exit() {
  if (running.exit_code == exit_ok) return;
  show_runtime_errors();
  std::fputs(running.exit_code == exit_runtime_settings
                 ? "zorivel-inspect: the libcob runtime did not start: its settings have an error\n"
                 : "zorivel-inspect: the module or the libcob runtime ended the process during the call\n",
             stderr);
  std::fflush(stderr);
  std::_Exit(running.exit_code);
}

// Calls the first folder's ZORIVEL, resolved by the runtime, and copies
// the area into area. A file there that is not a regular file (a FIFO
// would hang the loader), or that cannot be loaded, ends the search, as it
// ends a CALL's.
Failure call(const std::vector<std::string> &folders, Area &area, CallOutcome &outcome) {
  std::string searched;
  for (const std::string &folder : folders) {
    // A name with a folder is looked for there alone: no separator splits it.
    const std::string name = std::string(folder).append("/").append(sys::module_name);
    const std::string file = name + std::string(sys::module_suffix);
    std::error_code unknown;
    const std::filesystem::file_type type = std::filesystem::status(file, unknown).type();
    if (type == std::filesystem::file_type::not_found) {
      searched += (searched.empty() ? "" : ", ") + folder;
      continue;
    }
    const bool regular = type == std::filesystem::file_type::regular;
    void *entry = regular ? cob_resolve_cobol(name.c_str(), 0, 0) : nullptr;
    if (entry == nullptr) {
      // The loader's reason, which the runtime gives only in its warning.
      std::string why = !regular ? (unknown ? unknown.message() : "not a regular file") : sys::load_failure(file);
      if (regular) why.append(why.empty() ? "" : "; ").append("libcob: ").append(cob_resolve_error());
      return {exit_module_not_found, std::string("cannot load '").append(file).append("': ").append(why)};
    }
    // A value the module must overwrite, so an unwritten result word shows.
    outcome.result_bytes = {0xDE, 0xAD, 0xBE, 0xEF};
    outcome.return_value = reinterpret_cast<int (*)(unsigned char *)>(entry)(outcome.result_bytes.data());
    std::memcpy(area.data(), cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE), area.size());
    const std::string loaded = sys::file_of(entry);
    outcome.module_path = loaded.empty() ? file : loaded;
    return {};
  }
  return {exit_module_not_found, module_file + " not found; searched: " + searched};
}

// The version of the libcob the process runs with (not the one it was
// built against), into text; one outside cmake/gnucobol-range.txt's range
// is a failure.
Failure runtime_version(std::string &text) {
  int major = 0, minor = 0, patch = 0;
  // With a major of 0 it compares nothing and only reports the version.
  set_libcob_version(&major, &minor, &patch);
  text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  const int release = major * 10000 + minor * 100 + patch;
  if (release >= ZORIVEL_COB_MIN_RELEASE && release < ZORIVEL_COB_BELOW_RELEASE) return {};
  return {exit_runtime_unsupported, "the libcob runtime in use is " + text +
                                        (release < ZORIVEL_COB_MIN_RELEASE
                                             ? ", older than " ZORIVEL_COB_MIN ", which ZORIVEL needs"
                                             : ", of the " ZORIVEL_COB_BELOW " line or later, which ZORIVEL does "
                                               "not support (it needs " ZORIVEL_COB_MIN " up to " ZORIVEL_COB_BELOW ")")};
}

// The folders of COB_LIBRARY_PATH, in order, else default_folder; one the
// runtime cannot use, or none at all, is a failure.
Failure library_folders(const std::string &default_folder, std::vector<std::string> &folders) {
  const char *setting = std::getenv("COB_LIBRARY_PATH");
  std::istringstream list(setting != nullptr ? setting : "");
  for (std::string folder; std::getline(list, folder, folder_separator);) {
    if (folder.empty()) continue;
    if (const std::string problem = folder_problem(folder); !problem.empty())
      return {exit_runtime_settings,
              std::string("COB_LIBRARY_PATH folder '").append(folder).append("': ").append(problem)};
    folders.push_back(folder);
  }
  if (folders.empty() && !default_folder.empty()) folders.push_back(default_folder);
  if (!folders.empty()) return {};
  return {exit_module_not_found, "the folder of this program cannot be told, so there is no default folder "
                                 "for " + module_file + ": name one with --module-dir"};
}

}  // namespace

Failure call_module(const std::optional<std::string> &module_dir, const std::string &default_folder, int argc,
                    char **argv, Area &area, CallOutcome &outcome) {
  // The runtime would load those modules as it starts, and a ZORIVEL among
  // them would be the one called and checked against.
  if (const char *preload = std::getenv("COB_PRE_LOAD"); preload != nullptr && *preload != 0)
    return {exit_runtime_settings, "COB_PRE_LOAD is set: the runtime would load its modules first and could "
                                   "call another ZORIVEL; run with it unset"};
  std::vector<std::string> folders;
  if (module_dir)
    folders.push_back(*module_dir);
  else if (Failure failed = library_folders(default_folder, folders); failed)
    return failed;
  if (Failure failed = runtime_version(outcome.runtime_version); failed) return failed;
  // Its warnings would only repeat, less exactly, what the inspector says.
  sys::set_environment("COB_DISABLE_WARNINGS", "1");
  // Every resolve names its folder, so the runtime needs no search path of
  // its own; and COB_LIBRARY_PATH, which it would copy and expand (${NAME}
  // too) into an 8 KiB buffer on its stack, cannot overrun that buffer.
  sys::set_environment("COB_LIBRARY_PATH", nullptr);
  // One descriptor more is kept for the loader until the resolve: too few
  // descriptors end the run here, not as a module that cannot be loaded;
  // and no stream is set aside that at_exit could not give back.
  const int spare = sys::duplicate(sys::standard_output);
  const bool errors_open = sys::descriptor_open(sys::standard_error);
  const int output =
      spare < 0 || std::atexit(at_exit) != 0 ? -1 : sys::set_aside(sys::standard_output, module_output_max);
  const int errors = output < 0 || !errors_open ? -1 : sys::set_aside(sys::standard_error, module_output_max);
  if (output < 0 || (errors_open && errors < 0)) {
    Failure failed{exit_output,
                   std::string("cannot set standard output and error aside during the call: ") + std::strerror(errno)};
    if (output >= 0) sys::take_back(sys::standard_output, output, 0);
    if (spare >= 0) sys::release(spare);
    return failed;
  }
  running = {errors, exit_runtime_settings};
  cob_init(argc, argv);
  running.exit_code = exit_call_failed;
  sys::release(spare);
  Failure failed = call(folders, area, outcome);
  // A flush that fails because the module wrote too much is that fault.
  const bool flushed = std::fflush(stdout) == 0;
  const std::optional<std::string> kept = sys::take_back(sys::standard_output, output, module_output_max);
  if (kept && kept->size() > module_output_max)
    failed = {exit_call_failed, "the module wrote more than " + std::to_string(module_output_max) +
                                    " bytes to standard output during the call"};
  else if (!kept || !flushed)
    failed = {exit_output, std::string("cannot keep the module's output: ") + std::strerror(errno)};
  else
    outcome.output = *kept;
  cob_tidy();
  running.exit_code = exit_ok;
  show_runtime_errors();
  return failed;
}

}  // namespace zorivel::inspect
