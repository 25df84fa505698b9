#include "app/process/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace process {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// A peer that connects and then says nothing is not waited for longer.
constexpr int kRequestWaitMs = 2000;

// The socket path of the channel listening now, for RemoveSocketFileNow. Set
// and cleared on the GUI thread; a fixed buffer, so reading it at _Exit
// allocates nothing.
std::mutex listeningMutex;  // guards listeningPath
char listeningPath[sizeof(sockaddr_un::sun_path)] = {};

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Reads up to `size` bytes until a line feed, the peer's end, `waitMs` or
// `stopFd` (when not -1) becoming readable.
std::string ReadLine(int fd, std::size_t size, int waitMs, int stopFd = -1) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (line.size() < size && (line.empty() || line.back() != '\n')) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) break;
    // poll() passes over a negative descriptor: without a stop pipe only `fd` counts.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) break;
    char buffer[16];
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, size - line.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  return line;
}

void WriteAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t put = ::send(fd, text, left, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text += put;
    left -= static_cast<std::size_t>(put);
  }
}

}  // namespace

std::unique_ptr<InstanceChannel> InstanceChannel::Listen(const std::filesystem::path& path,
                                                         std::function<void()> onShow) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  ::unlink(path.c_str());  // a socket file left by an instance that did not end cleanly
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // Only the user may connect (requests from anyone else are refused anyway).
  if (bound) ::chmod(path.c_str(), 0600);
  int stop[2] = {-1, -1};
  if (!bound || ::listen(fd, 4) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) {
    if (bound) ::unlink(path.c_str());
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<InstanceChannel> channel(
      new InstanceChannel(path, fd, stop[0], stop[1], std::move(onShow)));
  try {
    channel->thread_.Start([raw = channel.get()](std::stop_token stop) { raw->Run(stop); });
  } catch (const std::system_error&) {
    return nullptr;  // the destructor closes and removes what was made
  }
  std::lock_guard lock(listeningMutex);
  std::memcpy(listeningPath, address.sun_path, sizeof listeningPath);
  return channel;
}

void InstanceChannel::RemoveSocketFileNow() {
  std::lock_guard lock(listeningMutex);
  if (listeningPath[0] != '\0') ::unlink(listeningPath);
  listeningPath[0] = '\0';
}

InstanceChannel::InstanceChannel(std::filesystem::path path, int listenFd, int stopRead, int stopWrite,
                                 std::function<void()> onShow)
    : path_(std::move(path)),
      listenFd_(listenFd),
      stopRead_(stopRead),
      stopWrite_(stopWrite),
      onShow_(std::move(onShow)) {}

InstanceChannel::~InstanceChannel() {
  // The thread is joined before the sockets and the pipe it polls are closed.
  thread_.RequestStop();
  thread_.Join();
  ::close(listenFd_);
  ::close(stopRead_);
  ::close(stopWrite_);
  std::lock_guard lock(listeningMutex);
  if (path_.native() == listeningPath) listeningPath[0] = '\0';
  ::unlink(path_.c_str());
}

void InstanceChannel::Run(std::stop_token stop) {
  // Once written, the pipe stays readable: it ends the poll below, and also
  // the wait for the request of a peer that says nothing.
  std::stop_callback wake(stop, [this] {
    const char byte = 1;
    while (::write(stopWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
  });
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Serve(connection);
    ::close(connection);
  }
}

void InstanceChannel::Serve(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) return;
  if (ReadLine(connection, sizeof kShowRequest, kRequestWaitMs, stopRead_) != kShowRequest) return;
  if (onShow_) onShow_();
  WriteAll(connection, kAnswer);
}

bool InstanceChannel::AskToShow(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      WriteAll(fd, kShowRequest);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const bool answered =
          ReadLine(fd, sizeof kAnswer, static_cast<int>(std::max<long>(left.count(), 500))) == kAnswer;
      ::close(fd);
      return answered;
    }
    const int error = errno;
    ::close(fd);
    if (error != ECONNREFUSED && error != ENOENT && error != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace process
