// The plain loop that the instruction counts are taken on: N steps with
// callgrind's instrumentation switched on only around the loop, so that
// start-up, the first call and the report are not counted.
#ifndef ZORIVEL_BENCH_LOOP_DRIVER_H
#define ZORIVEL_BENCH_LOOP_DRIVER_H

namespace zorivel::bench {

// Runs `step` N times, N from the argument (default 100000), and writes
// "<name>: calls=N ns/call=T allocations/call=A" to standard error. The
// caller has made its warm-up step and silenced standard output first.
int run_loop(const char *name, const char *count, void (*step)());

}  // namespace zorivel::bench

#endif
