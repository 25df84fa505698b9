#pragma once
// Programs a test starts (Xvfb, the stand-ins, proxy servers): standard output
// on a pipe the test reads lines from, ended by their process id — SIGTERM,
// then SIGKILL when they have not gone within five seconds.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class Process {
 public:
  struct Options {
    int extraFd = -1;        // handed to the child as file descriptor 3 when >= 0
    std::string stderrFile;  // standard error appended there when not empty
  };

  // Starts argv[0] (looked up on PATH); throws when it cannot be started.
  explicit Process(const std::vector<std::string>& argv) : Process(argv, Options{}) {}
  Process(const std::vector<std::string>& argv, const Options& options);
  ~Process() { Stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void Stop();
  // Waits up to `limit` for the process to end by itself and reaps it; its
  // wait status, or nullopt when it still runs (Stop then ends it).
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The next line of standard output, or nullopt after `limit` or at its end.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
};

// The source tree (TESSAVO_SOURCE_DIR, set by ctest), for the stand-ins' scripts.
std::string SourceDir();

// True once `pid` is gone or only a zombie waiting for its new parent: a
// grandchild ended with its group is reaped by whoever inherits it, not by us.
bool ProcessEnded(pid_t pid);

}  // namespace testing_support
