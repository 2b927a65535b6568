// zorivel_loop [--cycle] [N]: N calls of ZORIVEL through the runtime, or with
// --cycle N cycles of cob_cancel("ZORIVEL") and a new call, under the plain
// loop driver. Made for valgrind; bench/callgrind.sh runs it.
#include <libcob.h>
#include <string.h>

#include "bench/loop_driver.h"
#include "bench/runtime.h"

namespace {

using namespace zorivel::bench;

Entry entry;
unsigned char parameter[4];

void call() { entry(parameter); }

void cancel_and_call() {
  cob_cancel("ZORIVEL");
  entry(parameter);
}

}  // namespace

int main(int argc, char **argv) {
  bool cycle = argc > 1 && strcmp(argv[1], "--cycle") == 0;
  const char *count = argc > 1 + cycle ? argv[1 + cycle] : nullptr;

  start_runtime();
  entry = resolve_module();
  silence_stdout();
  // Warm-up outside the count: the first call's initialisation, and the
  // runtime's lazily bound calls on both the call and the cancel path.
  check_call(entry);
  cob_cancel("ZORIVEL");
  check_call(entry);
  return run_loop(cycle ? "module cancel+call" : "module call", count,
                  cycle ? cancel_and_call : call);
}
