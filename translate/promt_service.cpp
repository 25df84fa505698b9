// Promt: one GET; its language letters and flags, and its row.

#include <array>

#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

constexpr std::string_view kHost = net::kPromtHost;

// Promt's one-letter direction codes for the program's language codes; a code not listed becomes
// "e" through unknownCode.
constexpr std::array<LanguagePair, 7> kLetters{{
    {L"de", L"g"},
    {L"en", L"e"},
    {L"es", L"s"},
    {L"fr", L"f"},
    {L"it", L"i"},
    {L"pt", L"p"},
    {L"ru", L"r"},
}};

// Keyed by the letters above, not by language codes.
constexpr std::array<LanguagePair, 7> kFlags{{
    {L"e", L"gb"},
    {L"s", L"es"},
    {L"i", L"it"},
    {L"g", L"de"},
    {L"p", L"pt"},
    {L"r", L"ru"},
    {L"f", L"fr"},
}};

}  // namespace

// Builds the whole HTTP/1.0 GET as raw text. The query must already be percent-encoded, and the
// two letters are joined into one direction: "e" and "r" give "direction=er".
std::string BuildPromtRequest(std::string_view query, std::string_view source, std::string_view target,
                              const RequestContext& context) {
  std::string request =
      "GET " +
      detail::Url(context,
                  "/services/MobileService.asmx/TranslateText4Touch?template=General&intLang=ru&text=");
  request.append(query).append("&direction=").append(source).append(target);
  request.append("&v=1.0 HTTP/1.0\r\nHost: ").append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  // When it is empty, appending it writes nothing, so no Proxy-Authorization header is sent.
  request.append(context.proxyAuthorizationLine);
  request.append(context.userAgentLine);
  // The blank line ends the header; the request has no body.
  request.append("\r\n");
  return request;
}

std::wstring CutPromtReply(std::string_view reply, std::wstring_view message) {
  const std::wstring text = text::FromUtf8(reply);
  std::wstring result = detail::CutAfter(text, L"<result>", L"</result>");
  text::TrimTrailingBlanks(result);
  text::ReplaceAll(result, L"\\u0026lt;", L"<");
  text::ReplaceAll(result, L"\\u0026gt;", L">");
  text::ReplaceAll(result, L"\\u0026quot;", L"\"");
  text::ReplaceAll(result, L"\\u0026", L"&");
  text::ReplaceAll(result, L"\\u003d", L"=");
  text::ReplaceAll(result, L"&amp;", L"&");
  text::ReplaceAll(result, L"&lt;", L"<");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  // Line breaks in the reply become CR LF.
  text::ReplaceAll(result, L"<br/>", L"\r\n");
  text::DecodeNumericReferences(result);

  // A single word can come back as a dictionary page; its first plain
  // rendering is the translation.
  if (result.find(L"<style>") != std::wstring::npos) {
    constexpr std::wstring_view kSpan = L"<span class=\"ref_result\">";
    const std::size_t p = result.find(kSpan);
    // With no span, or a span at the very start, the untranslated message is returned.
    if (p == std::wstring::npos || p == 0) return std::wstring(message);
    const std::size_t from = p + kSpan.size();
    // When no "<" follows, find gives npos, and substr then takes the rest of the text.
    result = result.substr(from, result.find(L'<', from) - from);
  }
  return result;
}

namespace {

// A dictionary page without a plain result gives `message` back.
Translation Exchange(const ExchangeChannel& channel, const RequestContext& context, std::wstring_view message,
                     std::wstring_view source, std::wstring_view target) {
  const std::optional<std::string> reply = detail::SendForTranslation(
      channel, BuildPromtRequest(QueryText(message), RequestCode(source), RequestCode(target), context));
  // A failed send or an unsuccessful reply gives an empty translation, and the second member is
  // always empty.
  return {reply ? CutPromtReply(*reply, message) : std::wstring(), {}};
}

}  // namespace

namespace detail {

// unknownCode "e" matches the fallback used for Promt in MapTargetCode.
Service PromtService() {
  return {.translator = Translator::kPromt,
          .label = L"Promt",
          .imageFile = L"promt.bmp",
          .listFile = L"promt.dat",
          .sourceKey = &settings::Settings::PromtFromLang,
          .targetKey = &settings::Settings::PromtTo,
          .codeMap = kLetters,
          .unknownCode = L"e",  // English
          .flags = kFlags,
          .host = kHost,
          .client = &net::ServiceClients::promtClient,
          .exchange = Exchange};
}

}  // namespace detail
}  // namespace translate
