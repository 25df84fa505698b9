/*
 * Builds the Bing form POST request and cuts the translated text out of its reply.
 * BuildBingRequest puts the query in the form body, carries both language codes in a cookie and
 * sizes Content-Length from the body. CutBingReply decodes the UTF-8 reply, takes the textarea
 * text after the TargetText marker and unescapes entities.
 */
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"

namespace translate {

std::string BuildBingRequest(std::string_view query, std::string_view source, std::string_view target,
                             const RequestContext& context) {
  std::string body = "SourceText=";
  body.append(query);
  std::string request = "POST " + detail::Url(context, "/DefaultPrev.aspx?ref=IE8Activity") + " HTTP/1.0\r\n";
  request.append("Host: ").append(context.host).append("\r\n");
  request.append(context.userAgentLine);
  request.append(detail::kAcceptCharsetLine);
  request.append("Cookie: from=").append(source).append("; to=").append(target).append(";\r\n");
  request.append(context.proxyAuthorizationLine);
  request.append("Content-Type: application/x-www-form-urlencoded\r\n");
  // Content-Length counts body bytes: query "hi" gives "SourceText=hi", 13 bytes.
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  request.append(body);
  return request;
}

std::wstring CutBingReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  std::wstring_view marker = L"id=\"TargetText\">";
  // Right-to-left targets carry an extra dir attribute, so that marker is tried when the plain one
  // is missing.
  if (text.find(marker) == std::wstring::npos) marker = L"id=\"TargetText\" dir=\"rtl\">";
  std::wstring result = detail::CutAfter(text, marker, L"</textarea>");
  text::TrimTrailingBlanks(result);
  text::ReplaceAll(result, L"&amp;", L"&");
  text::ReplaceAll(result, L"&lt;", L"<");
  text::ReplaceAll(result, L"&gt;", L">");
  text::ReplaceAll(result, L"&quot;", L"\"");
  text::DecodeNumericReferences(result);
  return result;
}

}  // namespace translate
