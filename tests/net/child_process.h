#pragma once
// A program started by a test and ended by its process id when the test is done.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_process.h"

namespace net_testing {

// Like testing_support::Process, but a line that did not come reads as "".
class ChildProcess : public testing_support::Process {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& stderrFile = "")
      : Process(argv, Options{.extraFd = -1, .stderrFile = stderrFile}) {}
  std::string ReadLine(std::chrono::milliseconds timeout) { return Process::ReadLine(timeout).value_or(""); }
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

using testing_support::SourceDir;

}  // namespace net_testing
