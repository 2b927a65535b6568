// The operating system's part: first the calls that differ between POSIX
// and Windows, then the steps both take through the C runtime's POSIX
// names (MinGW-w64's msvcrt has them). On Windows every file is opened in
// binary mode: in text mode a 0x0A byte would be written as 0x0D 0x0A.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/inspect/inspect.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zorivel::inspect::sys {

#ifdef _WIN32
static constexpr int open_flags = _O_BINARY | _O_NOINHERIT;

// No memory file: a temporary file that the system deletes once closed.
static int scratch_file(size_t) {
  char folder[MAX_PATH], name[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, "zor", 0, name) == 0) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return -1;
  }
  return _open(name, _O_RDWR | _O_TRUNC | _O_TEMPORARY | _O_SHORT_LIVED | open_flags);
}

// A folder cannot be opened as a file: said as POSIX says it.
static int open_image(const std::string &path) {
  const int fd = _open(path.c_str(), _O_RDONLY | open_flags);
  std::error_code unknown;
  if (fd < 0 && errno == EACCES && std::filesystem::is_directory(path, unknown)) errno = EISDIR;
  return fd;
}

void prepare_streams() {
  _setmode(standard_output, _O_BINARY);
  _setmode(standard_error, _O_BINARY);
}

bool descriptor_open(int fd) { return _get_osfhandle(fd) != -1; }
void set_environment(const char *name, const char *value) { _putenv_s(name, value != nullptr ? value : ""); }
int duplicate(int fd) { return _dup(fd); }

// The file a module (null: the program) was loaded from, empty when it
// cannot be told.
static std::string loaded_file(HMODULE module) {
  char file[MAX_PATH];
  const DWORD n = GetModuleFileNameA(module, file, sizeof file);
  return n == 0 || n == sizeof file ? std::string() : std::string(file, n);
}

std::string program_folder() { return std::filesystem::path(loaded_file(nullptr)).parent_path().string(); }

std::string load_failure(const std::string &file) {
  if (HMODULE module = LoadLibraryA(file.c_str())) {
    FreeLibrary(module);
    return {};
  }
  const DWORD code = GetLastError();
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && std::strchr("\r\n .", text[n - 1]) != nullptr) --n;
  return n > 0 ? std::string(text, n) : "error " + std::to_string(code);
}

std::string file_of(const void *address) {
  HMODULE module = nullptr;
  const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  return GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &module) != 0 ? loaded_file(module) : "";
}
#else
static constexpr int open_flags = O_CLOEXEC | O_NOCTTY;

// A memory file sealed at twice keep bytes: past that a write fails, so
// whatever the module prints costs no more memory (and no file is made, so
// TMPDIR and a full or read-only /tmp do not matter).
static int scratch_file(size_t keep) {
  const int fd = memfd_create("zorivel-inspect", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd >= 0 && (ftruncate(fd, static_cast<off_t>(2 * keep)) != 0 ||
                  fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0)) {
    const int cause = errno;
    close(fd);
    errno = cause;
    return -1;
  }
  return fd;
}

// Not waiting for a writer of a FIFO: with none, the first read ends.
static int open_image(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | open_flags);
  if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
  close(fd);
  return -1;
}

void prepare_streams() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1; }
void set_environment(const char *name, const char *value) {
  static_cast<void>(value != nullptr ? setenv(name, value, 1) : unsetenv(name));
}
int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

std::string program_folder() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed || !self.is_absolute() ? std::string() : self.parent_path().string();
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
#endif

void release(int fd) { close(fd); }

// Reads (or writes) up to size bytes, all the descriptor gives (or takes):
// the count, or -1 with errno set.
static long transfer(int fd, unsigned char *data, size_t size, bool writing) {
  size_t done = 0;
  while (done < size) {
    const auto rest = static_cast<unsigned>(size - done);
    const long n = writing ? write(fd, data + done, rest) : read(fd, data + done, rest);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

int set_aside(int fd, size_t keep) {
  const int scratch = scratch_file(keep);
  const int saved = scratch < 0 ? -1 : duplicate(fd);
  const bool set = saved >= 0 && dup2(scratch, fd) >= 0;
  const int cause = errno;
  if (scratch >= 0) close(scratch);  // fd is the scratch file now, if set
  if (saved >= 0 && !set) close(saved);
  errno = cause;
  return set ? saved : -1;
}

std::optional<std::string> take_back(int fd, int saved, size_t keep) {
  // Until fd is put back it is the scratch file, whose offset is what was written.
  const long written = lseek(fd, 0, SEEK_CUR);
  std::string text(std::min(static_cast<size_t>(std::max(written, 0L)), keep + 1), '\0');
  const long got = written >= 0 && lseek(fd, 0, SEEK_SET) == 0
                       ? transfer(fd, reinterpret_cast<unsigned char *>(text.data()), text.size(), false)
                       : -1;
  int cause = errno;
  const bool back = dup2(saved, fd) >= 0;
  if (!back) cause = errno;
  close(saved);
  errno = cause;
  if (!back || got < 0) return std::nullopt;
  text.resize(static_cast<size_t>(got));
  return text;
}

Failure read_image(const std::string &path, Area &area) {
  const std::string name = "image '" + path + "'";
  const int fd = open_image(path);
  unsigned char bytes[ZORIVEL_AREA_SIZE + 1];
  const long got = fd < 0 ? -1 : transfer(fd, bytes, sizeof bytes, false);
  const std::string failure = got < 0 ? std::strerror(errno) : "";
  if (fd >= 0) close(fd);
  std::error_code unknown;
  if (got < 0) return {exit_image_file, "cannot read " + name + ": " + failure};
  if (got == 0 && std::filesystem::is_fifo(path, unknown))
    return {exit_image_file, "cannot read " + name + ": no process writes to it"};
  if (got != static_cast<long>(area.size()))
    return {exit_image_file,
            name + (got > ZORIVEL_AREA_SIZE ? " is longer than 577 bytes" : " is " + std::to_string(got) + " bytes long, not 577")};
  std::memcpy(area.data(), bytes, area.size());
  return {};
}

Failure write_image(const std::string &path, const Area &area) {
  const std::string name = "dump '" + path + "'";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | open_flags, 0666);
  struct stat st {};
  // Windows opens a device (NUL, CON) as if it were new.
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    errno = EEXIST;
  } else if (fd >= 0) {
    const bool whole = transfer(fd, const_cast<unsigned char *>(area.data()), area.size(), true) == static_cast<long>(area.size());
    const int cause = whole ? 0 : errno != 0 ? errno : EIO;
    if (close(fd) == 0 && whole) return {};
    std::remove(path.c_str());
    errno = cause != 0 ? cause : errno;
  }
  return {exit_image_file, errno != EEXIST ? "cannot write " + name + ": " + std::strerror(errno)
                                           : name + " exists: remove it first, or write the image to standard "
                                                    "output with --format raw"};
}

}  // namespace zorivel::inspect::sys
