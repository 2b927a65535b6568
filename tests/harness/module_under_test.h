// ZORIVEL.so as the runtime loads it: cob_init, then cob_resolve_cobol by
// name from COB_LIBRARY_PATH. Loaded once per process, on first use.
#ifndef ZORIVEL_HARNESS_MODULE_UNDER_TEST_H
#define ZORIVEL_HARNESS_MODULE_UNDER_TEST_H

#include <libcob.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/runtime_spy.h"

namespace harness {

using Entry = int (*)(unsigned char *parameter_area);
using Body = int (*)(int entry, unsigned char *parameter_area);

struct ModuleUnderTest {
  Entry entry;  // ZORIVEL, as cob_resolve_cobol returned it
  Body body;    // ZORIVEL_, internal: found in the file's .symtab
  std::string path;
  std::uintptr_t base;  // load bias
  std::uintptr_t begin, end;  // the mapped segments
  std::vector<spy::Call> load_calls;  // the module's calls while it was loaded
};

// Initialises the runtime and loads the module on the first call. The spy's
// record is cleared afterwards; the load's calls are in load_calls.
const ModuleUnderTest &module_under_test();

// COMMONMEMORY as any program of the process obtains it.
unsigned char *commonmemory();

// The module's record, through its static `module` pointer: null before the
// first enter and after a cancel.
cob_module *record();

}  // namespace harness

#endif
