/*
 * Checks ChooseProxy against a table of libpurple account proxy kinds, each with a host and port.
 * For each case it checks whether the result is usable, whether a proxy is enabled, and, when
 * enabled, its net type, port and credentials. A usable choice carries an empty `unusable` reason.
 */
#include "purple/proxy_choice.h"

#include <gtest/gtest.h>

#include "net/web_client.h"

namespace {

using purple_plugin::ChooseProxy;
using purple_plugin::PurpleProxyKind;

TEST(ProxyChoiceTest, EachKindOfAccountProxy) {
  // `kind` is a plain int so that numbers outside PurpleProxyKind, such as 6 and 42, can reach
  // ChooseProxy.
  struct Case {
    int kind;
    const char* host;
    int port;
    bool enabled;
    net::ProxyType type;
    bool usable;
  };
  // For example, kTor with an empty host, or kHttp with port 0, gives usable false and enabled
  // false, while kNone gives a usable direct connection.
  const Case cases[] = {
      {static_cast<int>(PurpleProxyKind::kNone), "", 0, false, net::ProxyType::kHttp, true},
      {static_cast<int>(PurpleProxyKind::kHttp), "proxy.example", 3128, true, net::ProxyType::kHttp, true},
      {static_cast<int>(PurpleProxyKind::kSocks4), "proxy.example", 1080, true, net::ProxyType::kSocks4,
       true},
      {static_cast<int>(PurpleProxyKind::kSocks5), "proxy.example", 1080, true, net::ProxyType::kSocks5,
       true},
      // Tor: SOCKS5, the service's name resolved by the proxy.
      {static_cast<int>(PurpleProxyKind::kTor), "127.0.0.1", 9050, true, net::ProxyType::kSocks5, true},
      // The environment's proxy as libpurple read it from http_proxy.
      {static_cast<int>(PurpleProxyKind::kEnvironment), "proxy.example", 8080, true, net::ProxyType::kHttp,
       true},
      // Neither a direct connection nor a guess: no web request at all.
      {static_cast<int>(PurpleProxyKind::kTor), "", 9050, false, net::ProxyType::kHttp, false},
      {static_cast<int>(PurpleProxyKind::kHttp), "proxy.example", 0, false, net::ProxyType::kHttp, false},
      {static_cast<int>(PurpleProxyKind::kUseGlobal), "proxy.example", 1080, false, net::ProxyType::kHttp,
       false},
      {6, "proxy.example", 1080, false, net::ProxyType::kHttp, false},
      {42, "proxy.example", 1080, false, net::ProxyType::kHttp, false},
  };
  for (const Case& c : cases) {
    // Names the failing row, since every case shares the same EXPECT lines.
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " host '" << c.host << "' port " << c.port);
    const purple_plugin::ProxyChoice choice = ChooseProxy(c.kind, c.host, c.port, "tv", "secret");
    // Streaming `unusable` shows its reason whenever usability disagrees with the table.
    EXPECT_EQ(choice.unusable.empty(), c.usable) << choice.unusable;
    EXPECT_EQ(choice.settings.enabled, c.enabled);
    // Type, port and credentials are checked only for enabled rows.
    if (c.enabled) {
      EXPECT_EQ(net::ProxyTypeOf(choice.settings.type), c.type);
      EXPECT_EQ(choice.settings.port, c.port);
      EXPECT_EQ(choice.settings.username, L"tv");
      EXPECT_EQ(choice.settings.password, L"secret");
    }
  }
}

}  // namespace
