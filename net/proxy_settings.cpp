#include "net/proxy_settings.h"

#include <mutex>

#include "net/text_codec.h"

namespace net {

namespace {

// Guards the authorization line: written at set-up, read by request builders on
// any thread.
std::mutex lineMutex;
std::string authorizationLine;

void SetAuthorizationLine(std::string line) {
  std::lock_guard lock(lineMutex);
  authorizationLine = std::move(line);
}

}  // namespace

std::string proxyAuthorizationLine() {
  std::lock_guard lock(lineMutex);
  return authorizationLine;
}

std::string ProxyLineFor(bool proxyEnable) { return proxyEnable ? proxyAuthorizationLine() : std::string(); }

ProxyResult ConfigurePerJobClient(WebClient& client, const ProxySettings& settings) {
  if (!settings.enabled) {
    client.ClearProxy();
    return {};
  }
  return client.SetProxy(ToUtf8(settings.address), settings.port, settings.type, ToUtf8(settings.username),
                         ToUtf8(settings.password));
}

ProxyResult ApplyProxySettings(ServiceClients& clients, const ProxySettings& settings) {
  if (!settings.enabled) {
    clients.ForEach([](WebClient& client) { client.ClearProxy(); });
    SetAuthorizationLine({});
    return {};
  }
  ProxyResult first;
  clients.ForEach([&](WebClient& client) {
    ProxyResult result = ConfigurePerJobClient(client, settings);
    if (first && !result) first = result;
  });
  if (!first) {
    SetAuthorizationLine({});
  } else if (!settings.username.empty()) {
    SetAuthorizationLine(AuthorizationLineFor(ToUtf8(settings.username), ToUtf8(settings.password)));
  }
  return first;
}

}  // namespace net
