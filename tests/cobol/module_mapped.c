/* module_mapped: 1 when ZORIVEL.so is mapped into this process (a line of
 * /proc/self/maps names a file ZORIVEL.so), 0 when it is not, -1 when the
 * map cannot be read. Tells a physical cancel, which unloads the library,
 * from a cancel that leaves it loaded. */
#include <stdio.h>
#include <string.h>

int module_mapped(void) {
  static const char suffix[] = "/ZORIVEL.so";
  const size_t suffix_len = sizeof suffix - 1;
  char line[4096];
  int mapped = 0;
  FILE *maps = fopen("/proc/self/maps", "r");
  if (maps == NULL) return -1;
  while (fgets(line, sizeof line, maps) != NULL) {
    size_t n = strcspn(line, "\n");
    if (n >= suffix_len && memcmp(line + n - suffix_len, suffix, suffix_len) == 0) mapped = 1;
  }
  fclose(maps);
  return mapped;
}
