#include "child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "net/socket_io.h"

extern char** environ;

namespace net_testing {

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& stderrFile) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (!stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  stdout_ = pipeFds[0];
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // A process descriptor turns "has it ended?" into something poll() can wait on.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd >= 0) {
      pollfd entry{pidFd, POLLIN, 0};
      if (::poll(&entry, 1, 5000) <= 0) ::kill(pid_, SIGKILL);
      ::close(pidFd);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (stdout_ >= 0) ::close(stdout_);
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd entry{stdout_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return "";
    char chunk[512];
    ssize_t got = ::read(stdout_, chunk, sizeof chunk);
    if (got <= 0) return "";
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::uint16_t FreePort() {
  net::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

bool WaitForPort(std::uint16_t port, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  while (std::chrono::steady_clock::now() < deadline) {
    net::IoStatus status;
    if (net::ConnectTcp(address, std::chrono::milliseconds(500), status).valid()) return true;
    // The server is still starting; try again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string SourceDir() {
  const char* dir = std::getenv("TESSAVO_SOURCE_DIR");
  return dir ? dir : ".";
}

StandIn::StandIn(const std::string& logPath, std::vector<std::string> extraArgs)
    : process_([&] {
        std::vector<std::string> argv = {
            "/usr/bin/python3", SourceDir() + "/sim/web/web_services.py", "--port", "0", "--log", logPath};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        return argv;
      }()) {
  std::string line = process_.ReadLine(std::chrono::seconds(20));
  if (line.rfind("READY ", 0) != 0) throw std::runtime_error("stand-in did not start: " + line);
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(6)));
}

void StandIn::Control(const std::string& pathAndQuery) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  net::IoStatus status;
  net::UniqueFd fd = net::ConnectTcp(address, std::chrono::seconds(5), status);
  std::string request = "GET /_sim/" + pathAndQuery + " HTTP/1.0\r\n\r\n";
  net::WriteAll(fd.get(), request, std::chrono::seconds(5));
  unsigned char reply[256];
  std::size_t count = 0;
  net::ReadExactly(fd.get(), reply, sizeof reply, std::chrono::seconds(5), count);
}

}  // namespace net_testing
