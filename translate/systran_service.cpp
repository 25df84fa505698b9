// SysTran: a cookie fetch, then a POST of the raw text for a pair code such
// as "en_de"; and its row. It has no targets, no code map and no flag table:
// the flag comes from the chosen pair.

#include <algorithm>

#include "net/service_hosts.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/exchange_util.h"
#include "translate/service_exchanges.h"
#include "translate/service_rows.h"

namespace translate {
namespace {

constexpr std::string_view kHost = net::kSysTranHost;

}  // namespace

std::string BuildSysTranCookieRequest(const RequestContext& context) {
  std::string request = "GET " + detail::Url(context, "/translate") + " HTTP/1.0\r\nHost: ";
  request.append(context.host).append("\r\n");
  request.append(detail::kAcceptCharsetLine);
  request.append(context.proxyAuthorizationLine);
  request.append("\r\n");
  return request;
}

std::string SysTranCookieLine(std::string_view reply) {
  constexpr std::string_view kSetCookie = "Set-Cookie:";
  std::string line = "Cookie:";
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = reply.find(kSetCookie, from);
    if (p == std::string_view::npos) break;
    const std::size_t start = p + kSetCookie.size();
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
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  request.append(body);
  return request;
}

std::wstring CutSysTranReply(std::string_view reply) {
  const std::wstring text = text::FromUtf8(reply);
  constexpr std::wstring_view kStart = L"body=\n";
  const std::size_t p = text.find(kStart);
  if (p == std::wstring::npos || p == 0) return {};
  std::wstring result = text.substr(p + kStart.size());
  text::TrimBlanks(result);
  text::DecodeNumericReferences(result);
  return result;
}

namespace {

// Fetches fresh session cookies, then posts the raw text for the pair (the
// source). A failed cookie fetch still sends the text, with a bare cookie line.
Translation Exchange(const ExchangeChannel& channel, const RequestContext& context, std::wstring_view message,
                     std::wstring_view source, std::wstring_view /*target*/) {
  const std::optional<std::string> cookies = detail::Send(channel, BuildSysTranCookieRequest(context));
  const std::string cookieLine = SysTranCookieLine(cookies ? std::string_view(*cookies) : std::string_view());
  const std::optional<std::string> reply = detail::SendForTranslation(
      channel, BuildSysTranRequest(message, RequestCode(source), cookieLine, context));
  return {reply ? CutSysTranReply(*reply) : std::wstring(), {}};
}

}  // namespace

namespace detail {

Service SysTranService() {
  return {.translator = Translator::kSysTran,
          .label = L"SysTran",
          .imageFile = L"systran.bmp",
          .listFile = L"systran.dat",
          .sourceKey = &settings::Settings::Systran,
          .targetKey = nullptr,
          .host = kHost,
          .client = &net::ServiceClients::systranClient,
          .exchange = Exchange};
}

}  // namespace detail
}  // namespace translate
