// A count of heap allocations in this process: every malloc, calloc and
// realloc, by the runtime, the module or anything else, passes through the
// wrappers that the benchmark programs link in. Frees are not counted.
#ifndef ZORIVEL_BENCH_HEAP_COUNT_H
#define ZORIVEL_BENCH_HEAP_COUNT_H

namespace zorivel::bench {

unsigned long heap_allocations();

}  // namespace zorivel::bench

#endif
