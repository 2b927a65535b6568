// Soak driver: loads ZORIVEL through libcob by name, as the runtime does, and
// drives it through many normal calls and many cancel and re-call cycles,
// checking after every call the return code, the 4-byte parameter and all
// 577 bytes of COMMONMEMORY. Meant to run under valgrind memcheck or in the
// sanitizer build, where a stray read or write of the module shows at once.
//
//   zorivel_soak <normal calls> <cancel cycles>
//
// The cancel cycles alternate between the runtime's cob_cancel("ZORIVEL")
// and a direct call of the module record's module_cancel with -1, each
// followed by a normal call, which must run the first-call initialisation
// again. Standard output (one summary line per call) goes to /dev/null.
#include <dlfcn.h>
#include <libcob.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "tests/common/expected_area.h"

namespace {

// The record that the module last registered for cancel, and how many
// registrations there were: one per first-call initialisation.
cob_module *registered_record;
unsigned long registrations;

using Entry = int (*)(unsigned char *);
using Cancel = int (*)(int, void *, void *, void *, void *);

int failures;

void fail(unsigned long call, const char *what) {
  if (failures++ < 10) (void)std::fprintf(stderr, "zorivel_soak: call %lu: %s\n", call, what);
}

bool parse(const char *text, unsigned long &value) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

class Soak {
 public:
  Soak(Entry entry, unsigned char *parameter) : entry_(entry), parameter_(parameter) {}

  // One normal call, over a parameter and an area that hold other bytes
  // beforehand, as another program of the application may leave them.
  void call() {
    ++calls_;
    std::memset(parameter_, 0xA5, 4);
    if (area_ != nullptr) std::memset(area_, static_cast<int>(0x5A ^ (calls_ & 0xFF)), want_.size());
    if (entry_(parameter_) != 0) fail(calls_, "the call did not return 0");
    static constexpr unsigned char zero_word[4] = {};
    if (std::memcmp(parameter_, zero_word, 4) != 0) fail(calls_, "the result word is not 00 00 00 00");
    if (area_ == nullptr) {
      area_ = static_cast<unsigned char *>(cob_external_addr("COMMONMEMORY", ZORIVEL_AREA_SIZE));
    }
    check_area();
  }

  void check_area() {
    for (std::size_t i = 0; i < want_.size(); ++i) {
      if (area_[i] != want_[i]) {
        char what[96];
        (void)std::snprintf(what, sizeof what, "area byte %zu is %02X, expected %02X", i, area_[i], want_[i]);
        fail(calls_, what);
        return;
      }
    }
  }

  // A cancel, then the normal call that must initialise the module anew.
  void cancel_and_call(bool through_runtime) {
    cob_module *record = registered_record;
    unsigned long before = registrations;
    if (record == nullptr) {
      fail(calls_, "no module record registered for cancel");
      return;
    }
    if (through_runtime) {
      cob_cancel("ZORIVEL");
    } else {
      // Called as the runtime calls it: the entry code, then four pointers.
      auto cancel = reinterpret_cast<Cancel>(reinterpret_cast<void (*)()>(record->module_cancel.funcint));
      if (cancel(-1, nullptr, nullptr, nullptr, nullptr) != 0) fail(calls_, "module_cancel(-1) did not return 0");
    }
    call();
    if (registrations != before + 1) fail(calls_, "the call after a cancel did not register the module again");
  }

  unsigned char *area() const { return area_; }

 private:
  Entry entry_;
  unsigned char *parameter_;
  unsigned char *area_ = nullptr;
  unsigned long calls_ = 0;
  const harness::Image want_ = harness::expected_area();
};

}  // namespace

// Stands in front of libcob's cob_set_cancel (the executable exports it, so
// the module binds to it) to learn the record that the module registers.
extern "C" void cob_set_cancel(cob_module *m) {
  static const auto real = reinterpret_cast<void (*)(cob_module *)>(dlsym(RTLD_NEXT, "cob_set_cancel"));
  registered_record = m;
  ++registrations;
  real(m);
}

int main(int argc, char **argv) {
  unsigned long normal_calls = 0;
  unsigned long cancel_cycles = 0;
  if (argc != 3 || !parse(argv[1], normal_calls) || !parse(argv[2], cancel_cycles) || normal_calls == 0) {
    (void)std::fprintf(stderr, "usage: zorivel_soak <normal calls, 1 or more> <cancel cycles>\n");
    return 2;
  }
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("zorivel_soak: /dev/null");
    return 2;
  }

  cob_init(0, nullptr);
  auto entry = reinterpret_cast<Entry>(cob_resolve_cobol("ZORIVEL", 0, 1));
  // Exactly the 4 bytes the module may write: a longer write is a heap error.
  auto parameter = std::make_unique<unsigned char[]>(4);
  Soak soak(entry, parameter.get());

  for (unsigned long i = 0; i < normal_calls; ++i) soak.call();
  if (registrations != 1) fail(normal_calls, "the normal calls did not register the module exactly once");
  for (unsigned long c = 0; c < cancel_cycles; ++c) soak.cancel_and_call(c % 2 == 0);

  if (cob_external_addr("COMMONMEMORY", ZORIVEL_AREA_SIZE) != soak.area()) {
    fail(0, "COMMONMEMORY moved");
  }
  cob_tidy();
  if (failures != 0) {
    (void)std::fprintf(stderr, "zorivel_soak: %d failures\n", failures);
    return 1;
  }
  (void)std::fprintf(stderr, "zorivel_soak: %lu normal calls and %lu cancel cycles passed\n", normal_calls,
                     cancel_cycles);
  return 0;
}
