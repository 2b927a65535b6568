// Linked into a copy of the module whose constructor's call of
// cob_check_version is renamed to this function (by a macro on the copy's
// command line): the copy then claims version 9.9, and the runtime must
// refuse it when it loads the DLL. If the constructor did not run at load,
// the copy would be called like the real module.
#undef cob_check_version
#include <libcob.h>

// The call site was compiled against libcob.h's declaration, a DLL import:
// it calls through the pointer __imp_<symbol>, which this one is. The
// symbol is the C name with the target's label prefix: "_" on i386, none
// on x86_64.
#define ZORIVEL_STRING(x) ZORIVEL_STRING_(x)
#define ZORIVEL_STRING_(x) #x
extern "C" {
static void claim_other_version(const char *prog, const char *, const int patch_level) {
  cob_check_version(prog, "9.9", patch_level);
}
void (*claim_other_version_import)(const char *, const char *, int) __asm__(
    "__imp_" ZORIVEL_STRING(__USER_LABEL_PREFIX__) "zorivel_claim_other_version") =
    claim_other_version;
}
