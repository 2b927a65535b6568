// Preloaded before libcob: set_libcob_version answers a caller that only
// asks (a major of 0) as a runtime of version ZORIVEL_FAKE_VERSION
// ("4.0.0") would; every other call, the module's own check among them,
// goes to the real runtime.
#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

extern "C" __attribute__((visibility("default"))) int set_libcob_version(int *major, int *minor, int *patch) {
  const char *fake = std::getenv("ZORIVEL_FAKE_VERSION");
  if (*major == 0 && fake != nullptr) {
    char *end = nullptr;
    for (int *part : {major, minor, patch}) {
      *part = static_cast<int>(std::strtol(fake, &end, 10));
      fake = *end == '.' ? end + 1 : end;
    }
    return 0;
  }
  using Real = int (*)(int *, int *, int *);
  return reinterpret_cast<Real>(dlsym(RTLD_NEXT, "set_libcob_version"))(major, minor, patch);
}
