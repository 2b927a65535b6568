#include "bench/heap_count.h"

#include <stddef.h>

// The program's own malloc, calloc and realloc take precedence over libc's
// for every library of the process; they count and hand on to glibc's
// allocator under its own reserved names, so memory is managed exactly as
// without them.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {
unsigned long allocations;
}

extern "C" void *malloc(size_t size) noexcept {
  ++allocations;
  return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) noexcept {
  ++allocations;
  return __libc_calloc(count, size);
}

extern "C" void *realloc(void *p, size_t size) noexcept {
  ++allocations;
  return __libc_realloc(p, size);
}

namespace zorivel::bench {

unsigned long heap_allocations() { return allocations; }

}  // namespace zorivel::bench
