// Google: the exchange, its language codes and flags, and its row.

#include <array>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/google_exchange.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

// Requests are sent to the client's web host but name the Translate host.
constexpr std::string_view kHost = net::kGoogleTranslateHost;

// Program codes to Google's: "zh-Hans" becomes "zh-CN", "zh-Hant" "zh-TW", bare "zh" "zh-CN", and
// "pt-BR" collapses to "pt".
constexpr std::array<LanguagePair, 4> kCodeMap{
    {{L"zh-Hans", L"zh-CN"}, {L"zh-Hant", L"zh-TW"}, {L"zh", L"zh-CN"}, {L"pt-BR", L"pt"}}};

// Esperanto has no flag. The rows through "ta" are also Yandex's languages.
constexpr std::array<LanguagePair, 81> kFlags{{
    {L"sq", L"al"}, {L"ar", L"dz"}, {L"bg", L"bg"}, {L"ca", L"es"}, {L"zh-CN", L"cn"}, {L"zh-TW", L"cn"},
    {L"hr", L"hr"}, {L"cs", L"cz"}, {L"da", L"dk"}, {L"nl", L"nl"}, {L"en", L"gb"},    {L"et", L"ee"},
    {L"tl", L"ph"}, {L"fi", L"fi"}, {L"fr", L"fr"}, {L"gl", L"es"}, {L"de", L"de"},    {L"el", L"gr"},
    {L"iw", L"il"}, {L"hi", L"in"}, {L"hu", L"hu"}, {L"id", L"id"}, {L"it", L"it"},    {L"ja", L"jp"},
    {L"ko", L"kr"}, {L"lv", L"lv"}, {L"lt", L"lt"}, {L"mt", L"mt"}, {L"no", L"no"},    {L"pl", L"pl"},
    {L"pt", L"pt"}, {L"ro", L"ro"}, {L"ru", L"ru"}, {L"sr", L"rs"}, {L"sk", L"sk"},    {L"sl", L"si"},
    {L"es", L"es"}, {L"sv", L"se"}, {L"th", L"th"}, {L"tr", L"tr"}, {L"uk", L"ua"},    {L"vi", L"vn"},
    {L"af", L"za"}, {L"be", L"by"}, {L"is", L"is"}, {L"ga", L"ie"}, {L"mk", L"mk"},    {L"ms", L"my"},
    {L"fa", L"ir"}, {L"sw", L"ke"}, {L"cy", L"gb"}, {L"yi", L"se"}, {L"hy", L"am"},    {L"az", L"az"},
    {L"eu", L"es"}, {L"ka", L"ge"}, {L"ht", L"ht"}, {L"ur", L"pk"}, {L"la", L"it"},    {L"bn", L"bd"},
    {L"gu", L"in"}, {L"te", L"in"}, {L"eo", L""},   {L"ta", L"in"}, {L"my", L"th"},    {L"ha", L"ne"},
    {L"ig", L"ng"}, {L"kk", L"kz"}, {L"mg", L"mg"}, {L"ml", L"in"}, {L"mi", L"nz"},    {L"mn", L"mn"},
    {L"ny", L"zw"}, {L"pa", L"in"}, {L"si", L"lk"}, {L"so", L"so"}, {L"su", L"id"},    {L"tg", L"tj"},
    {L"uz", L"uz"}, {L"yo", L"ng"}, {L"zu", L"za"},
}};

// Each marker is found by its first occurrence, so the first "\"]]" after "[[[" closes the cut
// region.
constexpr std::wstring_view kOpening = L"[[[";
constexpr std::wstring_view kClosing = L"\"]]";
constexpr std::wstring_view kSegmentSeparator = L"\"],[";
constexpr std::wstring_view kFieldSeparator = L"\",\"";

