#include "tools/inspect/system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zorivel::inspect::sys {

namespace {

std::string reason() { return std::strerror(errno); }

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

// Opens an existing path without waiting for the other end of a FIFO: with
// none there, ENXIO for writing; for reading the first read ends at once.
// The descriptor blocks again for its reads and writes.
int open_now(const std::string &path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool names_a_descriptor(const std::string &path) {
  for (const char *pattern : {"/dev/std*", "/dev/fd/*", "/proc/*/fd/*"})
    if (fnmatch(pattern, path.c_str(), FNM_PATHNAME) == 0) return true;
  return false;
}

// Standard output or error when it is the file st describes, or -1. It is
// written itself, at its own offset or end.
int standard_descriptor_of(const struct stat &st) {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_file {};
    if (fstat(fd, &open_file) == 0 && open_file.st_dev == st.st_dev && open_file.st_ino == st.st_ino)
      return fd;
  }
  return -1;
}

// Why the kernel's protected_symlinks would not follow path, or empty.
std::string link_refused(const std::string &path) {
  struct stat link {}, folder {};
  const std::string parent = std::filesystem::path(path).parent_path().string();
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
      stat(parent.empty() ? "." : parent.c_str(), &folder) != 0)
    return {};
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0 || link.st_uid == geteuid() ||
      link.st_uid == folder.st_uid)
    return {};
  return "refusing to follow a symbolic link that another user owns in a sticky world-writable "
         "folder (as fs.protected_symlinks does)";
}

// Writes a temporary file beside target and renames it over target; the
// temporary file is removed on failure. Fails with errno set. The name is
// fixed in length, so any name the system allows can be replaced.
bool replace(const std::string &target, mode_t mode, const Area &area) {
  std::string temporary = (std::filesystem::path(target).parent_path() / ".zorivel-dump.XXXXXX").string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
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

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

bool readable(const std::string &file) { return access(file.c_str(), R_OK) == 0; }

void set_environment(const char *name, const char *value) {
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

std::string program_folder() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : self.parent_path().string();
}

std::string load_failure(const std::string &file) {
  void *handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  const char *why = handle == nullptr ? dlerror() : nullptr;
  if (handle != nullptr) dlclose(handle);
  return why != nullptr ? why : "";
}

std::string file_of(const void *address) {
  Dl_info info{};
  return dladdr(address, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

Spare::Spare() : fd_(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)) {}
Spare::~Spare() {
  if (fd_ >= 0) close(fd_);
}

SetAside::SetAside(int fd) : fd_(fd) {
  scratch_ = memfd_create("zorivel-inspect", MFD_CLOEXEC);
  if (scratch_ < 0) return;
  saved_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && dup2(scratch_, fd) < 0) {
    const int cause = errno;
    close(saved_);
    saved_ = -1;
    errno = cause;
  }
}

SetAside::~SetAside() {
  std::string ignored;
  restore(ignored);
  if (scratch_ >= 0) close(scratch_);
}

bool SetAside::restore(std::string &text) {
  if (saved_ < 0) return true;
  const bool back = dup2(saved_, fd_) >= 0;
  int cause = errno;
  close(saved_);
  saved_ = -1;
  char buffer[4096];
  ssize_t n;
  off_t at = 0;
  while ((n = pread(scratch_, buffer, sizeof buffer, at)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  if (n < 0 && back) cause = errno;
  errno = cause;
  return back && n == 0;
}

bool read_image(const std::string &path, Area &area, std::string &error) {
  const std::string name = "image '" + path + "'";
  const int fd = open_now(path, O_RDONLY);
  if (fd < 0) {
    error = "cannot read " + name + ": " + reason();
    return false;
  }
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISREG(st.st_mode) && st.st_size != static_cast<off_t>(area.size())) {
    close(fd);
    error = name + " is " + std::to_string(st.st_size) + " bytes long, not " + std::to_string(area.size());
    return false;
  }
  // One byte more than an area tells a longer input from a whole one.
  unsigned char bytes[ZORIVEL_AREA_SIZE + 1];
  size_t got = 0;
  ssize_t n = 1;
  while (got < sizeof bytes && (n = read(fd, bytes + got, sizeof bytes - got)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += static_cast<size_t>(n);
  }
  const std::string failure = n < 0 ? reason() : "";
  close(fd);
  if (n < 0)
    error = "cannot read " + name + ": " + failure;
  else if (got == 0 && known && S_ISFIFO(st.st_mode))
    error = "cannot read " + name + ": no process writes to it";
  else if (got != area.size())
    error = got > area.size() ? name + " is longer than " + std::to_string(area.size()) + " bytes"
                              : name + " is " + std::to_string(got) + " bytes long, not " +
                                    std::to_string(area.size());
  else
    std::memcpy(area.data(), bytes, area.size());
  return error.empty();
}

bool write_image(const std::string &path, const Area &area, std::string &error) {
  const auto failed = [&](const std::string &why) {
    error = "cannot write dump '" + path + "': " + why;
    return false;
  };
  const bool descriptor_path = names_a_descriptor(path);
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failed(reason());
  if (const int fd = exists ? standard_descriptor_of(st) : -1; fd >= 0) return write_all(fd, area) || failed(reason());
  if (const std::string refused = link_refused(path); !refused.empty()) return failed(refused);

  if (descriptor_path || (exists && !S_ISREG(st.st_mode))) {
    // O_APPEND: another process's file is added to, never overwritten.
    const int out = open_now(path, O_WRONLY | O_APPEND);
    if (out < 0) return failed(errno == ENXIO ? "no process reads it" : reason());
    const bool written = write_all(out, area);
    const int cause = errno;
    if (close(out) != 0 && written) return failed(reason());
    errno = cause;
    return written || failed(reason());
  }
  if (!exists) {
    // A new file, as open with O_CREAT would make it.
    const mode_t mask = umask(0);
    umask(mask);
    return replace(path, 0666 & ~mask, area) || failed(reason());
  }
  // Through a symbolic link the file it names is replaced, not the link.
  std::error_code unresolved;
  const std::filesystem::path real = std::filesystem::canonical(path, unresolved);
  const std::string target = unresolved ? path : real.string();
  // A rename would replace a file that may not be written to.
  if (access(target.c_str(), W_OK) != 0) return failed(reason());
  return replace(target, st.st_mode & 07777, area) || failed(reason());
}

bool finish_output(std::string_view text, std::string &error) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = written && std::fflush(stdout) == 0;
  const int saved = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (written && flushed && closed) return true;
  const int cause = written && flushed ? errno : saved;
  error = std::string("cannot write standard output: ") +
          (cause != 0 ? std::strerror(cause) : "write failed");
  return false;
}

}  // namespace zorivel::inspect::sys
