#pragma once
// Small pieces shared by the service exchanges (internal to this folder).

#include <optional>
#include <string>
#include <string_view>

#include "translate/request_context.h"
#include "translate/service_clients.h"
#include "translate/services.h"

namespace translate::detail {

inline constexpr std::string_view kAcceptCharsetLine = "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n";

// The absolute URL of `path` on the service.
inline std::string Url(const RequestContext& context, std::string_view path) {
  std::string url = "http://";
  url.append(context.host).append(path);
  return url;
}

// The text after the first `start` marker up to the first `end` after it (to
// the end of the text when `end` is missing). Empty when the marker is absent
// or at position 0: a real reply begins with its status line.
inline std::wstring CutAfter(std::wstring_view text, std::wstring_view start, std::wstring_view end) {
  const std::size_t p = text.find(start);
  if (p == std::wstring_view::npos || p == 0) return {};
  const std::wstring_view rest = text.substr(p + start.size());
  return std::wstring(rest.substr(0, rest.find(end)));
}

// One exchange into a fresh buffer: the raw reply, or nothing when the final
// result was 0 or less.
std::optional<std::string> Send(const ExchangeChannel& channel, std::string_view request);

// The reply to a translation request: as Send, and nothing unless its status
// line says success.
std::optional<std::string> SendForTranslation(const ExchangeChannel& channel, std::string_view request);

// The exchange of a service that sends one request built from the query text
// and both codes, and cuts the reply alone.
template <std::string (*Build)(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context),
          std::wstring (*Cut)(std::string_view reply)>
Translation QueryExchange(const ExchangeChannel& channel, const RequestContext& context,
                          std::wstring_view message, std::wstring_view source, std::wstring_view target) {
  const std::optional<std::string> reply = SendForTranslation(
      channel, Build(QueryText(message), RequestCode(source), RequestCode(target), context));
  return {reply ? Cut(*reply) : std::wstring(), {}};
}

}  // namespace translate::detail
