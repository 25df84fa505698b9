#include "translate/service_clients.h"

#include <optional>
#include <vector>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "translate/service_exchanges.h"

namespace translate {

net::ProxySettings ProxySettingsOf(const settings::Settings& s) {
  return {s.ProxyEnable != 0, s.ProxyAddress, s.ProxyPort, s.ProxyType, s.ProxyUsername, s.ProxyPassword};
}
namespace {

// One exchange into a fresh buffer: the raw reply, or nothing when the final
// result was 0 or less.
std::optional<std::string> Send(const ExchangeChannel& channel, std::string_view request) {
  std::vector<char> buffer(kReplyCapacity);
  const int count = net::RequestWithRetry(channel.client, request, buffer, channel.retryPause, channel.stop);
  if (count <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

// The reply to a translation request: as Send, and nothing unless its status
// line says success.
std::optional<std::string> SendForTranslation(const ExchangeChannel& channel, std::string_view request) {
  std::optional<std::string> reply = Send(channel, request);
  if (reply && !IsSuccessfulReply(*reply)) return std::nullopt;
  return reply;
}

// `proxyLine` holds the client's authorization line and must outlive the context.
RequestContext ContextFor(std::string_view host, const std::string& proxyLine) {
  return {host, net::browserUserAgentLine, proxyLine};
}

}  // namespace

GoogleResult GoogleTranslate(const ExchangeChannel& channel, std::wstring_view text, std::string_view source,
                             std::string_view target, bool withTransliteration) {
  // The connection goes to the client's web host; the Host line names the
  // Translate host.
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const std::string request =
      BuildGoogleRequest(QueryText(text), source, target, ContextFor(net::kGoogleTranslateHost, proxyLine));
  const std::optional<std::string> reply = SendForTranslation(channel, request);
  if (!reply) return {};
  return CutGoogleReply(*reply, withTransliteration);
}

std::wstring BingTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                           std::string_view target) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const std::optional<std::string> reply = SendForTranslation(
      channel, BuildBingRequest(query, source, target, ContextFor(net::kBingHost, proxyLine)));
  return reply ? CutBingReply(*reply) : std::wstring();
}

std::wstring BabylonTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                              std::string_view target) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const std::optional<std::string> reply = SendForTranslation(
      channel, BuildBabylonRequest(query, source, target, ContextFor(net::kBabylonHost, proxyLine)));
  return reply ? CutBabylonReply(*reply) : std::wstring();
}

std::wstring SysTranTranslate(const ExchangeChannel& channel, std::wstring_view message,
                              std::string_view pair) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const RequestContext context = ContextFor(net::kSysTranHost, proxyLine);
  const std::optional<std::string> cookies = Send(channel, BuildSysTranCookieRequest(context));
  const std::string cookieLine = SysTranCookieLine(cookies ? std::string_view(*cookies) : std::string_view());
  const std::optional<std::string> reply =
      SendForTranslation(channel, BuildSysTranRequest(message, pair, cookieLine, context));
  return reply ? CutSysTranReply(*reply) : std::wstring();
}

std::wstring PromtTranslate(const ExchangeChannel& channel, std::wstring_view message, std::string_view query,
                            std::string_view source, std::string_view target) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const std::optional<std::string> reply = SendForTranslation(
      channel, BuildPromtRequest(query, source, target, ContextFor(net::kPromtHost, proxyLine)));
  return reply ? CutPromtReply(*reply, message) : std::wstring();
}

std::wstring YandexTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                             std::string_view target) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const std::optional<std::string> reply = SendForTranslation(
      channel, BuildYandexRequest(query, source, target, ContextFor(net::kYandexHost, proxyLine)));
  return reply ? CutYandexReply(*reply) : std::wstring();
}

}  // namespace translate