// Adds one segment's text to the translation or the transliteration.
void TakeSegment(std::wstring_view segment, bool withTransliteration, GoogleResult& result) {
  // Only the segment's first field is kept; a separator at position 0 leaves the segment whole.
  const std::size_t field = segment.find(kFieldSeparator);
  if (field != std::wstring_view::npos && field >= 1) segment = segment.substr(0, field);
  // A leading quote marks translated text: "\"Hallo" appends "Hallo".
  if (!segment.empty() && segment.front() == L'"') {
    result.translation.append(segment.substr(1));
  } else if (withTransliteration) {
    // Transliteration segments start with empty fields (",,"), then the text.
    const std::size_t quote = segment.find(L'"');
    // Transliteration segments begin with empty fields: ",,\"nihao" appends "nihao".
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

// An HTTP/1.0 GET with no body: the header block ends with the empty line added last, and Host
// names the context's host.
std::string BuildGoogleRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context) {
  std::string request =
      "GET /translate_a/single?client=t&hl=en&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at"
      "&ie=UTF-8&oe=UTF-8&rom=&ssel=&tsel=&tk=&q=";
  // The query is appended as given, already encoded; the source "auto" asks Google to detect the
  // language.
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
  // Escaped CR LF pairs become real line breaks only here, after Finish has trimmed trailing
  // blanks, so a break at the end survives.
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
    // A separator at position 0 ends the loop, and the rest goes to the final TakeSegment.
    if (separator == std::wstring_view::npos || separator == 0) break;
    TakeSegment(rest.substr(0, separator), withTransliteration, result);
    rest.remove_prefix(separator + kSegmentSeparator.size());
  }
  // The last segment has no separator after it.
  TakeSegment(rest, withTransliteration, result);

  // Without a translation the transliteration is cleared too, so callers see an empty result.
  if (result.translation.empty()) {
    result.transliteration.clear();
    return result;
  }
  // The transliteration is finished only when it was asked for and something was collected.
  if (withTransliteration && !result.transliteration.empty()) Finish(result.transliteration);
  Finish(result.translation);
  return result;
}

// The auto code becomes "auto", the form Google's sl parameter takes; any other code, such as
// "de", passes through unchanged.
std::wstring GoogleQuerySource(std::wstring_view source) {
  return source == kAutoCode ? std::wstring(L"auto") : std::wstring(source);
}

namespace {

// Any failure gives an empty GoogleResult: SendForTranslation returns nothing unless the status
// line says success, and CutGoogleReply returns empty texts for a reply of the wrong shape.
GoogleResult Run(const ExchangeChannel& channel, const RequestContext& context, std::wstring_view text,
                 std::string_view source, std::string_view target, bool withTransliteration) {
  const std::optional<std::string> reply =
      detail::SendForTranslation(channel, BuildGoogleRequest(QueryText(text), source, target, context));
  if (!reply) return {};
  return CutGoogleReply(*reply, withTransliteration);
}

// The service row's exchange. The source goes through GoogleQuerySource before RequestCode, and a
// transliteration is always requested.
Translation Exchange(const ExchangeChannel& channel, const RequestContext& context, std::wstring_view message,
                     std::wstring_view source, std::wstring_view target) {
  GoogleResult result =
      Run(channel, context, message, RequestCode(GoogleQuerySource(source)), RequestCode(target), true);
  // Both texts move into the Translation, the transliteration second.
  return {std::move(result.translation), std::move(result.transliteration)};
}

}  // namespace

// Builds its own request context from the Translate host, the browser user agent and the client's
// proxy line, so the caller supplies only the channel.
GoogleResult GoogleTranslate(const ExchangeChannel& channel, std::wstring_view text, std::string_view source,
                             std::string_view target, bool withTransliteration) {
  // The proxy line is kept in this frame, so it outlives the whole Run call.
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  return Run(channel, {kHost, net::browserUserAgentLine, proxyLine}, text, source, target,
             withTransliteration);
}

namespace detail {

// The flag table, reachable outside this file through the detail namespace.
std::span<const LanguagePair> GoogleFlags() { return kFlags; }

// Unlike the Bing row, this one sets transliterates, which ComposeOutgoingText checks before
// adding a "Translit" line.
Service GoogleService() {
  return {.translator = Translator::kGoogle,
          .label = L"Google",
          .imageFile = L"google.bmp",
          .listFile = L"google.dat",
          .sourceKey = &settings::Settings::GoogleFromLang,
          .targetKey = &settings::Settings::GoogleToLang,
          .codeMap = kCodeMap,
          .flags = kFlags,
          .host = kHost,
          .client = &net::ServiceClients::googleClient,
          .exchange = Exchange,
          .transliterates = true};
}

}  // namespace detail
}  // namespace translate
