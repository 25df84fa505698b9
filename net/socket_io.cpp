/*
 * Wraps POSIX TCP sockets. Names resolve to one IPv4 address, and sockets are opened non-blocking
 * and then connected. Any write, read or connect that would block waits in poll() for at most the
 * given time-out. EINTR restarts the call or the wait, and results come back as IoStatus rather
 * than errno.
 */
#include "net/socket_io.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net {

void UniqueFd::Reset(int fd) {
  // A negative value means nothing is owned, so nothing is closed.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::optional<sockaddr_in> ResolveIpv4(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return std::nullopt;
  sockaddr_in address{};
  // With AF_INET in the hints the first result is a sockaddr_in, so copying its size is exact.
  // Family and port are set afterwards because the lookup named no service.
  std::memcpy(&address, found->ai_addr, sizeof address);
  ::freeaddrinfo(found);
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return address;
}

bool IsUnsetAddress(const sockaddr_in& address) {
  // Anything but AF_INET counts as unset, and so does a zero address with a zero port. A zero
  // address with a port set does not.
  return address.sin_family != AF_INET || (address.sin_addr.s_addr == 0 && address.sin_port == 0);
}

namespace {

int PollMillis(std::chrono::milliseconds timeout) {
  // A negative time-out becomes -1, which poll takes as no limit; anything above the largest int
  // is clamped to it.
  if (timeout.count() < 0) return -1;
  return timeout.count() > 0x7fffffff ? 0x7fffffff : static_cast<int>(timeout.count());
}

// Waits for `events` on `fd`; EINTR restarts the wait with the full time-out,
// which only lengthens it slightly and never loses the event.
IoStatus WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd entry{fd, events, 0};
  for (;;) {
    int ready = ::poll(&entry, 1, PollMillis(timeout));
    if (ready > 0) return IoStatus::kOk;
    if (ready == 0) return IoStatus::kTimeout;
    if (errno != EINTR) return IoStatus::kError;
  }
}

}  // namespace

UniqueFd OpenTcpSocket() {
  return UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
}

IoStatus ConnectSocket(int fd, const sockaddr_in& address, std::chrono::milliseconds timeout) {
  int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0) {
    // A non-blocking connect normally gives EINPROGRESS. Writability then marks the outcome, and
    // SO_ERROR tells whether it succeeded.
    if (errno != EINPROGRESS) return IoStatus::kError;
    IoStatus status = WaitFor(fd, POLLOUT, timeout);
    if (status != IoStatus::kOk) return status;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return IoStatus::kError;
  }
  // Requests are written whole; there is nothing to gain from Nagle's delay.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return IoStatus::kOk;
}

UniqueFd ConnectTcp(const sockaddr_in& address, std::chrono::milliseconds timeout, IoStatus& status) {
  UniqueFd fd = OpenTcpSocket();
  // Set to kError first, so a failed socket() call reports it.
  status = IoStatus::kError;
  if (!fd.valid()) return {};
  status = ConnectSocket(fd.get(), address, timeout);
  if (status != IoStatus::kOk) return {};
  return fd;
}

IoStatus WriteAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE, which ends in kError here, instead of
    // SIGPIPE.
    ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The time-out bounds each wait, not the whole write, so a slow but steady peer can take
      // longer in total.
      IoStatus waited = WaitFor(fd, POLLOUT, timeout);
      if (waited != IoStatus::kOk) return waited;
      continue;
    }
    return IoStatus::kError;
  }
  return IoStatus::kOk;
}

IoStatus ReadExactly(int fd, unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout,
                     std::size_t& count) {
  count = 0;
  while (count < size) {
    ssize_t got = ::recv(fd, buffer + count, size - count, 0);
    if (got > 0) {
      count += static_cast<std::size_t>(got);
      continue;
    }
    // count keeps the bytes stored before the close, so a caller can tell a short reply from none.
    if (got == 0) return IoStatus::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      IoStatus waited = WaitFor(fd, POLLIN, timeout);
      if (waited != IoStatus::kOk) return waited;
      continue;
    }
    return IoStatus::kError;
  }
  return IoStatus::kOk;
}

IoStatus ReadSome(int fd, unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout,
                  std::size_t& count) {
  count = 0;
  for (;;) {
    // Tried before polling, so bytes already buffered come back without a wait.
    ssize_t got = ::recv(fd, buffer, size, 0);
    if (got > 0) {
      count = static_cast<std::size_t>(got);
      return IoStatus::kOk;
    }
    if (got == 0) return IoStatus::kClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoStatus::kError;
    IoStatus waited = WaitFor(fd, POLLIN, timeout);
    if (waited != IoStatus::kOk) return waited;
  }
}

}  // namespace net
