// zorivel_bench: nanoseconds per call of ZORIVEL through the runtime, and per
// cycle of cob_cancel("ZORIVEL") and a new call, which makes the complete
// first-call initialisation again. The summary lines go to /dev/null; the
// report goes to the real standard output. Each benchmark also reports the
// heap allocations per iteration.
#include <benchmark/benchmark.h>
#include <libcob.h>

#include <ext/stdio_filebuf.h>
#include <iostream>

#include "bench/heap_count.h"
#include "bench/runtime.h"

namespace {

using namespace zorivel::bench;

Entry entry;

void count_allocations(benchmark::State &state, unsigned long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(heap_allocations() - before), benchmark::Counter::kAvgIterations);
}

void call(benchmark::State &state) {
  unsigned char parameter[4];
  unsigned long before = heap_allocations();
  while (state.KeepRunning()) benchmark::DoNotOptimize(entry(parameter));
  count_allocations(state, before);
}
BENCHMARK(call);

void cancel_and_call(benchmark::State &state) {
  unsigned char parameter[4];
  unsigned long before = heap_allocations();
  while (state.KeepRunning()) {
    cob_cancel("ZORIVEL");
    benchmark::DoNotOptimize(entry(parameter));
  }
  count_allocations(state, before);
}
BENCHMARK(cancel_and_call);

}  // namespace

int main(int argc, char **argv) {
  start_runtime();
  entry = resolve_module();
  int out = silence_stdout();
  check_call(entry);

  // The module's lines go to descriptor 1, now /dev/null; the benchmark's
  // report goes through std::cout to the saved standard output.
  __gnu_cxx::stdio_filebuf<char> report(out, std::ios::out);
  std::streambuf *own = std::cout.rdbuf(&report);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout.flush();
  std::cout.rdbuf(own);  // report ends here; std::cout must not outlive it
  return 0;
}
