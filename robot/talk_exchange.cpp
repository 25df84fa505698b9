#include "robot/talk_exchange.h"

#include <array>

#include "net/service_hosts.h"
#include "text/encoding.h"
#include "text/text_cleanup.h"
#include "text/text_codec.h"
#include "translate/service_exchanges.h"

namespace robot {
namespace {

constexpr std::string_view kAcceptCharsetLine = "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n";
constexpr std::wstring_view kCustidMarker = L"custid=\"";
constexpr std::wstring_view kAnswerStart = L"</input><that>";
constexpr std::wstring_view kAnswerEnd = L"</that></result>";
constexpr std::wstring_view kMessageStart = L"<message>";
constexpr std::wstring_view kMessageEnd = L"</message>";
constexpr std::wstring_view kResultStatus = L"<result status=\"";

std::string Encoded(std::wstring_view text) { return text::UrlEncode(text::ToUtf8(text)); }

std::string Get(std::string_view pathAndQuery, std::string_view proxyLine) {
  std::string request = "GET http://";
  request.append(net::kRobotHost).append(pathAndQuery);
  request.append(" HTTP/1.0\r\nHost: ").append(net::kRobotHost).append("\r\n");
  request.append(kAcceptCharsetLine);
  request.append(proxyLine);
  request.append("\r\n");
  return request;
}

// Position of `marker` in `text` when it is found after the first character.
std::optional<std::size_t> FoundAfterStart(std::wstring_view text, std::wstring_view marker) {
  const std::size_t p = text.find(marker);
  if (p == std::wstring_view::npos || p == 0) return std::nullopt;
  return p;
}

// The service's own "<message>" part, to "</message>" or the end.
std::optional<std::wstring_view> MessagePart(std::wstring_view text) {
  const std::size_t start = text.find(kMessageStart);
  if (start == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view rest = text.substr(start + kMessageStart.size());
  return rest.substr(0, rest.find(kMessageEnd));
}

// The result element says it is an error: a status other than "0". The bot's
// answer cannot fake one: the service escapes the "<" of anything it repeats.
bool HasErrorStatus(std::wstring_view text) {
  const std::size_t start = text.find(kResultStatus);
  if (start == std::wstring_view::npos) return false;
  const std::wstring_view rest = text.substr(start + kResultStatus.size());
  return rest.substr(0, rest.find(L'"')) != L"0";
}

}  // namespace

std::string BuildTalkRequest(std::wstring_view botId, std::wstring_view input, std::wstring_view custid,
                             std::string_view proxyLine) {
  std::string query = "/pandora/talk-xml?botid=";
  query.append(Encoded(botId)).append("&input=").append(Encoded(input));
  query.append("&custid=").append(Encoded(custid));
  return Get(query, proxyLine);
}

std::string BuildMostActiveRequest(std::string_view proxyLine) {
  return Get("/botmaster/en/mostactive", proxyLine);
}

bool HasErrorMarker(std::wstring_view text) {
  static const std::wstring contact = text::FromUtf8(net::kRobotContactEmail);
  const std::array<std::wstring_view, 4> markers = {L"No bot published with botid", contact, L"Missing botid",
                                                    L"Failed to find bot"};
  for (std::wstring_view marker : markers)
    if (text.find(marker) != std::wstring_view::npos) return true;
  return false;
}

void DecodeAnswer(std::wstring& answer) {
  using text::ReplaceAll;
  ReplaceAll(answer, L"\\u0026lt;", L"<");
  ReplaceAll(answer, L"\\u0026gt;", L">");
  ReplaceAll(answer, L"\\u0026quot;", L"\"");
  ReplaceAll(answer, L"\\u0026", L"&");
  ReplaceAll(answer, L"\\u003d", L"=");
  ReplaceAll(answer, L"&amp;", L"&");
  ReplaceAll(answer, L"&quot;", L"\"");
  ReplaceAll(answer, L"&lt;", L"<");
  ReplaceAll(answer, L"&gt;", L">");
  ReplaceAll(answer, L"<br>", L"\r\n");
  text::DecodeNumericReferences(answer);
}

TalkReply ParseTalkReply(std::string_view reply) {
  TalkReply result;
  if (!text::IsValidUtf8(reply)) return result;
  const std::wstring text = text::FromUtf8(reply);
  const std::optional<std::wstring_view> message = MessagePart(text);

  // Only an error reply says whether the bot can be used, by its own words
  // (its message, or the page itself without one). Bots repeat what they are
  // told, so the words of an answer never decide: a contact writing "Failed
  // to find bot" would otherwise switch the user's robot off. An error reply
  // is never an answer.
  if (!translate::IsSuccessfulReply(reply) || HasErrorStatus(text)) {
    result.botUnusable = HasErrorMarker(message ? *message : std::wstring_view(text));
    return result;
  }

  // A real reply starts with its status line, so a marker at position 0 is not
  // one the service wrote.
  if (const auto marker = FoundAfterStart(text, kCustidMarker)) {
    std::wstring_view rest = std::wstring_view(text).substr(*marker + kCustidMarker.size());
    if (const auto quote = FoundAfterStart(rest, L"\"")) result.custid = std::wstring(rest.substr(0, *quote));
    if (const auto start = FoundAfterStart(rest, kAnswerStart)) {
      rest.remove_prefix(*start + kAnswerStart.size());
      if (const auto end = FoundAfterStart(rest, kAnswerEnd)) {
        result.shape = ReplyShape::kConversation;
        result.answer = std::wstring(rest.substr(0, *end));
        DecodeAnswer(result.answer);
      }
    }
    return result;
  }

  if (!message) return result;
  result.shape = ReplyShape::kMessage;
  result.answer = std::wstring(*message);
  result.botUnusable = HasErrorMarker(result.answer);
  return result;
}

std::vector<std::wstring> ParseMostActive(std::string_view page) {
  constexpr std::string_view kLink = "?botid=";
  std::vector<std::wstring> ids;
  for (std::size_t p = page.find(kLink); p != std::string_view::npos; p = page.find(kLink, p)) {
    p += kLink.size();
    const std::size_t quote = page.find('"', p);
    if (quote == std::string_view::npos) break;
    const std::string_view id = page.substr(p, quote - p);
    bool plain = id.size() > 1;
    for (char c : id)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) plain = false;
    if (plain) ids.push_back(text::FromUtf8(id));
    p = quote;
  }
  return ids;
}

}  // namespace robot
