#pragma once
// The account's proxy, as libpurple holds it, turned into the web client's
// proxy settings, or the reason the plugin may make no web request at all.

#include <string>
#include <string_view>

#include "net/proxy_settings.h"

namespace purple_plugin {

// libpurple's PurpleProxyType numbers (proxy.h), which the plugin checks
// against its headers.
enum class PurpleProxyKind : int {
  kUseGlobal = -1,
  kNone = 0,
  kHttp = 1,
  kSocks4 = 2,
  kSocks5 = 3,
  kEnvironment = 4,
  kTor = 5,
};

struct ProxyChoice {
  net::ProxySettings settings;  // not enabled: a direct connection
  // Not empty: no web request may be made, and this says why.
  std::string unusable;
};

// The proxy values as purple_proxy_get_setup gives them: the account's own or
// the global ones it defers to, and for the environment's proxy the values
// libpurple read from http_proxy (with none set it gives no proxy).
// Tor is SOCKS5 with the service's host name handed to the proxy, which the
// web client's SOCKS5 always does (nothing is looked up on this machine). A
// kind not listed above, or a proxy without host or port, is unusable:
// connecting directly instead would bypass the user's proxy.
ProxyChoice ChooseProxy(int kind, std::string_view host, int port, std::string_view user,
                        std::string_view password);

}  // namespace purple_plugin
