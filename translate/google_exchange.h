#pragma once
// The Google translation exchange, as pure functions: the request bytes and
// the cutting of the raw reply. Sending (with its one retry) is the caller's.

#include <string>
#include <string_view>

#include "translate/request_context.h"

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

}  // namespace translate
