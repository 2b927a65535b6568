// The body's entry codes in each state of the module: never initialised,
// idle, and active (nested in a call). -10 and -20 are answered with 0 and
// make no runtime call in every state; other negative codes cancel; 0 and
// above are normal calls whose code reaches the runtime's enter.
#include <climits>
#include <cstring>
#include <random>

#include "tests/harness/fixture.h"

namespace harness {
namespace {

using spy::Op;

// What a code asks of the module, which decides the runtime calls, output and record state that a
// test expects.
enum class Kind { normal, reserved, cancel };

struct Code {
  int code;
  Kind kind;
};

// GoogleTest finds this through argument-dependent lookup and prints the parameter with it, so a
// failure names the code.
void PrintTo(const Code &c, std::ostream *os) { *os << "code " << c.code; }

// Classifies the sampled codes; the boundary cases state their kind by hand. The reserved pair
// must be tested before the fallback, which would count them as cancels: -10 is reserved, while -9
// and -11 cancel.
Kind kind_of(int code) {
  if (code >= 0) return Kind::normal;
  if (code == -10 || code == -20) return Kind::reserved;
  return Kind::cancel;
}

class EntryCodes : public ModuleTest, public ::testing::WithParamInterface<Code> {
 protected:
  // A call's ops say whether it ran the first-call initialisation.
  static bool initialised_again() { return spy::count(Op::set_cancel) == 1; }
};

TEST_P(EntryCodes, OnANeverInitialisedModule) {
  const Code c = GetParam();
  in_fresh_process([c] {
    unsigned char parameter[4] = {1, 2, 3, 4};
    StdoutCapture out;
    int result = body(c.code, parameter);
    std::string text = out.text();
    EXPECT_EQ(result, 0);
    if (c.kind == Kind::normal) {
      const auto enter = spy::of(Op::global_enter);
      ASSERT_EQ(enter.size(), 1u) << describe(spy::ops());
      EXPECT_EQ(enter[0].number, c.code) << "the code is passed on to the enter";
      EXPECT_TRUE(initialised_again());
      EXPECT_EQ(text, summary_line);
      EXPECT_EQ(std::memcmp(parameter, "\0\0\0\0", 4), 0);
      return;
    }
    // With no record to release, a cancel code must be as silent as a reserved one, so both kinds
    // share these checks.
    EXPECT_EQ(spy::ops(), std::vector<Op>{}) << describe(spy::ops());
    EXPECT_EQ(text, "");
    EXPECT_EQ(record(), nullptr);
    // The module is still uninitialised: the next call initialises it.
    spy::clear();
    quiet_call();
    EXPECT_TRUE(initialised_again()) << describe(spy::ops());
  });
}

TEST_P(EntryCodes, OnAnIdleModule) {
  const Code c = GetParam();
  in_fresh_process([c] {
    quiet_call();
    const cob_module *r = record();
    unsigned char *area = commonmemory();
    // 0x11 and the bytes 1 to 4 differ from what a normal call writes, so a code that wrongly ran
    // the program would show in the area or the parameter.
    std::memset(area, 0x11, ZORIVEL_AREA_SIZE);
    unsigned char parameter[4] = {1, 2, 3, 4};
    spy::clear();
    StdoutCapture out;
    int result = body(c.code, parameter);
    std::string text = out.text();
    EXPECT_EQ(result, 0);

    switch (c.kind) {
      case Kind::normal: {
        const auto enter = spy::of(Op::global_enter);
        ASSERT_EQ(enter.size(), 1u) << describe(spy::ops());
        EXPECT_EQ(enter[0].number, c.code);
        EXPECT_FALSE(initialised_again());
        EXPECT_EQ(text, summary_line);
        EXPECT_EQ(record(), r);
        // A normal call has rewritten the area and the parameter, so it must leave before the
        // checks that both are unchanged.
        return;
      }
      case Kind::reserved:
        EXPECT_EQ(spy::ops(), std::vector<Op>{}) << describe(spy::ops());
        EXPECT_EQ(record(), r) << "the record is kept";
        break;
      case Kind::cancel:
        ASSERT_EQ(spy::ops(), std::vector<Op>{Op::module_free}) << describe(spy::ops());
        EXPECT_EQ(spy::calls()[0].module_address, spy::module_pointer());
        EXPECT_EQ(record(), nullptr) << "the record is released";
        break;
    }
    EXPECT_EQ(text, "");
    for (unsigned k = 0; k < ZORIVEL_AREA_SIZE; ++k)
      ASSERT_EQ(area[k], 0x11) << "area byte " << k << " changed";
    EXPECT_EQ(std::memcmp(parameter, "\1\2\3\4", 4), 0);

    spy::clear();
    quiet_call();
    // Only a cancel dropped the record, so only then does the next call have to initialise again.
    EXPECT_EQ(initialised_again(), c.kind == Kind::cancel) << describe(spy::ops());
  });
}

INSTANTIATE_TEST_SUITE_P(Boundaries, EntryCodes,
                         ::testing::Values(Code{0, Kind::normal}, Code{1, Kind::normal},
                                           Code{INT_MAX, Kind::normal}, Code{-1, Kind::cancel},
                                           Code{-2, Kind::cancel}, Code{-9, Kind::cancel},
                                           Code{-10, Kind::reserved}, Code{-11, Kind::cancel},
                                           Code{-19, Kind::cancel}, Code{-20, Kind::reserved},
                                           Code{-21, Kind::cancel},
                                           Code{INT_MIN, Kind::cancel}));

class EntryCodesNested : public ModuleTest {};

// While the module is active the reserved codes still do nothing; the
// cancel codes are fatal there (Frame.CancelOfAnActiveModuleIsFatal).
TEST_F(EntryCodesNested, ReservedCodesDoNothingWhileActive) {
  in_fresh_process([] {
    quiet_call();
    bool checked = false;
    spy::on_display([&] {
      // The flag is set before the nested calls, so a display made by one of them would not start
      // the checks again.
      if (checked) return;
      checked = true;
      const cob_module *r = record();
      // The outer call has already logged its own operations, so the nested calls are judged by
      // whether the log grows beyond this size.
      const std::size_t from = spy::calls().size();
      for (int code : {-10, -20}) {
        EXPECT_EQ(body(code, nullptr), 0) << code;
        EXPECT_EQ(spy::calls().size(), from) << code << ": a runtime call";
        EXPECT_EQ(record(), r) << code;
        EXPECT_EQ(r->module_active, 1u) << code;
      }
    });
    StdoutCapture out;
    unsigned char parameter[4];
    int result = call(parameter);
    std::string text = out.text();
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, summary_line);
    EXPECT_EQ(record()->module_active, 0u);
  });
}

class EntryCodesSampled : public ModuleTest {};

// Codes drawn from the whole negative range, with a fixed seed so that a
// failure repeats.
std::vector<int> negative_codes(std::size_t n) {
  std::mt19937 random(20250601);
  std::uniform_int_distribution<int> draw(INT_MIN, -1);
  // The two reserved codes are put in by hand, as a draw from about two thousand million values
  // would hardly ever hit them. They come first and count towards n, so n must be at least 2 for
  // the size to be exact.
  std::vector<int> codes = {-10, -20};
  while (codes.size() < n) codes.push_back(draw(random));
  return codes;
}

TEST_F(EntryCodesSampled, RandomNegativeCodesOnANeverInitialisedModule) {
  in_fresh_process([] {
    StdoutCapture out;
    // No code in this loop may initialise the module, so the call log is never cleared and must
    // stay empty throughout.
    for (int code : negative_codes(20000)) {
      ASSERT_EQ(body(code, nullptr), 0) << code;
      ASSERT_EQ(spy::calls().size(), 0u) << code << ": " << describe(spy::ops());
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(record(), nullptr);
    quiet_call();
    EXPECT_EQ(spy::count(Op::set_cancel), 1u);
  });
}

TEST_F(EntryCodesSampled, RandomNegativeCodesOnAnIdleModule) {
  in_fresh_process([] {
    std::size_t normal_calls = 0;
    StdoutCapture out;
    bool idle = false;
    for (int code : negative_codes(2000)) {
      // A cancel leaves no record, so a normal call must come before the next code; a reserved
      // code leaves the module idle and needs none. With -10, -20 and then cancels only, calls
      // precede the first code and the fourth onwards, which makes 1998 calls for 2000 codes.
      if (!idle) {
        unsigned char parameter[4];
        ASSERT_EQ(call(parameter), 0);
        ++normal_calls;
      }
      spy::clear();
      ASSERT_EQ(body(code, nullptr), 0) << code;
      const bool reserved = kind_of(code) == Kind::reserved;
      const std::vector<Op> want =
          reserved ? std::vector<Op>{} : std::vector<Op>{Op::module_free};
      ASSERT_EQ(spy::ops(), want) << code << ": " << describe(spy::ops());
      ASSERT_EQ(record() == nullptr, !reserved) << code;
      idle = reserved;
    }
    std::string text = out.text();
    std::string want;
    // The capture spans the whole loop, so the output must be one summary line for each normal
    // call and nothing from the negative codes.
    for (std::size_t k = 0; k < normal_calls; ++k) want += summary_line;
    EXPECT_EQ(text, want);
  });
}

}  // namespace
}  // namespace harness
