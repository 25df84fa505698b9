#include "translate/service_clients.h"

#include <optional>
#include <vector>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "translate/service_exchanges.h"

namespace translate {
namespace {

// One exchange into a fresh buffer: the raw reply, or nothing when the final
// result was 0 or less.
std::optional<std::string> Send(const ExchangeChannel& channel, std::string_view request) {
  std::vector<char> buffer(kReplyCapacity);
  const int count = net::RequestWithRetry(channel.client, request, buffer, channel.retryPause, channel.stop);
  if (count <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

RequestContext ContextFor(const ExchangeChannel& channel, std::string_view host) {
  return {host, net::browserUserAgentLine, channel.proxyLine};
}

}  // namespace

GoogleResult GoogleTranslate(const ExchangeChannel& channel, std::wstring_view text, std::string_view source,
                             std::string_view target, bool withTransliteration) {
  // The connection goes to the client's web host; the Host line names the
  // Translate host.
  const std::string request =
      BuildGoogleRequest(QueryText(text), source, target, ContextFor(channel, net::kGoogleTranslateHost));
  const std::optional<std::string> reply = Send(channel, request);
  if (!reply) return {};
  return CutGoogleReply(*reply, withTransliteration);
}

std::wstring BingTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                           std::string_view target) {
  const std::optional<std::string> reply =
      Send(channel, BuildBingRequest(query, source, target, ContextFor(channel, net::kBingHost)));
  return reply ? CutBingReply(*reply) : std::wstring();
}

std::wstring BabylonTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                              std::string_view target) {
  const std::optional<std::string> reply =
      Send(channel, BuildBabylonRequest(query, source, target, ContextFor(channel, net::kBabylonHost)));
  return reply ? CutBabylonReply(*reply) : std::wstring();
}

std::wstring SysTranTranslate(const ExchangeChannel& channel, std::wstring_view message, std::string_view pair) {
  const RequestContext context = ContextFor(channel, net::kSysTranHost);
  const std::optional<std::string> cookies = Send(channel, BuildSysTranCookieRequest(context));
  const std::string cookieLine = SysTranCookieLine(cookies ? std::string_view(*cookies) : std::string_view());
  const std::optional<std::string> reply = Send(channel, BuildSysTranRequest(message, pair, cookieLine, context));
  return reply ? CutSysTranReply(*reply) : std::wstring();
}

std::wstring PromtTranslate(const ExchangeChannel& channel, std::wstring_view message, std::string_view query,
                            std::string_view source, std::string_view target) {
  const std::optional<std::string> reply =
      Send(channel, BuildPromtRequest(query, source, target, ContextFor(channel, net::kPromtHost)));
  return reply ? CutPromtReply(*reply, message) : std::wstring();
}

std::wstring YandexTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                             std::string_view target) {
  const std::optional<std::string> reply =
      Send(channel, BuildYandexRequest(query, source, target, ContextFor(channel, net::kYandexHost)));
  return reply ? CutYandexReply(*reply) : std::wstring();
}

}  // namespace translate
