#pragma once
// The stand-in Skype client (sim/skype) as a child process on the test's X
// display, with its control socket. Ended by its process id.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/test_process.h"

namespace testing_support {

class StandInSkype {
 public:
  // Starts the stand-in with `scenario` and waits until it announces itself.
  StandInSkype(const std::filesystem::path& scenario, const std::filesystem::path& folder)
      : control_(folder / "skype.sock") {
    const std::string script = SourceDir() + "/sim/skype/skype_client.py";
    const std::string transcript = (folder / "skype-transcript.jsonl").string();
    std::vector<std::string> args = {"/usr/bin/python3", script,      "--scenario",
                                     scenario.string(),  "--control", control_.string(),
                                     "--transcript",     transcript};
    process_ = std::make_unique<Process>(args);
    // "READY <window id>" once the API window is announced.
    const std::string line = process_->ReadLine(std::chrono::seconds(60)).value_or("");
    ready_ = line.rfind("READY ", 0) == 0;
  }
  StandInSkype(const StandInSkype&) = delete;
  StandInSkype& operator=(const StandInSkype&) = delete;

  bool Ready() const { return ready_; }

  // One control command; returns the reply line without its end.
  std::string Command(const std::string& command) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", control_.c_str());
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const std::string line = command + "\n";
      if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        char c;
        while (::read(fd, &c, 1) == 1 && c != '\n') reply += c;
      }
    }
    ::close(fd);
    return reply;
  }

 private:
  std::filesystem::path control_;
  std::unique_ptr<Process> process_;  // ended by its pid with this object
  bool ready_ = false;
};

}  // namespace testing_support
