#include "tools/inspect/module_call.h"

#include <dlfcn.h>
#include <libcob.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/inspect/module_search.h"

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
// output stays one object). Without a scratch file it passes through.
class HeldOutput {
 public:
  HeldOutput() : scratch_(std::tmpfile()) {
    std::fflush(stdout);
    if (scratch_ != nullptr) saved_ = dup(STDOUT_FILENO);
    if (saved_ >= 0) dup2(fileno(scratch_), STDOUT_FILENO);
  }
  HeldOutput(const HeldOutput &) = delete;
  HeldOutput &operator=(const HeldOutput &) = delete;
  ~HeldOutput() {
    release();
    if (scratch_ != nullptr) std::fclose(scratch_);
  }

  // Restores standard output and gives what was written to it meanwhile.
  std::string release() {
    std::string text;
    if (saved_ < 0) return text;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::rewind(scratch_);
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, scratch_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE *scratch_;
  int saved_ = -1;
};

}  // namespace

CallOutcome call_module(const std::string &folder, int argc, char **argv, Area &area) {
  // The runtime reads its module path at initialisation and would look in
  // the working folder first; "." after the folder keeps that folder first.
  const std::string library_path = folder + ":.";
  setenv("COB_LIBRARY_PATH", library_path.c_str(), 1);
  cob_init(argc, argv);

  using EntryPoint = int (*)(unsigned char *);
  void *resolved = cob_resolve_cobol("ZORIVEL", 0, 1);
  const auto entry = reinterpret_cast<EntryPoint>(resolved);

  CallOutcome outcome;
  // A value the module must overwrite, so an unwritten result word shows.
  outcome.result_bytes = {0xDE, 0xAD, 0xBE, 0xEF};
  // One parameter, BY REFERENCE, as CALL "ZORIVEL" USING a 4-byte item.
  cob_get_global_ptr()->cob_call_params = 1;
  {
    HeldOutput held;
    outcome.return_value = entry(outcome.result_bytes.data());
    outcome.output = held.release();
  }

  const void *shared = cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE);
  std::memcpy(area.data(), shared, area.size());

  Dl_info info{};
  outcome.module_path = dladdr(resolved, &info) != 0 && info.dli_fname != nullptr
                            ? info.dli_fname
                            : folder + "/" + module_file;
  outcome.runtime_version = runtime_version().text();
  cob_tidy();
  return outcome;
}

}  // namespace zorivel::inspect
