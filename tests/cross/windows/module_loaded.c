/* module_mapped for Windows: 1 when ZORIVEL.dll is loaded into this process,
 * 0 when it is not. Tells a physical cancel, which frees the library
 * (FreeLibrary), from a cancel that leaves it loaded; the Linux programs
 * read /proc/self/maps for the same answer (tests/cobol/module_mapped.c). */
#include <windows.h>

int module_mapped(void) {
  return GetModuleHandleA("ZORIVEL.dll") != NULL;
}
