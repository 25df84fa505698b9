#pragma once
// Blocking-style socket helpers with deadlines: every wait goes through poll(), so
// a silent peer costs a time-out, never a thread held for ever.

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Owns one file descriptor; closes it when destroyed.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

enum class IoStatus {
  kOk,       // everything asked for was done
  kClosed,   // the peer closed the connection (end of stream) before that
  kError,    // a socket call failed
  kTimeout,  // nothing moved for the whole time-out
};

// Resolves `host` (a name or a dotted address) with getaddrinfo and returns the
// first IPv4 address with `port` filled in, or nothing when the lookup fails.
std::optional<sockaddr_in> ResolveIpv4(const std::string& host, std::uint16_t port);

// Something that turns a host and port into an IPv4 address the way ResolveIpv4
// does; tests replace the real lookup with one that counts or never answers.
using Resolver = std::function<std::optional<sockaddr_in>(const std::string& host, std::uint16_t port)>;

// True when the address was never filled (all zero): connecting there is pointless.
bool IsUnsetAddress(const sockaddr_in& address);

// Opens a TCP socket and connects it within `timeout`. Returns an invalid fd
// and sets `status` (kError or kTimeout) on failure.
UniqueFd ConnectTcp(const sockaddr_in& address, std::chrono::milliseconds timeout, IoStatus& status);

// The two halves of ConnectTcp, for a caller that must know the socket before
// the connection is made (to shut it down from another thread): a non-blocking
// TCP socket (invalid when none could be made), and its connection.
UniqueFd OpenTcpSocket();
IoStatus ConnectSocket(int fd, const sockaddr_in& address, std::chrono::milliseconds timeout);

// Writes all of `bytes`; `timeout` bounds each wait for the socket to take more.
// Never raises SIGPIPE: a peer that went away gives kError.
IoStatus WriteAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout);

// Reads until `size` bytes are stored, the peer closes, a read fails or nothing
// arrives for `timeout`. `count` receives the number of bytes stored.
IoStatus ReadExactly(int fd, unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout,
                     std::size_t& count);

// Waits up to `timeout` for bytes and stores what one read gives (at most
// `size`, at least one). kOk with `count` > 0, or kClosed, kError, kTimeout
// with `count` 0. A caller that loops on it decides how long the whole
// reading may take, which ReadExactly cannot: a peer that sends a byte now
// and then keeps ReadExactly going for as long as it likes.
IoStatus ReadSome(int fd, unsigned char* buffer, std::size_t size, std::chrono::milliseconds timeout,
                  std::size_t& count);

}  // namespace net
