#include "tools/inspect/image_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace zorivel::inspect {

bool read_image(const std::string &path, Area &area, std::string &error) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read image '" + path + "': " + std::strerror(errno);
    return false;
  }
  // Read it all, whatever its length, to say how long a wrong one is.
  std::vector<unsigned char> bytes;
  unsigned char block[4096];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "cannot read image '" + path + "'";
    return false;
  }
  if (bytes.size() != area.size()) {
    error = "image '" + path + "' is " + std::to_string(bytes.size()) + " bytes long, not " +
            std::to_string(area.size());
    return false;
  }
  std::memcpy(area.data(), bytes.data(), area.size());
  return true;
}

bool write_image(const std::string &path, const Area &area, std::string &error) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write dump '" + path + "': " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(area.data(), 1, area.size(), file) == area.size();
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write dump '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace zorivel::inspect
