#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"

namespace translate {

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

}  // namespace translate
