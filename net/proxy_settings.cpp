/*
 * Passes the wide-string proxy settings to web clients, converted to UTF-8, or clears the proxy
 * when the settings are off.
 */
#include "net/proxy_settings.h"

#include "text/text_codec.h"

namespace net {

ProxyResult ConfigurePerJobClient(WebClient& client, const ProxySettings& settings) {
  if (!settings.enabled) {
    client.ClearProxy();
    return {};
  }
  return client.SetProxy(text::ToUtf8(settings.address), settings.port, settings.type,
                         text::ToUtf8(settings.username), text::ToUtf8(settings.password));
}

ProxyResult ApplyProxySettings(ServiceClients& clients, const ProxySettings& settings) {
  ProxyResult first;
  clients.ForEach([&](WebClient& client) {
    ProxyResult result = ConfigurePerJobClient(client, settings);
    // Keeps only the first failure; the clients after it are still configured.
    if (first && !result) first = result;
  });
  return first;
}

}  // namespace net
