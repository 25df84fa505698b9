// Bing: one form POST; its language codes and flags, and its row.

#include <array>

#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

// The row's host, passed to requests through RequestContext.
constexpr std::string_view kHost = net::kBingHost;

// Program codes to Bing's: "zh-Hans" becomes "zh-CHS", bare "zh" also "zh-CHS", and "pt-BR"
// collapses to "pt".
constexpr std::array<LanguagePair, 4> kCodeMap{
    {{L"zh-Hans", L"zh-CHS"}, {L"zh-Hant", L"zh-CHT"}, {L"zh", L"zh-CHS"}, {L"pt-BR", L"pt"}}};

// Keyed by Bing's own codes after mapping, so "zh-CHS" and "zh-CHT" both show "cn" and several
// languages share a flag, as "ca" with "es". The size must equal the row count: extra rows do not
// compile, missing ones leave empty pairs at the end.
constexpr std::array<LanguagePair, 36> kFlags{{
    {L"ar", L"dz"}, {L"zh-CHS", L"cn"}, {L"zh-CHT", L"cn"}, {L"nl", L"nl"}, {L"en", L"gb"}, {L"fr", L"fr"},
    {L"de", L"de"}, {L"he", L"il"},     {L"it", L"it"},     {L"ja", L"jp"}, {L"ko", L"kr"}, {L"pl", L"pl"},
    {L"pt", L"pt"}, {L"ru", L"ru"},     {L"es", L"es"},     {L"ca", L"es"}, {L"bg", L"bg"}, {L"cs", L"cz"},
    {L"da", L"dk"}, {L"fi", L"fi"},     {L"el", L"gr"},     {L"ht", L"ht"}, {L"hu", L"hu"}, {L"lv", L"lv"},
    {L"lt", L"lt"}, {L"no", L"no"},     {L"ro", L"ro"},     {L"sk", L"sk"}, {L"sl", L"si"}, {L"sv", L"se"},
    {L"th", L"th"}, {L"tr", L"tr"},     {L"et", L"ee"},     {L"id", L"id"}, {L"uk", L"ua"}, {L"vi", L"vn"},
}};

}  // namespace

std::string BuildBingRequest(std::string_view query, std::string_view source, std::string_view target,
                             const RequestContext& context) {
  std::string body = "SourceText=";
  body.append(query);
  std::string request = "POST " + detail::Url(context, "/DefaultPrev.aspx?ref=IE8Activity") + " HTTP/1.0\r\n";
  request.append("Host: ").append(context.host).append("\r\n");
  request.append(context.userAgentLine);
  request.append(detail::kAcceptCharsetLine);
  // The codes travel as a cookie, not in the form: source "en" and target "de" give "Cookie:
  // from=en; to=de;".
  request.append("Cookie: from=").append(source).append("; to=").append(target).append(";\r\n");
  request.append(context.proxyAuthorizationLine);
  request.append("Content-Type: application/x-www-form-urlencoded\r\n");
  // The empty line ends the headers; the body follows directly.
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  request.append(body);
  return request;
}

std::wstring CutBingReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  std::wstring_view marker = L"id=\"TargetText\">";
  if (text.find(marker) == std::wstring::npos) marker = L"id=\"TargetText\" dir=\"rtl\">";
  // Empty when the marker is absent or starts the text, so such a reply yields an empty
  // translation, which the exchange reports as no result.
  std::wstring result = detail::CutAfter(text, marker, L"</textarea>");
  text::TrimTrailingBlanks(result);
  text::ReplaceAll(result, L"&amp;", L"&");
  text::ReplaceAll(result, L"&lt;", L"<");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  // Numeric references are decoded after the named entities.
  text::DecodeNumericReferences(result);
  return result;
}

namespace detail {

// The exchange is QueryExchange over the two functions above: one POST per message, and the reply
// is cut only when SendForTranslation returns one. Without a transliterates entry the row takes
// that field's default.
Service BingService() {
  return {.translator = Translator::kBing,
          .label = L"Bing",
          .imageFile = L"live.bmp",
          .listFile = L"bing.dat",
          .sourceKey = &settings::Settings::BingFromLang,
          .targetKey = &settings::Settings::BingToLang,
          .codeMap = kCodeMap,
          .flags = kFlags,
          .host = kHost,
          .client = &net::ServiceClients::bingClient,
          .exchange = QueryExchange<BuildBingRequest, CutBingReply>};
}

}  // namespace detail
}  // namespace translate
