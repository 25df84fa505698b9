#pragma once
// WebClient: one HTTP/1.0 exchange per connection over plain TCP, directly or
// through an HTTP, SOCKS5 or SOCKS4 proxy. The caller builds the request bytes and
// searches the raw reply; the client does the connection work and returns one
// result code: the count of bytes received (> 0), 0 when nothing came back or the
// proxy handshake failed, -1 when the connection failed or the request was not
// written.

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/proxy_values.h"
#include "net/service_address.h"
#include "net/socket_io.h"
#include "net/socks.h"

namespace net {

// How long a request may wait. A time-out ends the request like a failed read:
// -1, whatever had been received.
struct WebTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds idle{30'000};  // longest wait for the next byte, or for room to write
};
inline constexpr WebTimeouts kDefaultWebTimeouts{};

enum class ProxyType { kHttp = 0, kSocks5 = 1, kSocks4 = 2 };
// The stored ProxyType value as what it means; a number that names no type
// is an HTTP proxy.
constexpr ProxyType ProxyTypeOf(int stored) {
  return stored == 1 ? ProxyType::kSocks5 : stored == 2 ? ProxyType::kSocks4 : ProxyType::kHttp;
}

// Why an exchange ended the way it did; the count stays the public face.
enum class Failure {
  kNone,
  kBadArguments,  // no buffer to hold even the closing zero byte
  kNoAddress,     // the target (or proxy) host did not resolve, or the proxy values were refused
  kConnectFailed,
  kConnectTimeout,
  kHandshake,  // see Outcome::handshake
  kWriteFailed,
  kNothingReceived,  // the peer closed without sending a byte
  kReadFailed,
  kReadTimeout,
  kAborted,   // a stop was requested: whatever arrived is not a reply
  kDeadline,  // the caller's deadline for the whole exchange passed first
};
std::string_view FailureName(Failure failure);

struct Outcome {
  int count = -1;
  Failure failure = Failure::kNone;  // kNone also when a full buffer cut the reply
  socks::Error handshake = socks::Error::kNone;
  bool truncated = false;  // the reply filled the buffer; the rest was not read
};

class WebClient {
 public:
  using Clock = std::chrono::steady_clock;

  // No target, no proxy. The service address override is taken from the
  // environment; trace lines go to the process's debug log.
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Stores the service host (at most 99 bytes) and port; a longer host is refused
  // with "ERROR, host name too long\n" on standard error, keeping the previous
  // target. No lookup happens here: clients are set up on the window's thread,
  // where a name server that does not answer would freeze the program. The first
  // request looks the host up on the thread that sends it (see Exchange).
  bool SetTarget(int port, std::string_view host);

  // Enables the proxy and stores its values; like SetTarget it looks nothing up.
  // Refused values (see CheckProxyValues) leave the proxy enabled with no usable
  // address, and so does a host the first request cannot resolve: requests fail
  // rather than bypass the user's proxy.
  ProxyResult SetProxy(std::string_view host, int port, int type, std::string_view user,
                       std::string_view password);
  void ClearProxy();

  // The "Proxy-Authorization: Basic ...\r\n" line a request through this client
  // carries, or empty. Only an HTTP proxy reads it: through a SOCKS tunnel it
  // would reach the service itself, in plain text, so SOCKS proxies (which get
  // the user name in their handshake) and direct connections get none. Request
  // builders ask the client that will send, so the line always matches the
  // proxy values the client holds.
  std::string ProxyAuthorizationLine() const;

  // One complete exchange. The reply is stored as received, at most capacity - 1
  // bytes, and followed by a zero byte. Only a reply that ends with the peer's
  // close, or fills the buffer (cut there), counts: after a failed read or a
  // time-out part-way the result is -1 and the buffer holds an empty text.
  // Threads sharing a client run one after the other; each exchange opens and
  // closes its own connection.
  // Addresses are looked up when an exchange first needs them and kept for the
  // next ones; a lookup that fails writes "ERROR, no such host\n" to standard
  // error and the exchange fails with kNoAddress (-1). A new target or proxy, or a
  // kept address that could not be connected to, is looked up afresh next time.
  int Request(const char* request, int requestLength, char* response, int capacity);
  int Request(std::string_view request, std::span<char> response);
  Outcome Exchange(std::string_view request, std::span<char> response);

