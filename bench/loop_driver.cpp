/*
 * Times a step in a counted loop and reports averages per step. The clock and heap counter are
 * read outside the instrumented region, so neither adds to the instruction count.
 */
#include "bench/loop_driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <valgrind/callgrind.h>

#include "bench/heap_count.h"

namespace zorivel::bench {
namespace {

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int run_loop(const char *name, const char *count, void (*step)()) {
  char *end = nullptr;
  long n = count != nullptr ? strtol(count, &end, 10) : 100000;
  // Without a count, end stays null and 100000 stands; "12x" leaves end at the x and is refused.
  if (n <= 0 || (end != nullptr && *end != '\0')) {
    (void)fprintf(stderr, "usage: %s [calls > 0]\n", name);
    return 2;
  }

  unsigned long heap_before = heap_allocations();
  long long start = now_ns();
  CALLGRIND_START_INSTRUMENTATION;
  for (long i = 0; i < n; ++i) step();
  CALLGRIND_STOP_INSTRUMENTATION;
  long long elapsed = now_ns() - start;
  // Taken before the report, whose own allocations would otherwise count.
  unsigned long heap = heap_allocations() - heap_before;

  (void)fprintf(stderr, "%s: calls=%ld ns/call=%.1f allocations/call=%.3f\n", name, n,
          static_cast<double>(elapsed) / static_cast<double>(n),
          static_cast<double>(heap) / static_cast<double>(n));
  return 0;
}

}  // namespace zorivel::bench
