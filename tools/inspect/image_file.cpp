#include "tools/inspect/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zorivel::inspect {

namespace {

std::string reason() { return std::strerror(errno); }

// Reads up to size bytes, fewer only at the end of the input; -1 on error.
ssize_t read_up_to(int fd, unsigned char *bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool write_all(int fd, const Area &area) {
  size_t done = 0;
  while (done < area.size()) {
    const ssize_t n = write(fd, area.data() + done, area.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes to an existing device or pipe; fails with errno set.
bool write_directly(const std::string &path, const Area &area) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool written = write_all(fd, area);
  const int saved = errno;
  if (close(fd) != 0 || !written) {
    if (!written) errno = saved;
    return false;
  }
  return true;
}

// Writes a temporary file beside target and renames it over target; the
// temporary file is removed on failure. Fails with errno set.
bool write_replacing(const std::string &target, mode_t mode, const Area &area) {
  const std::filesystem::path path(target);
  // Appended, not "." + ...: g++ 12 at -O3 reports a false -Wrestrict in
  // operator+(const char *, std::string &&).
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temporary = (path.parent_path() / name).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && write_all(fd, area);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (ok) saved = errno;
  unlink(temporary.c_str());
  errno = saved;
  return false;
}

}  // namespace

bool read_image(const std::string &path, Area &area, std::string &error) {
  const std::string name = "image '" + path + "'";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot read " + name + ": " + reason();
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != static_cast<off_t>(area.size())) {
    close(fd);
    error = name + " is " + std::to_string(st.st_size) + " bytes long, not " + std::to_string(area.size());
    return false;
  }
  // One byte more than an area tells a longer input from a whole one.
  unsigned char bytes[ZORIVEL_AREA_SIZE + 1];
  const ssize_t got = read_up_to(fd, bytes, sizeof bytes);
  const std::string failure = got < 0 ? reason() : "";
  close(fd);
  if (got < 0) {
    error = "cannot read " + name + ": " + failure;
    return false;
  }
  if (got != static_cast<ssize_t>(area.size())) {
    error = got > static_cast<ssize_t>(area.size())
                ? name + " is longer than " + std::to_string(area.size()) + " bytes"
                : name + " is " + std::to_string(got) + " bytes long, not " + std::to_string(area.size());
    return false;
  }
  std::memcpy(area.data(), bytes, area.size());
  return true;
}

bool write_image(const std::string &path, const Area &area, std::string &error) {
  std::string target = path;
  struct stat st {};
  bool ok;
  if (stat(path.c_str(), &st) != 0) {
    // Nothing there yet: a new file, as open with O_CREAT would make it.
    const mode_t mask = umask(0);
    umask(mask);
    ok = errno == ENOENT && write_replacing(path, 0666 & ~mask, area);
  } else if (S_ISREG(st.st_mode)) {
    // Through a symbolic link the file it names is replaced, not the link.
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(path, failed);
    if (!failed) target = real.string();
    // A rename would replace a file that may not be written to.
    ok = access(target.c_str(), W_OK) == 0 && write_replacing(target, st.st_mode & 07777, area);
  } else {
    ok = write_directly(path, area);
  }
  if (!ok) error = "cannot write dump '" + path + "': " + reason();
  return ok;
}

}  // namespace zorivel::inspect
