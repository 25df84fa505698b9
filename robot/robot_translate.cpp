#include "robot/robot_translate.h"

#include <vector>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"
#include "text/text_codec.h"
#include "translate/google_exchange.h"
#include "translate/service_exchanges.h"

namespace robot {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

}  // namespace

std::optional<std::wstring> DetectedLanguage(std::string_view reply) {
  constexpr std::wstring_view kMarker = L"]],,\"";
  const std::wstring text = text::FromUtf8(reply);
  const std::size_t p = text.find(kMarker);
  if (p == std::wstring::npos || p == 0) return std::nullopt;
  const std::size_t start = p + kMarker.size();
  const std::size_t end = text.find(L'"', start);
  if (end == std::wstring::npos) return std::nullopt;
  const std::wstring code = text.substr(start, end - start);
  if (code.size() < 2 || code.size() > 8 || !IsAsciiLetter(code.front()) || !IsAsciiLetter(code.back()))
    return std::nullopt;
  for (wchar_t c : code)
    if (!IsAsciiLetter(c) && c != L'-') return std::nullopt;
  return code;
}

std::wstring RobotTranslate(const translate::ExchangeChannel& channel, std::wstring_view text,
                            std::wstring& detected, std::string_view target) {
  const std::string proxyLine = channel.client.ProxyAuthorizationLine();
  const translate::RequestContext context{net::kGoogleTranslateHost, net::browserUserAgentLine, proxyLine};
  const std::string request =
      translate::BuildGoogleRequest(translate::QueryText(text), "auto", target, context);

  std::vector<char> buffer(translate::kReplyCapacity);
  const int count = net::RequestWithRetry(channel.client, request, buffer, channel.retryPause, channel.stop);
  if (count <= 0) return {};
  const std::string_view reply(buffer.data(), static_cast<std::size_t>(count));
  // An error page is not a translation, and says nothing of the language.
  if (!translate::IsSuccessfulReply(reply)) return {};

  if (std::optional<std::wstring> code = DetectedLanguage(reply)) detected = std::move(*code);
  // The translation's escape table is applied in its own order here; the
  // robot's original order (the "\u003c" and "\u003e" rows last) gives the
  // same text, because no row's replacement can make or break another row's
  // match.
  return translate::CutGoogleReply(reply, false).translation;
}

}  // namespace robot
