// What the module does while the runtime loads it.
#include "tests/harness/fixture.h"

#include <dlfcn.h>

#include <cstring>

namespace harness {
namespace {

using spy::Op;

class Load : public ModuleTest {};

TEST_F(Load, ChecksTheRuntimeVersionOnceAndDoesNothingElse) {
  const auto &calls = module_under_test().load_calls;
  const std::vector<Op> ops = spy::ops(calls);
  ASSERT_EQ(ops, std::vector<Op>{Op::check_version}) << describe(ops);
  const spy::Call &check = calls[0];
  EXPECT_EQ(check.text, "ZO-RIVEL");
  EXPECT_EQ(check.version, "3.2");
  EXPECT_EQ(check.number, 0);
  // The source name is the module's own text, not one from elsewhere.
  Dl_info info;
  ASSERT_NE(dladdr(check.text_address, &info), 0);
  EXPECT_STREQ(std::strrchr(info.dli_fname, '/'), "/ZORIVEL.so");
}

TEST_F(Load, ChecksTheVersionAtLoadTimeOnly) {
  in_fresh_process([] {
    quiet_call();
    EXPECT_EQ(body(-1), 0);
    quiet_call();
    EXPECT_EQ(spy::count(Op::check_version), 0u) << describe(spy::ops());
  });
}

}  // namespace
}  // namespace harness
