/* A stand-in ZORIVEL.so that misbehaves as ZORIVEL_FIXTURE says, so that
 * the inspector's handling of a hostile or broken module can be driven:
 *   exit-on-load  ends the process while it is loaded (exit 0)
 *   exit          ends the process during the call (exit 0)
 *   escape        prints a line with terminal controls
 *   noise         prints 300 MiB
 * Otherwise, and after escape or noise, it returns 0 with the result word
 * zero and leaves the area as the runtime allocates it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int mode_is(const char *mode) {
  const char *set = getenv("ZORIVEL_FIXTURE");
  return set != NULL && strcmp(set, mode) == 0;
}

__attribute__((constructor)) static void on_load(void) {
  if (mode_is("exit-on-load")) exit(0);
}

int ZORIVEL(unsigned char *result) {
  static char block[1 << 20];
  if (mode_is("exit")) exit(0);
  if (mode_is("escape")) printf("ZORIVEL: \033]0;pwned\007\033[2J loaded\n");
  if (mode_is("noise")) {
    memset(block, 'x', sizeof block);
    for (int i = 0; i < 300; ++i) fwrite(block, 1, sizeof block, stdout);
  }
  memset(result, 0, 4);
  return 0;
}
