/*
 * Turns libpurple's proxy kind and values into the web client's proxy settings, or into a reason
 * why no web request may be made.
 */
#include "purple/proxy_choice.h"

#include "net/web_client.h"
#include "text/text_codec.h"

namespace purple_plugin {

ProxyChoice ChooseProxy(int kind, std::string_view host, int port, std::string_view user,
                        std::string_view password) {
  net::ProxyType type = net::ProxyType::kHttp;
  // kUseGlobal (-1), and any number outside the enum, reach default and are refused rather than
  // connecting directly.
  switch (static_cast<PurpleProxyKind>(kind)) {
    case PurpleProxyKind::kNone:
      return {};
    case PurpleProxyKind::kHttp:
    case PurpleProxyKind::kEnvironment:
      type = net::ProxyType::kHttp;
      break;
    case PurpleProxyKind::kSocks4:
      type = net::ProxyType::kSocks4;
      break;
    case PurpleProxyKind::kSocks5:
    case PurpleProxyKind::kTor:
      type = net::ProxyType::kSocks5;
      break;
    default:
      return {{},
              "the account proxy is of a kind the plugin cannot use (libpurple type " + std::to_string(kind) +
                  ")"};
  }
  // Checked after the switch, so kNone with no host still gives a direct connection; a zero or
  // negative port counts as missing.
  if (host.empty() || port <= 0) return {{}, "the account proxy has no host or port"};
  return {{true, text::FromUtf8(host), port, static_cast<int>(type), text::FromUtf8(user),
           text::FromUtf8(password)},
          {}};
}

}  // namespace purple_plugin
