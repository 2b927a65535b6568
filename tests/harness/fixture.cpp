/*
 * Joins the names of runtime calls with commas, and gives an empty list a phrase of its own.
 */
#include "tests/harness/fixture.h"

namespace harness {

std::string describe(const std::vector<spy::Op> &ops) {
  std::string out;
  for (spy::Op op : ops) out += (out.empty() ? "" : ", ") + std::string(spy::name(op));
  return out.empty() ? "(no runtime call)" : out;
}

}  // namespace harness
