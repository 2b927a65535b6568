// Writes the expected 577-byte area image to the file named by its one
// argument: the same bytes on every host, for comparisons across hosts.
#include <cstdio>

#include "tests/common/expected_area.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorivel_expected_image FILE\n");
    return 2;
  }
  const harness::Image image = harness::expected_area();
  std::FILE *out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
