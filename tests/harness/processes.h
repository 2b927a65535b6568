// Child processes and captured output. One process holds one loaded module
// whose static state only moves forward, so every test runs in a child of
// the process that loaded the module: each starts on a module that was
// loaded and never called.
#ifndef ZORIVEL_HARNESS_PROCESSES_H
#define ZORIVEL_HARNESS_PROCESSES_H

#include <functional>
#include <string>

namespace harness {

// Runs body in a child process and reports there, through the usual
// GoogleTest output, what fails; the calling test fails when the child
// fails, crashes or ends early.
void in_fresh_process(const std::function<void()> &body);

// How a child ended and what it wrote.
struct Ended {
  bool exited = false;  // by exit, not by a signal
  int status = -1;      // exit status, or the signal number
  std::string out, err;
};

// Runs body in a child process whose standard output and error go to files;
// the child ends with status 0 if body returns.
Ended run_child(const std::function<void()> &body);

// Captures what is written to file descriptor 1 from construction to
// text(); stdout is flushed at both ends.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;
  // Stops the capture (if running) and returns what was written.
  std::string text();

 private:
  void stop();
  int saved_ = -1;
  int file_ = -1;
  std::string text_;
};

}  // namespace harness

#endif
