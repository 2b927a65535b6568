// The Windows version of system.h (MinGW-w64, msvcrt, the C runtime libcob
// uses, so both share the standard streams). Every file is opened in binary
// mode: in text mode the C runtime would write a 0x0A byte of an area as
// 0x0D 0x0A.
#include "tools/inspect/system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zorivel::inspect::sys {

namespace {

std::string reason() { return std::strerror(errno); }

std::string windows_reason(DWORD code) {
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                           text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
  return n > 0 ? std::string(text, n) : "error " + std::to_string(code);
}

bool write_all(int fd, const Area &area) {
  size_t done = 0;
  while (done < area.size()) {
    const int n = _write(fd, area.data() + done, static_cast<unsigned>(area.size() - done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The volume and index that tell one file from another, or false.
bool identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION &info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

// Standard output or error when it is the file at path, or -1.
int standard_descriptor_of(const std::string &path) {
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION named{};
  const bool known = identity(file, named);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!known) return -1;
  for (const int fd : {standard_output, standard_error}) {
    BY_HANDLE_FILE_INFORMATION open_file{};
    if (identity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), open_file) &&
        open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
        open_file.nFileIndexHigh == named.nFileIndexHigh && open_file.nFileIndexLow == named.nFileIndexLow)
      return fd;
  }
  return -1;
}

// Writes a temporary file beside target and moves it over target
// (MoveFileEx, the replacing rename); the temporary file is removed on
// failure. Fails with errno set.
bool replace(const std::string &target, const Area &area) {
  std::filesystem::path folder = std::filesystem::path(target).parent_path();
  if (folder.empty()) folder = ".";
  char temporary[MAX_PATH];
  if (GetTempFileNameA(folder.string().c_str(), "zor", 0, temporary) == 0) {
    errno = EACCES;
    return false;
  }
  const int fd = _open(temporary, _O_WRONLY | _O_BINARY | _O_TRUNC);
  bool ok = fd >= 0 && write_all(fd, area);
  int saved = errno;
  if (fd >= 0 && _close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && MoveFileExA(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
    return true;
  if (ok) saved = EACCES;
  DeleteFileA(temporary);
  errno = saved;
  return false;
}

}  // namespace

// Windows has neither SIGPIPE nor SIGXFSZ: a failed write is reported as it
// is. Instead, before the runtime starts, the standard streams are put in
// binary mode, so that --dump - and the formats write their bytes as they
// are (the lines end with LF, as on every host).
void ignore_write_signals() {
  _setmode(standard_output, _O_BINARY);
  _setmode(standard_error, _O_BINARY);
}

bool descriptor_open(int fd) { return _get_osfhandle(fd) != -1; }

bool readable(const std::string &file) { return _access(file.c_str(), 4) == 0; }

void set_environment(const char *name, const char *value) {
  // An empty value removes the variable.
  _putenv_s(name, value != nullptr ? value : "");
}

std::string program_folder() {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n == sizeof self) return {};
  return std::filesystem::path(std::string(self, n)).parent_path().string();
}

std::string load_failure(const std::string &file) {
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) return windows_reason(GetLastError());
  FreeLibrary(module);
  return {};
}

std::string file_of(const void *address) {
  HMODULE module = nullptr;
  char file[MAX_PATH];
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(address), &module) == 0)
    return {};
  const DWORD n = GetModuleFileNameA(module, file, sizeof file);
  return n == 0 || n == sizeof file ? std::string() : std::string(file, n);
}

Spare::Spare() : fd_(_dup(standard_output)) {}
Spare::~Spare() {
  if (fd_ >= 0) _close(fd_);
}

// Windows has no memory file: the scratch is a temporary file that the
// system deletes when it is closed.
SetAside::SetAside(int fd) : fd_(fd) {
  char folder[MAX_PATH], name[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, "zor", 0, name) == 0) {
    errno = EACCES;
    return;
  }
  scratch_ = _open(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY | _O_SHORT_LIVED);
  if (scratch_ < 0) return;
  saved_ = _dup(fd);
  if (saved_ >= 0 && _dup2(scratch_, fd) < 0) {
    const int cause = errno;
    _close(saved_);
    saved_ = -1;
    errno = cause;
  }
}

SetAside::~SetAside() {
  std::string ignored;
  restore(ignored);
  if (scratch_ >= 0) _close(scratch_);
}

bool SetAside::restore(std::string &text) {
  if (saved_ < 0) return true;
  const bool back = _dup2(saved_, fd_) >= 0;
  int cause = errno;
  _close(saved_);
  saved_ = -1;
  char buffer[4096];
  int n = _lseek(scratch_, 0, SEEK_SET) == 0 ? 1 : -1;
  while (n > 0 && (n = _read(scratch_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  if (n < 0 && back) cause = errno;
  errno = cause;
  return back && n == 0;
}

bool read_image(const std::string &path, Area &area, std::string &error) {
  const std::string name = "image '" + path + "'";
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = "cannot read " + name + ": " + reason();
    return false;
  }
  struct _stat64 st {};
  const bool known = _fstat64(fd, &st) == 0;
  if (known && (st.st_mode & _S_IFREG) != 0 && st.st_size != static_cast<__int64>(area.size())) {
    _close(fd);
    error = name + " is " + std::to_string(st.st_size) + " bytes long, not " + std::to_string(area.size());
    return false;
  }
  // One byte more than an area tells a longer input from a whole one.
  unsigned char bytes[ZORIVEL_AREA_SIZE + 1];
  size_t got = 0;
  int n = 1;
  while (got < sizeof bytes && (n = _read(fd, bytes + got, static_cast<unsigned>(sizeof bytes - got))) > 0)
    got += static_cast<size_t>(n);
  const std::string failure = n < 0 ? reason() : "";
  _close(fd);
  if (n < 0)
    error = "cannot read " + name + ": " + failure;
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
  struct _stat64 st {};
  const bool exists = _stat64(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failed(reason());
  if (const int fd = exists ? standard_descriptor_of(path) : -1; fd >= 0)
    return write_all(fd, area) || failed(reason());
  if (exists && (st.st_mode & _S_IFREG) == 0) {
    // A device (NUL, CON): written to, never replaced.
    const int out = _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_APPEND);
    if (out < 0) return failed(reason());
    const bool written = write_all(out, area);
    const int cause = errno;
    if (_close(out) != 0 && written) return failed(reason());
    errno = cause;
    return written || failed(reason());
  }
  // The replacing move would replace a file that may not be written to.
  if (exists && _access(path.c_str(), 2) != 0) return failed(reason());
  return replace(path, area) || failed(reason());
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
