/*
 * Copies the settings' proxy fields into net::ProxySettings, and sends raw requests through a
 * channel's client with retries into a fixed buffer.
 */
#include "translate/service_clients.h"

#include <vector>

#include "net/reply_status.h"
#include "translate/exchange_util.h"

namespace translate {

net::ProxySettings ProxySettingsOf(const settings::Settings& s) {
  return {s.ProxyEnable != 0, s.ProxyAddress, s.ProxyPort, s.ProxyType, s.ProxyUsername, s.ProxyPassword};
}

namespace detail {

std::optional<std::string> Send(const ExchangeChannel& channel, std::string_view request) {
  std::vector<char> buffer(kReplyCapacity);
  const int count = net::RequestWithRetry(channel.client, request, buffer, channel.retryPause, channel.stop);
  // A count of zero or less means a failure or a stop, and gives no reply; a reply is never longer
  // than kReplyCapacity.
  if (count <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<std::string> SendForTranslation(const ExchangeChannel& channel, std::string_view request) {
  std::optional<std::string> reply = Send(channel, request);
  // For translations, a reply that is not successful also counts as no reply.
  if (reply && !net::IsSuccessfulReply(*reply)) return std::nullopt;
  return reply;
}

}  // namespace detail
}  // namespace translate
