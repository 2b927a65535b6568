/*
 * Tests descriptor 1 and sends the finished text through stdio, closing stdout, so nothing can be
 * printed after finish_output.
 */
#include "tools/inspect/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorivel::inspect {

bool standard_output_open() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

bool finish_output(std::string_view text, std::string &error) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = written && std::fflush(stdout) == 0;
  const int saved = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (written && flushed && closed) return true;
  // When only fclose failed, errno is its own; otherwise saved holds the earlier reason, which
  // fclose could have overwritten.
  const int cause = written && flushed ? errno : saved;
  error = std::string("cannot write standard output: ") +
          (cause != 0 ? std::strerror(cause) : "write failed");
  return false;
}

}  // namespace zorivel::inspect
