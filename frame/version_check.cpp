#include "frame/entry.h"

// The library's one load-time constructor: tells the runtime which version
// the module was built for. The runtime decides what a mismatch leads to.
// Static inside extern "C": internal linkage and a C name, which an
// anonymous namespace would not give (its functions have C++ linkage).
extern "C" {
// NOLINTNEXTLINE(misc-use-anonymous-namespace)
__attribute__((constructor)) static void gc_module_so_init() {
  cob_check_version("ZO-RIVEL", "3.2", 0);
}
}