  // The same, ended from outside: a stop request shuts the connection down, so
  // a lookup, connect, proxy handshake or read in progress ends at once and the
  // exchange fails with kAborted (-1), whatever bytes had arrived. A lookup
  // cannot be interrupted; it is left to finish on a helper thread of its own.
  // Waiting for another thread's exchange on this client ends on stop too.
  int Request(std::string_view request, std::span<char> response, std::stop_token stop);
  Outcome Exchange(std::string_view request, std::span<char> response, std::stop_token stop);

  // The same with one deadline for all of it: the wait for the turn, the
  // lookup, the connection, the handshake, writing and reading end when it
  // passes, however the peer paces its bytes (the time-outs above bound each
  // wait, not the whole). The exchange then fails with kDeadline (-1),
  // whatever bytes had arrived.
  int Request(std::string_view request, std::span<char> response, std::stop_token stop,
              Clock::time_point deadline);
  Outcome Exchange(std::string_view request, std::span<char> response, std::stop_token stop,
                   Clock::time_point deadline);

  // Seams for tests: shorter time-outs, a different override (takes effect at the
  // next SetTarget), a different name lookup, and a sink for trace lines.
  void SetTimeouts(WebTimeouts timeouts);
  void SetServiceAddress(std::optional<HostPort> address);
  void SetResolver(Resolver resolver);
  void SetTrace(std::function<void(std::string_view)> trace);

  std::string targetHost() const;
  std::uint16_t targetPort() const;
  bool proxyEnabled() const;
  int proxyType() const;
  std::string proxyHost() const;
  std::string proxyUser() const;
  std::string proxyPassword() const;

 private:
  struct Plan;
  enum class Which { kTarget, kProxy };

  // Copies what one exchange needs, so that the network work runs without mutex_.
  Plan TakePlan() const;
  // Looks up the target's or the proxy's host and keeps the answer, unless the
  // settings changed while the lookup ran.
  std::optional<sockaddr_in> LookUp(const Plan& plan, Which which, const std::stop_token& stop,
                                    Clock::time_point deadline);
  // Drops a kept address that could not be connected to.
  void Forget(const Plan& plan, Which which);
  // The exchange itself; Exchange turns any ending after a stop request into kAborted.
  Outcome ExchangeUnlessStopped(std::string_view request, std::span<char> response,
                                const std::stop_token& stop, Clock::time_point deadline);
  // Reads until the peer closes, the buffer is full, a read fails, the idle
  // time-out passes or the deadline does.
  static Outcome ReceiveAll(const Plan& plan, int fd, std::span<char> buffer, Clock::time_point deadline);

  // Serialises exchanges: a second caller waits until the first has closed its
  // connection (or its stop is requested). Never taken by the setters and
  // getters, so they return at once even while a request waits on the network.
  class Turn;
  std::mutex turnMutex_;  // guards exchanging_
  std::condition_variable_any turnFreed_;
  bool exchanging_ = false;

  // Guards every field below. Held only to copy or store values, never across a
  // lookup or a socket call.
  mutable std::mutex mutex_;
  std::uint16_t targetPort_ = 0;
  std::string targetHost_;
  // Where the service is reached: the target host and port, or the override.
  std::string routeHost_;
  std::uint16_t routePort_ = 0;
  bool proxyEnabled_ = false;
  std::string proxyHost_;  // empty when the values were refused
  int proxyPort_ = 0;
  ProxyType proxyType_ = ProxyType::kHttp;
  std::string proxyUser_;
  std::string proxyPassword_;
  // The looked-up addresses of the route and of the proxy; empty until needed.
  std::optional<sockaddr_in> targetAddress_;
  std::optional<sockaddr_in> proxyAddress_;
  // Counts changes of the settings above, so a lookup that overlapped a change
  // does not store an address for the old host.
  std::uint64_t settingsVersion_ = 0;
  WebTimeouts timeouts_ = kDefaultWebTimeouts;
  std::optional<HostPort> serviceAddress_;
  Resolver resolver_;
  std::function<void(std::string_view)> trace_;
};

}  // namespace net
