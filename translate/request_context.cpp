/*
 * Converts a message and a language code into the UTF-8 bytes a request carries, and
 * percent-encodes the message as well.
 */
#include "translate/request_context.h"

#include "text/encoding.h"
#include "text/text_codec.h"

namespace translate {

std::string QueryText(std::wstring_view message) { return text::UrlEncode(text::ToUtf8(message)); }

std::string RequestCode(std::wstring_view code) { return text::ToUtf8(code); }

}  // namespace translate
