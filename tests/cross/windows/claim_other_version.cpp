// Linked into a copy of the module whose constructor's call of
// cob_check_version is renamed to this function (by a macro on the copy's
// command line): the copy then claims version 9.9, and the runtime must
// refuse it when it loads the DLL. If the constructor did not run at load,
// the copy would be called like the real module.
#undef cob_check_version
#include <libcob.h>

// The call site was compiled against libcob.h's declaration, a DLL import:
// it calls through __imp_<name>, which this pointer is.
extern "C" {
static void claim_other_version(const char *prog, const char *, const int patch_level) {
  cob_check_version(prog, "9.9", patch_level);
}
void (*__imp_zorivel_claim_other_version)(const char *, const char *, int) = claim_other_version;
}
