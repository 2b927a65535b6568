/* bench_clock: the monotonic clock in nanoseconds, stored into the 8-byte
 * native binary item that the lifecycle driver passes (CALL STATIC ... USING). */
#include <time.h>

void bench_clock(long long *ns);

void bench_clock(long long *ns) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  *ns = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}
