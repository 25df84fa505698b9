#pragma once
// A program started by a test and ended by its process id when the test is done.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace net_testing {

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH) with its standard output on a pipe the test
  // can read lines from; standard error goes to `stderrFile` when given.
  explicit ChildProcess(std::vector<std::string> argv, const std::string& stderrFile = "");
  ~ChildProcess();  // SIGTERM, then SIGKILL if it has not gone within 5 s
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output, or "" after `timeout` or at its end.
  std::string ReadLine(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
};

// A loopback port that was free a moment ago (for servers that cannot take port 0).
std::uint16_t FreePort();

// Waits until something accepts connections on 127.0.0.1:port; false after `timeout`.
bool WaitForPort(std::uint16_t port, std::chrono::milliseconds timeout);

// The stand-in web services, started on a free port with its request log at `logPath`.
class StandIn {
 public:
  explicit StandIn(const std::string& logPath, std::vector<std::string> extraArgs = {});
  std::uint16_t port() const { return port_; }
  // Sends one control request (path and query under /_sim/) and waits for its answer.
  void Control(const std::string& pathAndQuery);

 private:
  ChildProcess process_;
  std::uint16_t port_ = 0;
};

std::string SourceDir();

}  // namespace net_testing
