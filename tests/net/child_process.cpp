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

// The port is known to be free only at the moment of the call; another process may take it before
// the caller binds it.
std::uint16_t FreePort() {
  net::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding with sin_port left at zero lets the kernel choose a port, and getsockname then reads
  // that choice back into address.
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  return ntohs(address.sin_port);
}

// Each connect attempt can take up to 500 ms, so a call may return up to about half a second after
// `timeout`. It returns true on the first connection that succeeds.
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

StandIn::StandIn(const std::string& logPath, std::vector<std::string> extraArgs)
    : process_([&] {
        std::vector<std::string> argv = {
            "/usr/bin/python3", SourceDir() + "/sim/web/web_services.py", "--port", "0", "--log", logPath};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        return argv;
      }()) {
  // On timeout ChildProcess::ReadLine returns "", which fails the prefix check, so the exception
  // then carries an empty reason.
  std::string line = process_.ReadLine(std::chrono::seconds(20));
  if (line.rfind("READY ", 0) != 0) throw std::runtime_error("stand-in did not start: " + line);
  // For example, "READY 8123" gives substr(6) = "8123" and port 8123. std::stoi throws if no
  // number follows the prefix.
  port_ = static_cast<std::uint16_t>(std::stoi(line.substr(6)));
}

void StandIn::Control(const std::string& pathAndQuery) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  net::IoStatus status;
  net::UniqueFd fd = net::ConnectTcp(address, std::chrono::seconds(5), status);
  // For example, Control("x?y=1") sends "GET /_sim/x?y=1 HTTP/1.0" followed by an empty header
  // block.
  std::string request = "GET /_sim/" + pathAndQuery + " HTTP/1.0\r\n\r\n";
  net::WriteAll(fd.get(), request, std::chrono::seconds(5));
  unsigned char reply[256];
  std::size_t count = 0;
  net::ReadExactly(fd.get(), reply, sizeof reply, std::chrono::seconds(5), count);
}

}  // namespace net_testing
