// The fixture of the native tests: the module under test, loaded once in the
// parent process, and short ways to call it. Test bodies run through
// harness::in_fresh_process, so each begins on a never-called module.
#ifndef ZORIVEL_HARNESS_FIXTURE_H
#define ZORIVEL_HARNESS_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/expected_area.h"
#include "tests/harness/module_under_test.h"
#include "tests/harness/processes.h"
#include "tests/harness/runtime_spy.h"

namespace harness {

// The oracle's summary line, as the module writes it.
inline const std::string summary_line = std::string(expected_summary_line) + "\n";

// "op, op, ..." for failure messages.
std::string describe(const std::vector<spy::Op> &ops);

class ModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_under_test(); }

  static int call(unsigned char *parameter_area) {
    return module_under_test().entry(parameter_area);
  }
  static int body(int entry, unsigned char *parameter_area = nullptr) {
    return module_under_test().body(entry, parameter_area);
  }
  // A normal call whose summary line is swallowed; its result is checked.
  static void quiet_call() {
    unsigned char parameter[4];
    StdoutCapture out;
    int result = call(parameter);
    out.text();
    EXPECT_EQ(result, 0);
  }
};

}  // namespace harness

#endif
