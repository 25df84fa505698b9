/*
 * Checks proxy lengths and port against fixed limits, and builds the Basic proxy authorization
 * line. Each refusal becomes a sentence for the status line.
 */
#include "net/proxy_values.h"

#include "text/encoding.h"

namespace net {

std::string_view ProxyProblemText(ProxyProblem problem) {
  switch (problem) {
    case ProxyProblem::kNone:
      return "";
    case ProxyProblem::kHostTooLong:
      return "Proxy address is too long (at most 99 bytes).";
    case ProxyProblem::kUserTooLong:
      return "Proxy user name is too long (at most 99 bytes).";
    case ProxyProblem::kPasswordTooLong:
      return "Proxy password is too long (at most 99 bytes).";
    case ProxyProblem::kAuthorizationTooLong:
      // 125 follows from the 199-byte line. The prefix takes 27 bytes and CR LF 2, which leaves
      // 170 for Base64. That is 42 groups of 4, so 126 bytes of "user:password", minus 1 for the
      // colon.
      return "Proxy user name and password are too long together (at most 125 bytes).";
    case ProxyProblem::kBadPort:
      return "Proxy port must be between 1 and 65535.";
  }
  return "";
}

std::string AuthorizationLineFor(std::string_view user, std::string_view password) {
  std::string credentials;
  credentials.reserve(user.size() + 1 + password.size());
  // The colon is always added, so an empty password still gives "user:".
  credentials.append(user).append(":").append(password);
  return "Proxy-Authorization: Basic " + text::Base64Encode(credentials) + "\r\n";
}

ProxyProblem CheckProxyValues(std::string_view host, int port, std::string_view user,
                              std::string_view password) {
  if (host.size() > kMaxProxyField) return ProxyProblem::kHostTooLong;
  if (user.size() > kMaxProxyField) return ProxyProblem::kUserTooLong;
  if (password.size() > kMaxProxyField) return ProxyProblem::kPasswordTooLong;
  // Checked before the authorization line, so a bad port is reported even when the credentials are
  // also too long.
  if (port < 1 || port > 65535) return ProxyProblem::kBadPort;
  // Base64 grows 3 bytes to 4; the line is measured rather than estimated.
  if (!user.empty() && AuthorizationLineFor(user, password).size() > kMaxAuthorizationLine)
    return ProxyProblem::kAuthorizationTooLong;
  return ProxyProblem::kNone;
}

}  // namespace net
