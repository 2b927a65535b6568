#include "frame/entry.h"

// The library's one load-time constructor: tells the runtime which version
// the module was built for. The runtime decides what a mismatch leads to.
extern "C" {
__attribute__((constructor)) static void gc_module_so_init() {
  cob_check_version("ZO-RIVEL", "3.2", 0);
}
}
