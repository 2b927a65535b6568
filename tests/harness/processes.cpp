/*
 * Runs test bodies in forked children and captures what they write. in_fresh_process turns the
 * child's end into a failure of the calling test, while run_child hands status and output back for
 * the caller to judge. StdoutCapture redirects descriptor 1 within the current process instead,
 * and both captures go through unlinked temporary files.
 */
#include "tests/harness/processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace harness {
namespace {

int temp_file() {
  char name[] = "/tmp/zorivel-harness-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) {
    std::perror("mkstemp");
    std::abort();
  }
  // The open descriptor keeps the nameless file alive; it disappears when the last copy of the
  // descriptor is closed.
  unlink(name);
  return fd;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  // Descriptors copied by dup2 or fork share one file offset, which stands after the written text,
  // so reading has to rewind first.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  return out;
}

Ended wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("waitpid");
      std::abort();
    }
  }
  Ended e;
  e.exited = WIFEXITED(status);
  e.status = e.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  return e;
}

}  // namespace

void in_fresh_process(const std::function<void()> &body) {
  // Text still buffered at the fork would be copied into the child and written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0) << "fork failed";
  if (pid == 0) {
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // Failures recorded in the child's memory don't reach the parent, so the status carries them.
    // _exit skips the exit handlers inherited from the parent.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  Ended e = wait_for(pid);
  if (!e.exited)
    ADD_FAILURE() << "the test's process died of signal " << e.status;
  else if (e.status != 0)
    ADD_FAILURE() << "the test's process reported failures (above) or ended early, status "
                  << e.status;
}

Ended run_child(const std::function<void()> &body) {
  int out = temp_file();
  int err = temp_file();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return {};
  }
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  Ended e = wait_for(pid);
  e.out = read_all(out);
  e.err = read_all(err);
  close(out);
  close(err);
  return e;
}

StdoutCapture::StdoutCapture() {
  std::fflush(stdout);
  file_ = temp_file();
  saved_ = dup(1);
  dup2(file_, 1);
}

StdoutCapture::~StdoutCapture() {
  stop();
  if (file_ >= 0) close(file_);
}

void StdoutCapture::stop() {
  // A negative saved_ means the capture has ended, so the destructor can call this again after
  // text().
  if (saved_ < 0) return;
  // Buffered text must reach the file before descriptor 1 is switched back.
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  saved_ = -1;
  text_ = read_all(file_);
}

std::string StdoutCapture::text() {
  stop();
  return text_;
}

}  // namespace harness
