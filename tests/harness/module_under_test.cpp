/*
 * Loads ZORIVEL.so through the COBOL runtime and gathers what tests need to call and inspect it.
 * load resolves the entry point while the spy records, then finds the module's address range among
 * the loaded objects and the internal body's address in the symbol table. module_under_test keeps
 * the result in a static, so later calls get the same object.
 */
#include "tests/harness/module_under_test.h"

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "area/commonmemory.h"
#include "tests/harness/elf_symbols.h"

namespace harness {
namespace {

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "harness: %s\n", what);
  std::abort();
}

bool is_zorivel(const char *path) {
  const char *slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, "ZORIVEL.so") == 0;
}

int find_segments(dl_phdr_info *info, size_t, void *data) {
  auto *m = static_cast<ModuleUnderTest *>(data);
  if (info->dlpi_name == nullptr || !is_zorivel(info->dlpi_name)) return 0;
  m->path = info->dlpi_name;
  m->base = info->dlpi_addr;
  // Starting from the extremes lets the first PT_LOAD segment set both bounds. Segments at 0x1000
  // of size 0x500 and at 0x3000 of size 0x200 give 0x1000 to 0x3200 above the base, end exclusive.
  m->begin = UINTPTR_MAX;
  m->end = 0;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const ElfW(Phdr) &ph = info->dlpi_phdr[k];
    if (ph.p_type != PT_LOAD) continue;
    std::uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    if (from < m->begin) m->begin = from;
    if (from + ph.p_memsz > m->end) m->end = from + ph.p_memsz;
  }
  // A nonzero value stops dl_iterate_phdr and becomes its result; load reads 0 as not found.
  return 1;
}

ModuleUnderTest load() {
#ifdef ZORIVEL_MODULE_DIR
  // The final 0 keeps a COB_LIBRARY_PATH that the environment already sets.
  setenv("COB_LIBRARY_PATH", ZORIVEL_MODULE_DIR, 0);
#endif
  cob_init(0, nullptr);
  spy::clear();
  spy::set_loading(true);
  void *entry = cob_resolve_cobol("ZORIVEL", 0, 1);
  spy::set_loading(false);

  ModuleUnderTest m{};
  // Copied before the clear that follows, which would lose these calls.
  m.load_calls = spy::calls();
  spy::clear();
  m.entry = reinterpret_cast<Entry>(entry);
  if (dl_iterate_phdr(find_segments, &m) == 0) fail("ZORIVEL.so is not among the loaded objects");
  spy::set_module_range(m.begin, m.end);
  auto body = symtab_value(m.path, "ZORIVEL_");
  if (!body) fail("ZORIVEL_ is not in ZORIVEL.so's .symtab");
  // The body's address is the load base plus its .symtab value.
  m.body = reinterpret_cast<Body>(m.base + *body);  // NOLINT(performance-no-int-to-ptr)
  return m;
}

}  // namespace

const ModuleUnderTest &module_under_test() {
  static const ModuleUnderTest m = load();
  return m;
}

unsigned char *commonmemory() {
  return static_cast<unsigned char *>(cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE));
}

cob_module *record() {
  cob_module **pointer = spy::module_pointer();
  return pointer != nullptr ? *pointer : nullptr;
}

}  // namespace harness
