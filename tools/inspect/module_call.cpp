#include "tools/inspect/module_call.h"

#include <dlfcn.h>
#include <libcob.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/inspect/module_search.h"
#include "tools/inspect/options.h"

namespace zorivel::inspect {

std::string RuntimeVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

RuntimeVersion runtime_version() {
  RuntimeVersion version;
  // With a major of 0 it compares nothing and only reports the version.
  set_libcob_version(&version.major, &version.minor, &version.patch);
  return version;
}

namespace {

// Standard output of the process, sent to a scratch file while it is held,
// so that the module's line can be shown where the report puts it (and JSON
// output stays one object). Any step that fails sets error.
class HeldOutput {
 public:
  explicit HeldOutput(std::string &error) : error_(error) {
    if (std::fflush(stdout) != 0) {
      fail("cannot flush standard output before the call");
      return;
    }
    scratch_ = std::tmpfile();
    if (scratch_ != nullptr) saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0 || dup2(fileno(scratch_), STDOUT_FILENO) < 0)
      fail("cannot set standard output aside during the call");
  }
  HeldOutput(const HeldOutput &) = delete;
  HeldOutput &operator=(const HeldOutput &) = delete;
  ~HeldOutput() {
    restore();
    if (scratch_ != nullptr) std::fclose(scratch_);
  }

  bool held() const { return error_.empty(); }

  // Restores standard output and gives what was written to it meanwhile.
  std::string release() {
    const bool flushed = std::fflush(stdout) == 0;
    const int cause = errno;
    restore();
    if (!flushed) {
      errno = cause;
      fail("cannot write the module's output aside");
      return {};
    }
    // held() implies a scratch file; rewind() would hide a failed seek.
    if (scratch_ == nullptr || std::fseek(scratch_, 0, SEEK_SET) != 0) {
      fail("cannot read the module's output back");
      return {};
    }
    std::string text;
    char buffer[256];
    size_t n;
    do {
      n = std::fread(buffer, 1, sizeof buffer, scratch_);
      text.append(buffer, n);
    } while (n == sizeof buffer);
    if (std::ferror(scratch_) != 0) fail("cannot read the module's output back");
    return text;
  }

 private:
  void fail(const char *what) {
    if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
  }
  void restore() {
    if (saved_ < 0) return;
    if (dup2(saved_, STDOUT_FILENO) < 0) fail("cannot restore standard output after the call");
    close(saved_);
    saved_ = -1;
  }

  std::string &error_;
  std::FILE *scratch_ = nullptr;
  int saved_ = -1;
};

std::string joined(const std::vector<std::string> &folders) {
  std::string out;
  for (const std::string &folder : folders) out += (out.empty() ? "" : ", ") + folder;
  return out;
}

// The first folder's ZORIVEL resolved by the runtime, or nothing with
// failure set. A file there that cannot be loaded ends the search, as it
// ends a CALL's.
void *resolve(const std::vector<std::string> &folders, std::string &path, CallFailure &failure) {
  std::string runtime_says;
  for (const std::string &folder : folders) {
    // A name with a folder is looked for there alone: no ':' splits it.
    const std::string name = folder + "/ZORIVEL";
    const std::string file = folder + "/" + module_file;
    if (void *entry = cob_resolve_cobol(name.c_str(), 0, 0)) {
      path = file;
      return entry;
    }
    runtime_says = cob_resolve_error();
    if (access(file.c_str(), R_OK) == 0) {
      // The loader's reason, which the runtime gives only in its warning.
      void *handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
      const char *why = handle == nullptr ? dlerror() : nullptr;
      if (handle != nullptr) dlclose(handle);
      std::string message = "cannot load '" + file + "': ";
      if (why != nullptr) message.append(why).append("; ");
      message.append("libcob: ").append(runtime_says);
      failure = {exit_module_not_found, message};
      return nullptr;
    }
  }
  failure = {exit_module_not_found, std::string(module_file) + " not found; searched: " +
                                        joined(folders) + " (libcob: " + runtime_says + ")"};
  return nullptr;
}

}  // namespace

std::optional<CallOutcome> call_module(const std::vector<std::string> &folders, int argc,
                                       char **argv, Area &area, CallFailure &failure) {
  // The runtime's warnings show names raw; its errors are read from it.
  setenv("COB_DISABLE_WARNINGS", "1", 1);
  cob_init(argc, argv);

  CallOutcome outcome;
  void *resolved = resolve(folders, outcome.module_path, failure);
  if (resolved == nullptr) {
    cob_tidy();
    return std::nullopt;
  }

  using EntryPoint = int (*)(unsigned char *);
  const auto entry = reinterpret_cast<EntryPoint>(resolved);
  // A value the module must overwrite, so an unwritten result word shows.
  outcome.result_bytes = {0xDE, 0xAD, 0xBE, 0xEF};
  std::string held_error;
  {
    HeldOutput held(held_error);
    if (held.held()) {
      outcome.return_value = entry(outcome.result_bytes.data());
      outcome.output = held.release();
    }
  }
  if (!held_error.empty()) {
    failure = {exit_output, held_error};
    cob_tidy();
    return std::nullopt;
  }

  const void *shared = cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE);
  std::memcpy(area.data(), shared, area.size());

  Dl_info info{};
  if (dladdr(resolved, &info) != 0 && info.dli_fname != nullptr) outcome.module_path = info.dli_fname;
  outcome.runtime_version = runtime_version().text();
  cob_tidy();
  return outcome;
}

}  // namespace zorivel::inspect
