#pragma once
// Limits on the proxy values a client keeps, and why a set of values was refused.
// Over-long values are refused whole rather than cut: a shortened password or host
// would only fail later, with nothing to tell the user why.

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::size_t kMaxProxyField = 99;          // host, user name, password (bytes)
inline constexpr std::size_t kMaxAuthorizationLine = 199;  // the whole header line, CR LF included

enum class ProxyProblem {
  kNone,
  kHostTooLong,
  kUserTooLong,
  kPasswordTooLong,
  kAuthorizationTooLong,  // user name and password together do not fit the header line
  kBadPort,
};

// A short English sentence for the status line.
std::string_view ProxyProblemText(ProxyProblem problem);

struct ProxyResult {
  ProxyProblem problem = ProxyProblem::kNone;
  explicit operator bool() const { return problem == ProxyProblem::kNone; }
  std::string_view Message() const { return ProxyProblemText(problem); }
};

// "Proxy-Authorization: Basic <base64 of user:password>\r\n", whatever its length.
std::string AuthorizationLineFor(std::string_view user, std::string_view password);

// Checks lengths and the port; the host is not looked up here.
ProxyProblem CheckProxyValues(std::string_view host, int port, std::string_view user,
                              std::string_view password);

}  // namespace net
