#pragma once
// The six translation services over a web client: build the request, send it
// (a request that yields nothing goes out once more after a short pause), cut
// the reply when its status says success. Every failure gives an empty result;
// nothing is reported.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/proxy_settings.h"
#include "net/retry.h"
#include "net/web_client.h"
#include "settings/settings.h"
#include "translate/google_exchange.h"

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

// `text` is the cleaned message; `source` "auto" asks the service to detect it.
GoogleResult GoogleTranslate(const ExchangeChannel& channel, std::wstring_view text, std::string_view source,
                             std::string_view target, bool withTransliteration);

// `message` is the cleaned text, `query` its percent-encoded UTF-8 (QueryText),
// `source`/`target` the service's own codes.
std::wstring BingTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                           std::string_view target);
std::wstring BabylonTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                              std::string_view target);
// Fetches fresh session cookies, then posts the raw text for the pair (such
// as "en_de"). A failed cookie fetch still sends the text, with a bare cookie line.
std::wstring SysTranTranslate(const ExchangeChannel& channel, std::wstring_view message,
                              std::string_view pair);
// A dictionary page without a plain result gives `message` back.
std::wstring PromtTranslate(const ExchangeChannel& channel, std::wstring_view message, std::string_view query,
                            std::string_view source, std::string_view target);
std::wstring YandexTranslate(const ExchangeChannel& channel, std::string_view query, std::string_view source,
                             std::string_view target);

}  // namespace translate
