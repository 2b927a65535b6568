// What the inspector asks of the operating system, in one place: signals,
// the environment, its own folder, module files and loading, setting a
// descriptor aside, and the image and output files. system.cpp is the POSIX version,
// system_windows.cpp the Windows one (binary I/O, MoveFileEx for the replace,
// LoadLibrary and GetModuleFileName, ';' between folders, ".dll").
#ifndef ZORIVEL_INSPECT_SYSTEM_H
#define ZORIVEL_INSPECT_SYSTEM_H

#include <string>
#include <string_view>

#include "tools/inspect/inspect.h"

namespace zorivel::inspect::sys {

#ifdef _WIN32
inline constexpr char folder_separator = ';';  // in COB_LIBRARY_PATH
inline constexpr const char *module_suffix = ".dll";
#else
inline constexpr char folder_separator = ':';  // in COB_LIBRARY_PATH
inline constexpr const char *module_suffix = ".so";
#endif
inline constexpr int standard_output = 1, standard_error = 2;

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file-size limit
// makes a write fail (EPIPE, EFBIG) and be reported. Called before the
// runtime starts: libcob installs no handler for a signal that is ignored.
void ignore_write_signals();

bool descriptor_open(int fd);
bool readable(const std::string &file);
// Sets the variable name to value, or removes it where value is null.
void set_environment(const char *name, const char *value);

// The folder of the running program, or empty when it cannot be told.
std::string program_folder();

// The loader's reason why file cannot be loaded (empty when it can be).
std::string load_failure(const std::string &file);

// The file of the loaded module that holds address, or empty.
std::string file_of(const void *address);

// While it lives, what is written to descriptor fd goes to memory instead
// (no file is made, so TMPDIR and a full or read-only /tmp do not matter).
class SetAside {
 public:
  explicit SetAside(int fd);
  SetAside(const SetAside &) = delete;
  SetAside &operator=(const SetAside &) = delete;
  ~SetAside();
  // False, with errno set, when fd could not be set aside.
  bool ok() const { return saved_ >= 0; }
  // Puts fd back and sets text to what was written meanwhile. False, with
  // errno set, when either fails. Safe to call once more (it does nothing).
  bool restore(std::string &text);

 private:
  int fd_;
  int scratch_ = -1;
  int saved_ = -1;
};

// A descriptor kept unused while it lives, for a later open to have.
class Spare {
 public:
  Spare();
  Spare(const Spare &) = delete;
  Spare &operator=(const Spare &) = delete;
  ~Spare();
  bool ok() const { return fd_ >= 0; }  // false, with errno set, when none was free

 private:
  int fd_;
};

// Reads the image at path into area, in constant memory: a regular file's
// size is checked before it is read; anything else (a pipe, a device) is
// read up to one byte more than an area, and a FIFO with no writer is an
// error at once. On failure area is unspecified, error is set (naming the
// file) and the result is false.
bool read_image(const std::string &path, Area &area, std::string &error);

// Writes area to path. A regular file (or a path that names nothing yet)
// gets a temporary file in the same folder, renamed into place only once it
// is whole and closed, so a failed write leaves the old file as it was; a
// file that may not be written to is refused. Never replaced but written
// directly: standard output or error when path is the same file (at its
// own offset), a device or pipe (a FIFO with no reader is an error at
// once), and a /dev/std*, /dev/fd/* or /proc/*/fd/* path (opened to
// append). A final symbolic link in a sticky world-writable folder, owned
// neither by the user nor by the folder's owner, is refused as the
// kernel's protected_symlinks refuses it. False, with error set, on failure.
bool write_image(const std::string &path, const Area &area, std::string &error);

// Writes text to standard output, flushes and closes it. Returns false and
// sets error (with the reason) when any of them fails.
bool finish_output(std::string_view text, std::string &error);

}  // namespace zorivel::inspect::sys

#endif
