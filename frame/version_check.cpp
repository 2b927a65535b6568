#include "frame/entry.h"
#include "load/tariff_plans.h"

// The library's one load-time constructor: tells the runtime which version
// the module was built for (the runtime decides what a mismatch leads to),
// and points the staging table's descriptors.
extern "C" {
__attribute__((constructor)) static void gc_module_so_init() {
  cob_check_version("ZO-RIVEL", "3.2", 0);
  zorivel::staging_descriptors();
}
}
