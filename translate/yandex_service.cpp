// Yandex: one GET on the JSON API; its language codes and flags, and its row.

#include <array>

#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

// Stored in the service row as the host this service talks to.
constexpr std::string_view kHost = net::kYandexHost;

// The service's single code-map entry, which pairs "pt-BR" with "pt".
constexpr std::array<LanguagePair, 1> kCodeMap{{{L"pt-BR", L"pt"}}};

// Yandex's flags are the first rows of Google's, through {"ta", "in"}; the
// later rows are languages only Google offers.
constexpr std::size_t kGoogleFlagRows = 64;

}  // namespace

// The request line comes first, then Host, charset, proxy-authorization and user-agent, then the
// blank line that ends the headers. The two context lines are appended verbatim, so each must be
// empty or end in its own CRLF.
std::string BuildYandexRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context) {
  std::string request =
      "GET " + detail::Url(context, "/api/v1/tr.json/translate?callback=ya_.json.c(40)&srv=tr-text&lang=");
  // For source "en" and target "de" the parameter reads lang=en-de, followed by &text= and the
  // query exactly as passed.
  request.append(source).append("-").append(target).append("&text=").append(query);
  request.append(" HTTP/1.0\r\nHost: ").append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append(context.proxyAuthorizationLine);
  request.append(context.userAgentLine);
  request.append("\r\n");
  return request;
}

// The cut works on the raw JSON and the unescaping follows it. JSON escapes are undone first, then
// the two HTML entities, and numeric references last.
std::wstring CutYandexReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  std::wstring result = detail::CutAfter(text, L"\"text\":[\"", L"\"]");
  text::TrimTrailingBlanks(result);
  text::ReplaceAll(result, L"\\n", L"\r\n");
  text::ReplaceAll(result, L"\\\"", L"\"");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  text::DecodeNumericReferences(result);
  return result;
}

namespace detail {

// Yandex's service row. Stored codes are read and written through the two settings members, codes
// go through kCodeMap, and flags are the first kGoogleFlagRows of Google's table. The exchange is
// the query exchange built from the request builder and reply cutter above.
Service YandexService() {
  return {.translator = Translator::kYandex,
          .label = L"Yandex",
          .imageFile = L"yandex.bmp",
          .listFile = L"yandex.dat",
          .sourceKey = &settings::Settings::YandexFromLang,
          .targetKey = &settings::Settings::YandexToLang,
          .codeMap = kCodeMap,
          .flags = GoogleFlags().first(kGoogleFlagRows),
          .host = kHost,
          .client = &net::ServiceClients::yandexClient,
          .exchange = QueryExchange<BuildYandexRequest, CutYandexReply>};
}

}  // namespace detail
}  // namespace translate
