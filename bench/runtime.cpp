/*
 * Readies a process to call ZORIVEL, ending it with status 2 if the module cannot be resolved, its
 * trial call fails or output cannot be redirected.
 */
#include "bench/runtime.h"

#include <fcntl.h>
#include <libcob.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace zorivel::bench {

void start_runtime() {
  // The final 0 keeps a path already set; this precedes cob_init, which reads the environment.
  setenv("COB_LIBRARY_PATH", ZORIVEL_MODULE_DIR, 0);
  cob_init(0, nullptr);
}

Entry resolve_module() {
  void *p = cob_resolve_cobol("ZORIVEL", 0, 1);
  if (p == nullptr) {
    (void)fprintf(stderr, "bench: cannot resolve ZORIVEL (COB_LIBRARY_PATH=%s)\n",
            getenv("COB_LIBRARY_PATH"));
    exit(2);
  }
  return reinterpret_cast<Entry>(p);
}

void check_call(Entry entry) {
  // Filled with FF so that a call which never writes the result word cannot pass as zero.
  unsigned char parameter[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const unsigned char zero[4] = {};
  int rc = entry(parameter);
  if (rc != 0 || memcmp(parameter, zero, sizeof zero) != 0) {
    (void)fprintf(stderr, "bench: ZORIVEL returned %d, result word %02X %02X %02X %02X\n", rc,
            parameter[0], parameter[1], parameter[2], parameter[3]);
    exit(2);
  }
}

int silence_stdout() {
  (void)fflush(stdout);
  // Duplicated before dup2 replaces descriptor 1, which would otherwise lose the former output.
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  if (saved < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) {
    perror("bench: redirecting standard output");
    exit(2);
  }
  close(null);
  return saved;
}

}  // namespace zorivel::bench
