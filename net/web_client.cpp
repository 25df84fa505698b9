#include "net/web_client.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "net/debug_log.h"
#include "net/socket_io.h"

namespace net {

std::string_view FailureName(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "none";
    case Failure::kBadArguments:
      return "no response buffer";
    case Failure::kNoAddress:
      return "no address to connect to";
    case Failure::kConnectFailed:
      return "connect failed";
    case Failure::kConnectTimeout:
      return "connect timed out";
    case Failure::kHandshake:
      return "proxy handshake failed";
    case Failure::kWriteFailed:
      return "request not written";
    case Failure::kNothingReceived:
      return "closed without a reply";
    case Failure::kReadFailed:
      return "read failed";
    case Failure::kReadTimeout:
      return "read timed out";
    case Failure::kAborted:
      return "aborted";
    case Failure::kDeadline:
      return "took longer than allowed";
  }
  return "unknown";
}

namespace {

using Clock = WebClient::Clock;
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// What is left of `limit` before `deadline`, never below zero.
std::chrono::milliseconds Within(std::chrono::milliseconds limit, Clock::time_point deadline) {
  if (deadline == kNoDeadline) return limit;
  const Clock::time_point now = Clock::now();
  if (now >= deadline) return std::chrono::milliseconds(0);
  return std::min(limit, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
}

bool Passed(Clock::time_point deadline) { return deadline != kNoDeadline && Clock::now() >= deadline; }

// Waits on `condition` until `done` holds, `stop` is requested or `deadline`
// passes; the result of `done` at the end.
template <class Lock, class Done>
bool WaitUntil(std::condition_variable_any& condition, Lock& lock, const std::stop_token& stop,
               Clock::time_point deadline, Done done) {
  if (deadline == kNoDeadline) return condition.wait(lock, stop, done);
  return condition.wait_until(lock, stop, deadline, done);
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// An HTTP proxy is told where to go by the absolute URL in the request line, so
// the request target must name a host. A target that is a bare path (Google's
// request has one) is made absolute with `authority`, or no HTTP proxy could
// route it; an absolute URL gets `authority` only when the service address is
// overridden, so the proxy does not look up the real service host. Only the
// request line changes.
std::string ForHttpProxy(std::string_view request, const std::string& authority, bool overridden) {
  std::string result(request);
  const std::size_t space = request.find(' ');
  const std::size_t lineEnd = request.find('\r');
  if (space == std::string_view::npos || space > lineEnd) return result;
  const std::size_t start = space + 1;
  if (request.substr(start, 1) == "/") {
    result.insert(start, "http://" + authority);
    return result;
  }
  constexpr std::string_view kScheme = "http://";
  if (!overridden || request.substr(start, kScheme.size()) != kScheme) return result;
  const std::size_t hostStart = start + kScheme.size();
  const std::size_t hostEnd = request.find_first_of("/? \r", hostStart);
  if (hostEnd == std::string_view::npos) return result;
  result.replace(hostStart, hostEnd - hostStart, authority);
  return result;
}

// Looks `host` up on a helper thread that owns copies of everything it uses,
// so that a caller whose stop is requested leaves at once and the lookup, which
// cannot be interrupted, ends on its own later. Nothing when stopped or past
// `deadline`; a token that cannot stop, with no deadline, looks up on the
// calling thread.
std::optional<std::optional<sockaddr_in>> ResolveUnlessStopped(const Resolver& resolver,
                                                               const std::string& host, std::uint16_t port,
                                                               const std::stop_token& stop,
                                                               Clock::time_point deadline) {
  if (!stop.stop_possible() && deadline == kNoDeadline) return resolver(host, port);
  struct Answer {
    std::mutex mutex;  // guards done and address
    std::condition_variable_any ready;
    bool done = false;
    std::optional<sockaddr_in> address;
  };
  auto answer = std::make_shared<Answer>();
  try {
    std::thread([answer, resolver, host, port] {
      std::optional<sockaddr_in> address = resolver(host, port);
      {
        std::lock_guard lock(answer->mutex);
        answer->address = address;
        answer->done = true;
      }
      answer->ready.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare (the process is at its limit): look up here, as
    // without a stop token, rather than end the program.
    return resolver(host, port);
  }
  std::unique_lock lock(answer->mutex);
  if (!WaitUntil(answer->ready, lock, stop, deadline, [&] { return answer->done; })) return std::nullopt;
  return answer->address;
}

}  // namespace

// One exchange at a time on a client; the wait for the turn ends on stop and
// at the deadline.
class WebClient::Turn {
 public:
  Turn(WebClient& client, const std::stop_token& stop, Clock::time_point deadline) : client_(client) {
    std::unique_lock lock(client_.turnMutex_);
    taken_ = WaitUntil(client_.turnFreed_, lock, stop, deadline, [this] { return !client_.exchanging_; });
    if (taken_) client_.exchanging_ = true;
  }
  ~Turn() {
    if (!taken_) return;
    {
      std::lock_guard lock(client_.turnMutex_);
      client_.exchanging_ = false;
    }
    client_.turnFreed_.notify_all();
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  bool Taken() const { return taken_; }

 private:
  WebClient& client_;
  bool taken_ = false;
};

// Everything one exchange reads from the client's settings, copied in one go.
struct WebClient::Plan {
  std::uint64_t version = 0;
  std::string targetHost;
  std::string routeHost;
  std::uint16_t routePort = 0;
  bool viaProxy = false;
  std::string proxyHost;
  std::uint16_t proxyPort = 0;
  ProxyType proxyType = ProxyType::kHttp;
  std::string proxyUser;
  std::string proxyPassword;
  std::optional<sockaddr_in> targetAddress;
  std::optional<sockaddr_in> proxyAddress;
  WebTimeouts timeouts;
  std::optional<HostPort> serviceAddress;
  Resolver resolver;
  std::function<void(std::string_view)> trace;

  void Trace(std::string_view line) const {
    if (trace) trace(line);
  }
};

WebClient::WebClient()
    : serviceAddress_(ServiceAddressOverride()),
      resolver_(ResolveIpv4),
      trace_(ProcessDebugLog().TraceFunction("Net")) {}

WebClient::~WebClient() = default;

bool WebClient::SetTarget(int port, std::string_view host) {
  std::lock_guard lock(mutex_);
  if (host.size() > 99) {
    std::fputs("ERROR, host name too long\n", stderr);
    return false;
  }
  targetPort_ = static_cast<std::uint16_t>(port);
  targetHost_ = host;
  routeHost_ = serviceAddress_ ? serviceAddress_->host : targetHost_;
  routePort_ = serviceAddress_ ? serviceAddress_->port : targetPort_;
  targetAddress_.reset();
  ++settingsVersion_;
  return true;
}

ProxyResult WebClient::SetProxy(std::string_view host, int port, int type, std::string_view user,
                                std::string_view password) {
  std::lock_guard lock(mutex_);
  proxyEnabled_ = true;
  proxyAddress_.reset();
  ++settingsVersion_;
  ProxyProblem problem = CheckProxyValues(host, port, user, password);
  if (problem != ProxyProblem::kNone) {
    std::fprintf(stderr, "ERROR, %.*s\n", static_cast<int>(ProxyProblemText(problem).size()),
                 ProxyProblemText(problem).data());
    proxyHost_.clear();
    proxyUser_.clear();
    proxyPassword_.clear();
    return {problem};
  }
  proxyHost_ = host;
  proxyPort_ = port;
  proxyType_ = ProxyTypeOf(type);
  proxyUser_ = user;
  proxyPassword_ = password;
  return {};
}

void WebClient::ClearProxy() {
  std::lock_guard lock(mutex_);
  proxyEnabled_ = false;
}

std::string WebClient::ProxyAuthorizationLine() const {
  std::lock_guard lock(mutex_);
  const bool socks = proxyType_ != ProxyType::kHttp;
  if (!proxyEnabled_ || socks || proxyUser_.empty()) return {};
  return AuthorizationLineFor(proxyUser_, proxyPassword_);
}

int WebClient::Request(const char* request, int requestLength, char* response, int capacity) {
  if (response == nullptr || capacity < 1) return -1;
  if (request == nullptr || requestLength < 0) {
    response[0] = '\0';
    return -1;
  }
  return Exchange(std::string_view(request, static_cast<std::size_t>(requestLength)),
                  std::span<char>(response, static_cast<std::size_t>(capacity)))
      .count;
}

int WebClient::Request(std::string_view request, std::span<char> response) {
  return Exchange(request, response).count;
}

int WebClient::Request(std::string_view request, std::span<char> response, std::stop_token stop) {
  return Exchange(request, response, std::move(stop)).count;
}

Outcome WebClient::Exchange(std::string_view request, std::span<char> response) {
  return Exchange(request, response, std::stop_token());
}

int WebClient::Request(std::string_view request, std::span<char> response, std::stop_token stop,
                       Clock::time_point deadline) {
  return Exchange(request, response, std::move(stop), deadline).count;
}

Outcome WebClient::Exchange(std::string_view request, std::span<char> response, std::stop_token stop) {
  return Exchange(request, response, std::move(stop), kNoDeadline);
}

Outcome WebClient::Exchange(std::string_view request, std::span<char> response, std::stop_token stop,
                            Clock::time_point deadline) {
  Outcome outcome = ExchangeUnlessStopped(request, response, stop, deadline);
  if (!stop.stop_requested()) return outcome;
  // Bytes read before a stop are no reply: the caller must not act on them.
  if (!response.empty()) response[0] = '\0';
  return Outcome{-1, Failure::kAborted, socks::Error::kNone, false};
}

WebClient::Plan WebClient::TakePlan() const {
  std::lock_guard lock(mutex_);
  Plan plan;
  plan.version = settingsVersion_;
  plan.targetHost = targetHost_;
  plan.routeHost = routeHost_;
  plan.routePort = routePort_;
  plan.viaProxy = proxyEnabled_;
  plan.proxyHost = proxyHost_;
  plan.proxyPort = static_cast<std::uint16_t>(proxyPort_);
  plan.proxyType = proxyType_;
  plan.proxyUser = proxyUser_;
  plan.proxyPassword = proxyPassword_;
  plan.targetAddress = targetAddress_;
  plan.proxyAddress = proxyAddress_;
  plan.timeouts = timeouts_;
  plan.serviceAddress = serviceAddress_;
  plan.resolver = resolver_;
  plan.trace = trace_;
  return plan;
}

std::optional<sockaddr_in> WebClient::LookUp(const Plan& plan, Which which, const std::stop_token& stop,
                                             Clock::time_point deadline) {
  const std::string& host = which == Which::kProxy ? plan.proxyHost : plan.routeHost;
  const std::uint16_t port = which == Which::kProxy ? plan.proxyPort : plan.routePort;
  if (host.empty()) return std::nullopt;  // never set, or refused proxy values
  if (!plan.resolver) return std::nullopt;
  const std::optional<std::optional<sockaddr_in>> answer =
      ResolveUnlessStopped(plan.resolver, host, port, stop, deadline);
  if (!answer) return std::nullopt;  // stopped or too late: the exchange ends as aborted or kDeadline
  const std::optional<sockaddr_in>& address = *answer;
  if (!address) {
    std::fputs("ERROR, no such host\n", stderr);
    plan.Trace("web: " + host + ": no such host");
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  if (settingsVersion_ == plan.version) (which == Which::kProxy ? proxyAddress_ : targetAddress_) = address;
  return address;
}

void WebClient::Forget(const Plan& plan, Which which) {
  std::lock_guard lock(mutex_);
  if (settingsVersion_ == plan.version) (which == Which::kProxy ? proxyAddress_ : targetAddress_).reset();
}

Outcome WebClient::ExchangeUnlessStopped(std::string_view request, std::span<char> response,
                                         const std::stop_token& stop, Clock::time_point deadline) {
  Outcome outcome;
  if (response.empty()) {
    outcome.failure = Failure::kBadArguments;
    return outcome;
  }
  response[0] = '\0';
  auto late = [&] {
    outcome.count = -1;
    outcome.failure = Failure::kDeadline;
    return outcome;
  };
  const Turn turn(*this, stop, deadline);  // declared before the socket: it closes first
  if (!turn.Taken()) return Passed(deadline) ? late() : outcome;
  Plan plan = TakePlan();
  const bool socks4 = plan.viaProxy && plan.proxyType == ProxyType::kSocks4;
  // The proxy resolves the service's name itself, except SOCKS4, which is given
  // the service's address; direct requests need only the service's address.
  if (plan.viaProxy && !plan.proxyAddress) plan.proxyAddress = LookUp(plan, Which::kProxy, stop, deadline);
  if ((!plan.viaProxy || socks4) && !plan.targetAddress && !stop.stop_requested())
    plan.targetAddress = LookUp(plan, Which::kTarget, stop, deadline);
  if (stop.stop_requested()) return outcome;
  if (Passed(deadline)) return late();
  const Which which = plan.viaProxy ? Which::kProxy : Which::kTarget;
  const std::optional<sockaddr_in>& destination = plan.viaProxy ? plan.proxyAddress : plan.targetAddress;
  if (!destination) {
    plan.Trace("web: " + plan.targetHost + ": no address to connect to");
    outcome.failure = Failure::kNoAddress;
    return outcome;
  }
  UniqueFd socket = OpenTcpSocket();
  // A stop shuts the connection down, which wakes every wait on it: connect,
  // handshake and reads end at once. Declared after the socket, so the callback
  // is gone (and a running one finished) before the socket closes.
  const std::stop_callback abortOnStop(stop, [fd = socket.get()] {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  });
  IoStatus status = socket.valid()
                        ? ConnectSocket(socket.get(), *destination, Within(plan.timeouts.connect, deadline))
                        : IoStatus::kError;
  if (status != IoStatus::kOk) {
    if (Passed(deadline)) return late();  // the address may be fine: keep it
    if (!stop.stop_requested()) Forget(plan, which);
    outcome.failure = status == IoStatus::kTimeout ? Failure::kConnectTimeout : Failure::kConnectFailed;
    plan.Trace("web: connect to " + AddressText(*destination) + ": " +
               std::string(FailureName(outcome.failure)));
    return outcome;
  }

  std::string rewritten;
  if (plan.viaProxy) {
    socks::Trace trace = [&plan](std::string_view line) { plan.Trace(line); };
    socks::Error error = socks::Error::kNone;
    if (plan.proxyType == ProxyType::kSocks5) {
      error = socks::Socks5Handshake(socket.get(), plan.proxyUser, plan.proxyPassword, plan.routeHost,
                                     plan.routePort, Within(plan.timeouts.idle, deadline), trace);
    } else if (socks4) {
      // A service name that did not resolve goes out as 0.0.0.0, which the proxy refuses.
      const in_addr service = plan.targetAddress ? plan.targetAddress->sin_addr : in_addr{};
      error = socks::Socks4Handshake(socket.get(), plan.routePort, service, plan.proxyUser,
                                     Within(plan.timeouts.idle, deadline), trace);
    } else {
      const bool overridden = plan.serviceAddress.has_value();
      const std::string authority =
          overridden             ? plan.serviceAddress->host + ":" + std::to_string(plan.serviceAddress->port)
          : plan.routePort == 80 ? plan.targetHost
                                 : plan.targetHost + ":" + std::to_string(plan.routePort);
      rewritten = ForHttpProxy(request, authority, overridden);
      request = rewritten;
    }
    if (error != socks::Error::kNone) {
      if (Passed(deadline)) return late();
      outcome.count = socks::ResultCode(error);
      outcome.failure = Failure::kHandshake;
      outcome.handshake = error;
      return outcome;
    }
  }

  if (WriteAll(socket.get(), request, Within(plan.timeouts.idle, deadline)) != IoStatus::kOk) {
    if (Passed(deadline)) return late();
    plan.Trace("web: " + plan.targetHost + ": request not written");
    outcome.failure = Failure::kWriteFailed;
    return outcome;
  }
  outcome = ReceiveAll(plan, socket.get(), response, deadline);
  // A reply that did not end normally (a time-out, a failed read, an exchange
  // stopped from outside) is no reply, however much of it came: callers cut
  // "to the end" of their markers and would pass on half a translation.
  if (outcome.failure != Failure::kNone) {
    if (outcome.count > 0) outcome.count = -1;
    response[0] = '\0';
  }
  return outcome;
}

Outcome WebClient::ReceiveAll(const Plan& plan, int fd, std::span<char> buffer, Clock::time_point deadline) {
  Outcome outcome;
  const std::size_t room = buffer.size() - 1;  // one byte stays for the closing zero
  std::size_t stored = 0;
  IoStatus status = IoStatus::kOk;
  bool late = false;
  while (stored < room) {
    std::size_t got = 0;
    status = ReadSome(fd, reinterpret_cast<unsigned char*>(buffer.data()) + stored, room - stored,
                      Within(plan.timeouts.idle, deadline), got);
    stored += got;
    if (status != IoStatus::kOk) break;
    // Checked after every read: a peer that sends a byte now and then never
    // lets the idle time-out pass.
    if (stored < room && Passed(deadline)) {
      status = IoStatus::kTimeout;
      break;
    }
  }
  if (status == IoStatus::kTimeout && Passed(deadline)) late = true;
  buffer[stored] = '\0';
  outcome.count = static_cast<int>(stored);
  outcome.truncated = stored == room && status == IoStatus::kOk;
  // Only the peer's close, or a full buffer, ends a reply normally.
  if (status != IoStatus::kOk && status != IoStatus::kClosed) {
    outcome.failure = late                           ? Failure::kDeadline
                      : status == IoStatus::kTimeout ? Failure::kReadTimeout
                                                     : Failure::kReadFailed;
    plan.Trace("web: " + plan.targetHost + ": " + std::string(FailureName(outcome.failure)) + " after " +
               std::to_string(stored) + " bytes");
    outcome.count = -1;
  } else if (stored == 0) {
    outcome.failure = Failure::kNothingReceived;
  }
  return outcome;
}

void WebClient::SetTimeouts(WebTimeouts timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

void WebClient::SetServiceAddress(std::optional<HostPort> address) {
  std::lock_guard lock(mutex_);
  serviceAddress_ = std::move(address);
}

void WebClient::SetResolver(Resolver resolver) {
  std::lock_guard lock(mutex_);
  resolver_ = std::move(resolver);
  targetAddress_.reset();
  proxyAddress_.reset();
  ++settingsVersion_;
}

void WebClient::SetTrace(std::function<void(std::string_view)> trace) {
  std::lock_guard lock(mutex_);
  trace_ = std::move(trace);
}

std::string WebClient::targetHost() const {
  std::lock_guard lock(mutex_);
  return targetHost_;
}
std::uint16_t WebClient::targetPort() const {
  std::lock_guard lock(mutex_);
  return targetPort_;
}
bool WebClient::proxyEnabled() const {
  std::lock_guard lock(mutex_);
  return proxyEnabled_;
}
int WebClient::proxyType() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(proxyType_);
}
std::string WebClient::proxyHost() const {
  std::lock_guard lock(mutex_);
  return proxyHost_;
}
std::string WebClient::proxyUser() const {
  std::lock_guard lock(mutex_);
  return proxyUser_;
}
std::string WebClient::proxyPassword() const {
  std::lock_guard lock(mutex_);
  return proxyPassword_;
}

}  // namespace net
