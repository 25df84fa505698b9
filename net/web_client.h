#pragma once
// WebClient: one HTTP/1.0 exchange per connection over plain TCP, directly or
// through an HTTP, SOCKS5 or SOCKS4 proxy. The caller builds the request bytes and
// searches the raw reply; the client does the connection work and returns one
// result code: the count of bytes received (> 0), 0 when nothing came back or the
// proxy handshake failed, -1 when the connection failed or the request was not
// written.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/proxy_values.h"
#include "net/service_address.h"
#include "net/socks.h"

namespace net {

// How long a request may wait. A time-out ends the request like a failed read:
// the bytes received so far, or -1 when there were none.
struct WebTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds idle{30'000};  // longest wait for the next byte, or for room to write
};
inline constexpr WebTimeouts kDefaultWebTimeouts{};

enum class ProxyType { kHttp = 0, kSocks5 = 1, kSocks4 = 2 };

// Why an exchange ended the way it did; the count stays the public face.
enum class Failure {
  kNone,
  kBadArguments,  // no buffer to hold even the closing zero byte
  kNoAddress,     // the target (or proxy) host was never resolved
  kConnectFailed,
  kConnectTimeout,
  kHandshake,  // see Outcome::handshake
  kWriteFailed,
  kNothingReceived,  // the peer closed without sending a byte
  kReadFailed,
  kReadTimeout,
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
  // No target, no proxy. The service address override is taken from the environment.
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Stores the service host (at most 99 bytes) and port and resolves where to
  // connect. On failure writes "ERROR, no such host\n" to standard error, keeps
  // the previous address and returns false.
  bool SetTarget(int port, std::string_view host);

  // Enables the proxy and stores its values. Refused values (see CheckProxyValues)
  // and a host that does not resolve leave the proxy enabled with no usable
  // address, so requests fail rather than bypass the user's proxy.
  ProxyResult SetProxy(std::string_view host, int port, int type, std::string_view user,
                       std::string_view password);
  void ClearProxy();

  // One complete exchange. The reply is stored as received, at most capacity - 1
  // bytes, and followed by a zero byte. Threads sharing a client run one after the
  // other; each exchange opens and closes its own connection.
  int Request(const char* request, int requestLength, char* response, int capacity);
  int Request(std::string_view request, std::span<char> response);
  Outcome Exchange(std::string_view request, std::span<char> response);

  // Seams for tests: shorter time-outs, a different override (takes effect at the
  // next SetTarget), and a sink for trace lines.
  void SetTimeouts(WebTimeouts timeouts);
  void SetServiceAddress(std::optional<HostPort> address);
  void SetTrace(std::function<void(std::string_view)> trace);

  std::string targetHost() const;
  std::uint16_t targetPort() const;
  bool proxyEnabled() const;
  int proxyType() const;
  std::string proxyHost() const;
  std::string proxyUser() const;
  std::string proxyPassword() const;

 private:
  // Must be called with mutex_ held. Reads until the peer closes, the buffer is
  // full, a read fails or the idle time-out passes.
  Outcome ReceiveAll(int fd, std::span<char> buffer);
  void Trace(std::string_view line) const;

  // Guards every field below and the whole of one exchange: a second caller
  // waits here until the first has closed its connection.
  mutable std::mutex mutex_;
  std::uint16_t targetPort_ = 0;
  std::string targetHost_;
  sockaddr_in targetAddress_{};
  // Where the service is reached: the target host and port, or the override.
  std::string routeHost_;
  std::uint16_t routePort_ = 0;
  bool proxyEnabled_ = false;
  std::string proxyHost_;
  int proxyPort_ = 0;
  int proxyType_ = 0;
  sockaddr_in proxyAddress_{};
  std::string proxyUser_;
  std::string proxyPassword_;
  WebTimeouts timeouts_ = kDefaultWebTimeouts;
  std::optional<HostPort> serviceAddress_;
  std::function<void(std::string_view)> trace_;
};

}  // namespace net
