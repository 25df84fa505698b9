#pragma once
// The stand-in Skype client (sim/skype) as a child process on the test's X
// display, with its control socket. Ended by its process id.

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace app_test {

class StandInSkype {
 public:
  // Starts the stand-in with `scenario` and waits until it announces itself.
  StandInSkype(const std::filesystem::path& scenario, const std::filesystem::path& folder)
      : control_(folder / "skype.sock") {
    const std::string source = std::getenv("TESSAVO_SOURCE_DIR") ? std::getenv("TESSAVO_SOURCE_DIR") : ".";
    const std::string script = source + "/sim/skype/skype_client.py";
    const std::string transcript = (folder / "skype-transcript.jsonl").string();
    std::vector<std::string> args = {"/usr/bin/python3", script,      "--scenario",
                                     scenario.string(),  "--control", control_.string(),
                                     "--transcript",     transcript};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // "READY <window id>" once the API window is announced.
    std::string line;
    char c;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    ready_ = line.rfind("READY ", 0) == 0;
  }
  ~StandInSkype() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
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
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace app_test
