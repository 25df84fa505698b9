#pragma once
// The Google translation exchange: the request bytes and the cutting of the
// raw reply as pure functions, and the exchange over a channel. Received
// messages are always translated by Google, whichever service is chosen.

#include <string>
#include <string_view>

#include "translate/request_context.h"
#include "translate/service_clients.h"

namespace translate {

// "GET /translate_a/single?...&q=" + query + "&sl=" + source + "&tl=" + target
// and the header block. `query` comes from QueryText; incoming messages pass
// the source "auto".
std::string BuildGoogleRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context);

struct GoogleResult {
  std::wstring translation;      // empty: no result
  std::wstring transliteration;  // only filled when asked for
};

// Cuts the translation (and, when `withTransliteration`, the transliteration)
// out of the whole raw reply, headers included.
GoogleResult CutGoogleReply(std::string_view reply, bool withTransliteration);

// The reply's escape table, applied in order to a cut text.
void ApplyGoogleEscapes(std::wstring& text);

// The source code as it goes into Google's query: "AUTO" asks it to detect.
std::wstring GoogleQuerySource(std::wstring_view source);

// Sends the request for the cleaned `text` and cuts the reply; `source`
// "auto" asks the service to detect the language. Empty on any failure.
GoogleResult GoogleTranslate(const ExchangeChannel& channel, std::wstring_view text, std::string_view source,
                             std::string_view target, bool withTransliteration);

}  // namespace translate
