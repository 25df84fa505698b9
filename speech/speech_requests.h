#pragma once
// The requests the three speech services take and what is read from their
// replies. Pure functions: the exchange itself is in speaker.h.

#include <optional>
#include <string>
#include <string_view>

namespace speech {

// Built-in credentials, sent as plain query values.
inline constexpr std::string_view kNaturalReadersAppId = "qz4k81mtd7h";
inline constexpr std::string_view kNaturalReadersSecret = "7hv2xq9pme4rtd0kb6wzc1nsy8jg3fa";
inline constexpr std::string_view kISpeechApiKey = "a3f09c1e5b7d42e8906c1f2ab4d85e73";

// What every request carries besides its query.
struct RequestHeaders {
  std::string_view host;                    // the "Host:" line's value
  std::string_view userAgentLine;           // complete line, CR LF included
  std::string_view proxyAuthorizationLine;  // complete line or empty
};

// `query` is the percent-encoded UTF-8 text; `code` the voice's code; `rate`
// the SpeechRateValue text; `token` the NaturalReaders access token.
std::string BuildTokenRequest(const RequestHeaders& headers);
std::string BuildNaturalReadersRequest(std::string_view query, std::string_view code, std::string_view rate,
                                       std::string_view token, const RequestHeaders& headers);
std::string BuildISpeechRequest(std::string_view query, std::string_view code, std::string_view rate,
                                const RequestHeaders& headers);
// The Google endpoint takes no rate.
std::string BuildGoogleSpeechRequest(std::string_view query, std::string_view code,
                                     const RequestHeaders& headers);

// The access token in a token reply: the text after "requesttoken":" up to the
// next double quote (or the end). Empty when the key is missing or starts the
// reply, and when the token could not be a token: it goes into a request line
// as it is, so only visible ASCII is taken, and no more than kMaxTokenLength.
inline constexpr std::size_t kMaxTokenLength = 256;
std::string CutRequestToken(std::string_view reply);

// The audio in a speech reply: the bytes after the first empty line, found in
// the reply up to its first zero byte. Nothing when there is no empty line,
// nothing after it, or the status line does not say success (an error page is
// not audio).
std::optional<std::string_view> AudioBody(std::string_view reply);

// Removes, in place, the control characters a message may carry other than
// tab and line feed (a carriage return becomes a line feed, so the words on
// either side stay apart). What is spoken is the partner's text: the offline
// synthesiser reads U+0001 followed by digits and a letter as a command that
// changes volume, speed or pitch, and no service needs the others.
void RemoveControlCharacters(std::wstring& text);

}  // namespace speech
