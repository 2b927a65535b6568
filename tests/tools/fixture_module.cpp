// A stand-in ZORIVEL.so that misbehaves as ZORIVEL_FIXTURE says, so that
// the inspector's handling of a hostile or broken module can be driven:
//   exit-on-load  ends the process while it is loaded (exit 0)
//   exit          ends the process during the call (exit 0)
//   escape        prints a line with terminal controls
//   noise         prints 300 MiB
//   error-noise   prints 300 MiB to standard error
// Otherwise, and after escape or either noise, it returns 0 with the result word
// zero and leaves the area as the runtime allocates it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool mode_is(std::string_view mode) {
  const char *set = std::getenv("ZORIVEL_FIXTURE");
  return set != nullptr && mode == set;
}

__attribute__((constructor)) void on_load() {
  if (mode_is("exit-on-load")) std::exit(0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ZORIVEL(unsigned char *result) {
  if (mode_is("exit")) std::exit(0);
  if (mode_is("escape")) std::fputs("ZORIVEL: \033]0;pwned\007\033[2J loaded\n", stdout);
  if (mode_is("noise") || mode_is("error-noise")) {
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 300; ++i) std::fwrite(block.data(), 1, block.size(), mode_is("noise") ? stdout : stderr);
  }
  std::fill_n(result, 4, 0);
  return 0;
}
