#pragma once
// Sending a translation request over a web client: a request that yields
// nothing goes out once more after a short pause, and a reply counts only when
// its status says success. Every failure gives nothing; nothing is reported.

#include <chrono>
#include <stop_token>

#include "net/proxy_settings.h"
#include "net/retry.h"
#include "net/web_client.h"
#include "settings/settings.h"

namespace translate {

// The client to send through; its proxy decides the authorization line the
// requests carry.
struct ExchangeChannel {
  net::WebClient& client;
  std::chrono::milliseconds retryPause = net::kRetryPause;
  // The job's stop token: quitting aborts the exchange and the retry pause.
  std::stop_token stop = {};
};

// The proxy the stored settings describe, for the web clients.
net::ProxySettings ProxySettingsOf(const settings::Settings& s);

// Each reply is read into a buffer of this many bytes; a longer one is cut.
inline constexpr std::size_t kReplyCapacity = 100000;

}  // namespace translate
