/* Preloaded before libcob: set_libcob_version answers a caller that only
 * asks (a major of 0) as a runtime of version ZORIVEL_FAKE_VERSION
 * ("4.0.0") would; every other call, the module's own check among them,
 * goes to the real runtime. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int set_libcob_version(int *major, int *minor, int *patch) {
  const char *fake = getenv("ZORIVEL_FAKE_VERSION");
  if (*major == 0 && fake != NULL && sscanf(fake, "%d.%d.%d", major, minor, patch) == 3) return 0;
  int (*real)(int *, int *, int *);
  void *found = dlsym(RTLD_NEXT, "set_libcob_version");
  memcpy(&real, &found, sizeof real);
  return real(major, minor, patch);
}
