/*
 * Builds Google's translate GET request and cuts the translation, and optionally the
 * transliteration, out of the raw reply. The text between the first "[[[" and the first "\"]]" is
 * split on "\"],[" into segments. Each segment is cut at its first "\",\"". It goes to the
 * translation when it starts with a quote, and otherwise to the transliteration when one was asked
 * for. Finish then trims each text, applies the escape table and decodes numeric references.
 */
#include "translate/google_exchange.h"

#include "text/text_cleanup.h"
#include "text/text_codec.h"

namespace translate {
namespace {

constexpr std::wstring_view kOpening = L"[[[";
constexpr std::wstring_view kClosing = L"\"]]";
constexpr std::wstring_view kSegmentSeparator = L"\"],[";
constexpr std::wstring_view kFieldSeparator = L"\",\"";

// Adds one segment's text to the translation or the transliteration.
void TakeSegment(std::wstring_view segment, bool withTransliteration, GoogleResult& result) {
  const std::size_t field = segment.find(kFieldSeparator);
  // A field separator at position 0 leaves the segment whole.
  if (field != std::wstring_view::npos && field >= 1) segment = segment.substr(0, field);
  // Example: "\"Hallo\",\"Hello" is cut to "\"Hallo" and "Hallo" is appended.
  if (!segment.empty() && segment.front() == L'"') {
    result.translation.append(segment.substr(1));
  } else if (withTransliteration) {
    // Transliteration segments start with empty fields (",,"), then the text.
    const std::size_t quote = segment.find(L'"');
    // Example: ",,\"nihao" appends "nihao".
    if (quote != std::wstring_view::npos) result.transliteration.append(segment.substr(quote + 1));
  }
}

// Trailing blanks go first: a CR LF that an escape produces at the end stays.
void Finish(std::wstring& text) {
  text::TrimTrailingBlanks(text);
  ApplyGoogleEscapes(text);
  text::DecodeNumericReferences(text);
}

}  // namespace

std::string BuildGoogleRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context) {
  std::string request =
      "GET /translate_a/single?client=t&hl=en&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at"
      "&ie=UTF-8&oe=UTF-8&rom=&ssel=&tsel=&tk=&q=";
  // Query and codes are appended as given; the query is expected to be already encoded.
  request.append(query).append("&sl=").append(source).append("&tl=").append(target);
  request.append(" HTTP/1.0\r\nHost: ").append(context.host);
  request.append("\r\nAccept-Charset: utf-8;q=0.7,*;q=0.7\r\n");
  request.append(context.userAgentLine);
  request.append(context.proxyAuthorizationLine);
  request.append("\r\n");
  return request;
}

void ApplyGoogleEscapes(std::wstring& text) {
  text::ReplaceAll(text, L"\\u0026lt;", L"<");
  text::ReplaceAll(text, L"\\u0026gt;", L">");
  text::ReplaceAll(text, L"\\u0026quot;", L"\"");
  text::ReplaceAll(text, L"\\u0026", L"&");
  text::ReplaceAll(text, L"\\u003d", L"=");
  text::ReplaceAll(text, L"\\u003c", L"<");
  text::ReplaceAll(text, L"\\u003e", L">");
  text::ReplaceAll(text, L"&amp;", L"&");
  text::ReplaceAll(text, L"\\\"", L"\"");
  text::ReplaceAll(text, L"\\r\\n", L"\r\n");
}

GoogleResult CutGoogleReply(std::string_view reply, bool withTransliteration) {
  GoogleResult result;
  const std::wstring text = text::FromUtf8(reply);
  const std::size_t a = text.find(kOpening);
  const std::size_t b = text.find(kClosing);
  // The opening marker never starts a real reply (the status line does), and a
  // closing marker before it means the reply is not what we asked for.
  if (a == std::wstring::npos || a == 0 || b == std::wstring::npos || a >= b) return result;

  // Both markers are excluded: "[[[\"Hallo\",\"Hello\"]]" leaves "\"Hallo\",\"Hello".
  std::wstring_view rest(text.data() + a + kOpening.size(), b - a - kOpening.size());
  for (;;) {
    const std::size_t separator = rest.find(kSegmentSeparator);
    // A separator at position 0 ends the loop and leaves the rest to the final TakeSegment.
    if (separator == std::wstring_view::npos || separator == 0) break;
    TakeSegment(rest.substr(0, separator), withTransliteration, result);
    rest.remove_prefix(separator + kSegmentSeparator.size());
  }
  // The last segment has no separator after it.
  TakeSegment(rest, withTransliteration, result);

  // No translation means no result, so the transliteration is dropped as well and the caller sees
  // both empty.
  if (result.translation.empty()) {
    result.transliteration.clear();
    return result;
  }
  if (withTransliteration && !result.transliteration.empty()) Finish(result.transliteration);
  Finish(result.translation);
  return result;
}

}  // namespace translate
