// Babylon: one GET with a callback-style reply; its language numbers and
// flags, and its row.

#include <array>

#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

constexpr std::string_view kHost = net::kBabylonHost;

// Babylon names languages by number; its Hebrew is "he" where Google says "iw".
constexpr std::array<LanguagePair, 30> kNumbers{{
    {L"ar", L"15"}, {L"zh-Hans", L"10"}, {L"zh-Hant", L"9"}, {L"zh", L"9"},  {L"cs", L"31"}, {L"da", L"43"},
    {L"de", L"6"},  {L"el", L"11"},      {L"en", L"0"},      {L"es", L"3"},  {L"fr", L"1"},  {L"he", L"14"},
    {L"it", L"2"},  {L"ja", L"8"},       {L"ko", L"12"},     {L"hu", L"30"}, {L"nl", L"4"},  {L"no", L"46"},
    {L"pt", L"5"},  {L"pl", L"29"},      {L"ro", L"47"},     {L"ru", L"7"},  {L"sv", L"48"}, {L"tr", L"13"},
    {L"uk", L"24"}, {L"hi", L"60"},      {L"fa", L"51"},     {L"so", L"61"}, {L"ur", L"39"}, {L"th", L"16"},
}};

constexpr std::array<LanguagePair, 31> kFlags{{
    {L"0", L"gb"},  {L"15", L"dz"}, {L"1", L"fr"},  {L"6", L"de"},  {L"11", L"gr"}, {L"2", L"it"},
    {L"8", L"jp"},  {L"5", L"pt"},  {L"7", L"ru"},  {L"3", L"es"},  {L"13", L"tr"}, {L"10", L"cn"},
    {L"9", L"cn"},  {L"31", L"cz"}, {L"43", L"dk"}, {L"4", L"nl"},  {L"14", L"il"}, {L"60", L"in"},
    {L"30", L"hu"}, {L"12", L"kr"}, {L"46", L"no"}, {L"51", L"ir"}, {L"29", L"pl"}, {L"47", L"ro"},
    {L"61", L"so"}, {L"48", L"se"}, {L"24", L"ua"}, {L"39", L"pk"}, {L"16", L"th"}, {L"344", L"es"},
    {L"99", L"es"},
}};

}  // namespace

std::string BuildBabylonRequest(std::string_view query, std::string_view source, std::string_view target,
                                const RequestContext& context) {
  std::string request = "GET " + detail::Url(context, "/translate/babylon.php?v=1.0&q=");
  request.append(query).append("&langpair=").append(source).append("%7C").append(target);
  request.append(
      "&callback=babylonTranslator.callback&context=babylon.7.0._babylon_api_response HTTP/1.0\r\n");
  request.append("Host: ").append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append(context.proxyAuthorizationLine);
  request.append("Referer: ").append(detail::Url(context, "/")).append("\r\n");
  request.append("\r\n\r\n");
  return request;
}

std::wstring CutBabylonReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  constexpr std::wstring_view kStart = L"\"translatedText\":\"";
  constexpr std::wstring_view kEnd = L"\"}";
  // Without the callback wrapper there is no translation: such a body is an
  // error page, a proxy's refusal or a portal's login page, and must never be
  // posted into the chat as if the service had said it.
  const std::size_t p = text.find(kStart);
  if (p == std::wstring::npos || p == 0) return {};
  const std::size_t from = p + kStart.size();
  const std::size_t end = text.find(kEnd, from);
  // A missing end, or an empty text between the markers: no result.
  if (end == std::wstring::npos || end == from) return {};
  std::wstring result = text.substr(from, end - from);
  text::TrimTrailingBlanks(result);
  if (result.empty()) return result;

  text::TrimTrailingBlanks(result);
  text::ReplaceAll(result, L"\\n", L"\n");
  text::ReplaceAll(result, L"\\\"", L"\"");
  text::DecodeNumericReferences(result);
  text::ReplaceAll(result, L"&apos;", L"'");
  text::ReplaceAll(result, L"&amp;", L"&");
  text::ReplaceAll(result, L"&lt;", L"<");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  DecodeUnicodeEscapes(result);
  text::CleanMessageText(result);
  return result;
}

namespace detail {

Service BabylonService() {
  return {.translator = Translator::kBabylon,
          .label = L"Babylon",
          .imageFile = L"babylon.bmp",
          .listFile = L"babylon.dat",
          .sourceKey = &settings::Settings::BabylonFromLang,
          .targetKey = &settings::Settings::BabylonToLang,
          .codeMap = kNumbers,
          .unknownCode = L"0",  // English
          .flags = kFlags,
          .host = kHost,
          .client = &net::ServiceClients::babylonClient,
          .exchange = QueryExchange<BuildBabylonRequest, CutBabylonReply>,
          .sendsEditsAsNewMessage = true};  // as they always have
}

}  // namespace detail
}  // namespace translate
