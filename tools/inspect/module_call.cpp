#include "tools/inspect/module_call.h"

#include <dlfcn.h>
#include <libcob.h>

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
  outcome.return_value = entry(outcome.result_bytes.data());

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
