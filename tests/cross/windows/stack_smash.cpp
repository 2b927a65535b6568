// Writes past the end of a local buffer in a function that the stack
// protector guards (compiled and linked as the module is): the check at
// its return must end the process with the protector's message, never
// let it return to a damaged frame.
#include <cstdio>
#include <cstring>

namespace {

// noinline and the length taken at run time: the compiler can neither see
// the overflow nor fold it away.
__attribute__((noinline)) void fill(char *to, const char *from, std::size_t n) {
  std::memcpy(to, from, n);
}

__attribute__((noinline)) int guarded(std::size_t n) {
  char local[16];
  static char source[256];
  std::memset(source, 'A', sizeof source);
  fill(local, source, n);
  return local[0];
}

}  // namespace

int main(int argc, char **) {
  // 16 bytes is the buffer; 16 * 8 bytes reaches the canary and beyond.
  guarded(16 * static_cast<std::size_t>(argc + 7));
  std::puts("stack_smash: returned through a damaged frame");
  return 0;
}
