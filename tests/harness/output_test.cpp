// Standard output: one summary line per normal call, byte for byte, showing
// the count bytes as they stand in the area at the display; nothing for a
// cancel or a reserved code.
#include <cstring>

#include "tests/harness/fixture.h"

namespace harness {
namespace {

class Output : public ModuleTest {};

TEST_F(Output, EachNormalCallWritesOneIdenticalLine) {
  for (int calls : {1, 2, 7}) {
    in_fresh_process([calls] {
      unsigned char parameter[4];
      StdoutCapture out;
      for (int k = 0; k < calls; ++k) EXPECT_EQ(call(parameter), 0);
      std::string text = out.text();
      std::string want;
      for (int k = 0; k < calls; ++k) want += summary_line;
      EXPECT_EQ(text, want) << calls << " calls";
    });
  }
}

TEST_F(Output, CancelAndReservedCodesWriteNothing) {
  in_fresh_process([] {
    StdoutCapture before_first;
    for (int code : {-1, -10, -20}) EXPECT_EQ(body(code), 0);
    EXPECT_EQ(before_first.text(), "") << "never initialised";

    quiet_call();
    StdoutCapture idle;
    for (int code : {-10, -20, -1, -1}) EXPECT_EQ(body(code), 0);
    EXPECT_EQ(idle.text(), "") << "idle, then cancelled";
  });
}

TEST_F(Output, CountBytesChangedBetweenCallsAreShownRestored) {
  in_fresh_process([] {
    quiet_call();
    unsigned char *area = commonmemory();
    area[ZORIVEL_TARIFF_COUNT] = 0x63;
    area[ZORIVEL_CDR_COUNT] = 0x00;
    unsigned char parameter[4];
    StdoutCapture out;
    EXPECT_EQ(call(parameter), 0);
    EXPECT_EQ(out.text(), summary_line);
  });
}

// The line reads bytes 145 and 146 at the moment of the display: changing
// them just before it shows the new counts, in two digits.
struct Counts {
  unsigned char tariff, cdr;
  const char *line;
};

TEST_F(Output, LineShowsTheCountBytesAtTheDisplayInTwoDigits) {
  const Counts cases[] = {
      {5, 8, "ZORIVEL: tariff=05 cdrs=08 loaded\n"},
      {12, 3, "ZORIVEL: tariff=12 cdrs=03 loaded\n"},
      {0, 99, "ZORIVEL: tariff=00 cdrs=99 loaded\n"},
      {10, 1, "ZORIVEL: tariff=10 cdrs=01 loaded\n"},
  };
  for (const Counts &c : cases) {
    in_fresh_process([&c] {
      spy::on_display([&c] {
        commonmemory()[ZORIVEL_TARIFF_COUNT] = c.tariff;
        commonmemory()[ZORIVEL_CDR_COUNT] = c.cdr;
      });
      unsigned char parameter[4];
      for (int round = 0; round < 2; ++round) {
        StdoutCapture out;
        EXPECT_EQ(call(parameter), 0);
        EXPECT_EQ(out.text(), c.line) << "round " << round;
      }
    });
  }
}

}  // namespace
}  // namespace harness
