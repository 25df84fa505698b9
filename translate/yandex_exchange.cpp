/*
 * Builds the raw HTTP/1.0 GET for Yandex's JSON translate API and cuts the translation out of its
 * reply. The request carries the codes as "source-target" in the lang parameter and appends the
 * query without further encoding. The reply is decoded from UTF-8, the first entry of the text
 * array is cut out, and its JSON escapes, HTML entities and numeric references are undone.
 */
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"

namespace translate {

std::string BuildYandexRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context) {
  std::string request =
      "GET " + detail::Url(context, "/api/v1/tr.json/translate?callback=ya_.json.c(40)&srv=tr-text&lang=");
  request.append(source).append("-").append(target).append("&text=").append(query);
  request.append(" HTTP/1.0\r\nHost: ").append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append(context.proxyAuthorizationLine);
  request.append(context.userAgentLine);
  request.append("\r\n");
  return request;
}

std::wstring CutYandexReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  std::wstring result = detail::CutAfter(text, L"\"text\":[\"", L"\"]");
  text::TrimTrailingBlanks(result);
  // The JSON newline escape becomes a CRLF line end before any quotes are unescaped.
  text::ReplaceAll(result, L"\\n", L"\r\n");
  text::ReplaceAll(result, L"\\\"", L"\"");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  text::DecodeNumericReferences(result);
  return result;
}

}  // namespace translate
