#pragma once
// Handing the user's proxy settings to the web clients, and the User-Agent line
// the request builders share.

#include <string>
#include <string_view>

#include "net/proxy_values.h"
#include "net/service_hosts.h"
#include "net/web_client.h"

namespace net {

inline constexpr std::string_view browserUserAgentLine =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:36.0) Gecko/20100101 Firefox/36.0\r\n";

// The six proxy settings as the settings file holds them.
struct ProxySettings {
  bool enabled = false;  // ProxyEnable
  std::wstring address;  // ProxyAddress
  int port = 0;          // ProxyPort
  int type = 0;          // ProxyType: 0 HTTP, 1 SOCKS5, 2 SOCKS4
  std::wstring username;
  std::wstring password;
};

// Enabled: gives every long-lived client exactly these proxy values (in table
// order, going on after a failure); the authorization line each client's
// requests carry follows from them (WebClient::ProxyAuthorizationLine), so an
// empty user name leaves none. Disabled: every client connects directly from
// its next request on. Returns the first problem met, for the status line.
ProxyResult ApplyProxySettings(ServiceClients& clients, const ProxySettings& settings);

// A client made for one job: the proxy when enabled, else none.
ProxyResult ConfigurePerJobClient(WebClient& client, const ProxySettings& settings);

}  // namespace net
