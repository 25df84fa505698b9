/*
 * Builds SysTran's two requests and reads its two replies: the cookie request's reply is folded
 * into one Cookie line, which the text POST then carries, and the POST's reply is cut at its body
 * marker.
 */
#include <algorithm>

#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"

namespace translate {

std::string BuildSysTranCookieRequest(const RequestContext& context) {
  std::string request = "GET " + detail::Url(context, "/translate") + " HTTP/1.0\r\nHost: ";
  request.append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append(context.proxyAuthorizationLine);
  // This CR LF is the blank line that ends the header, so the authorization line must be empty or
  // end in its own CR LF.
  request.append("\r\n");
  return request;
}

// Example: the lines "Set-Cookie: a=1; path=/" and "Set-Cookie: b=2" give "Cookie: a=1; b=2;"; an
// empty reply gives the bare "Cookie:".
std::string SysTranCookieLine(std::string_view reply) {
  constexpr std::string_view kSetCookie = "Set-Cookie:";
  std::string line = "Cookie:";
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = reply.find(kSetCookie, from);
    if (p == std::string_view::npos) break;
    const std::size_t start = p + kSetCookie.size();
    // A Set-Cookie at the very end of the reply, with no line break after it, runs to the end of
    // the reply.
    const std::size_t lineEnd = std::min(reply.find_first_of("\r\n", start), reply.size());
    const std::size_t semicolon = reply.find(';', start);
    // Each value keeps its leading space and its ";". A cookie without
    // attributes ends at its line: the rest of the reply must never be copied
    // into our request's header.
    if (semicolon < lineEnd) {
      if (p > 0) line.append(reply.substr(start, semicolon - start + 1));
      from = semicolon;
    } else {
      if (p > 0) line.append(reply.substr(start, lineEnd - start)).append(";");
      from = lineEnd;
    }
  }
  return line;
}

std::string BuildSysTranRequest(std::wstring_view message, std::string_view pair, std::string_view cookieLine,
                                const RequestContext& context) {
  const std::string body = text::ToUtf8(message);
  std::string request = "POST " + detail::Url(context, "/sai?gui=text&lp=");
  request.append(pair).append("&service=translate HTTP/1.0\r\n");
  request.append("Host: ").append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append("Referer: ").append(detail::Url(context, "/")).append("\r\n");
  request.append(cookieLine).append("\r\n");
  request.append(context.proxyAuthorizationLine);
  request.append("Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n");
  // This counts the UTF-8 bytes, not the wide characters: a message "é" gives Content-Length: 2.
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  request.append(body);
  return request;
}

std::wstring CutSysTranReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  constexpr std::wstring_view kStart = L"body=\n";
  const std::size_t p = text.find(kStart);
  // A reply without the marker, or one that starts with it, gives nothing.
  if (p == std::wstring::npos || p == 0) return {};
  std::wstring result = text.substr(p + kStart.size());
  text::TrimBlanks(result);
  text::DecodeNumericReferences(result);
  return result;
}

}  // namespace translate
