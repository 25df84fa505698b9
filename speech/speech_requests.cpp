/*
 * Builds the raw HTTP/1.0 GET requests for the token call and the three speech services, and reads
 * the token and the audio back out of their replies. Each builder writes the path and query first,
 * then AppendHeaders closes the request line and adds the header block. The query and codes are
 * appended exactly as passed, so the caller encodes them beforehand.
 */
#include "speech/speech_requests.h"

#include "net/reply_status.h"
#include "text/text_codec.h"

namespace speech {
namespace {

constexpr std::string_view kAcceptCharsetLine = "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n";

// Runs after the path is written. It ends the request line, then writes Host, the extra lines, the
// user agent line and the proxy line (both already ending in CR LF; the proxy one may be empty),
// and finally the blank line that ends the headers.
void AppendHeaders(std::string& request, const RequestHeaders& headers, std::string_view extraLines) {
  request.append(" HTTP/1.0\r\nHost: ").append(headers.host).append("\r\n");
  request.append(extraLines);
  request.append(headers.userAgentLine);
  request.append(headers.proxyAuthorizationLine);
  request.append("\r\n");
}

}  // namespace

std::string BuildTokenRequest(const RequestHeaders& headers) {
  std::string request = "GET /v2/auth/requesttoken?callback=yStxqa81194608599572060382_4922652794529&appid=";
  request.append(kNaturalReadersAppId).append("&appsecret=").append(kNaturalReadersSecret);
  AppendHeaders(request, headers, kAcceptCharsetLine);
  return request;
}

std::string BuildNaturalReadersRequest(std::string_view query, std::string_view code, std::string_view rate,
                                       std::string_view token, const RequestHeaders& headers) {
  std::string request = "GET /v2/tts/?t=";
  request.append(query).append("&r=").append(code).append("&s=").append(rate);
  request.append("&requesttoken=").append(token);
  AppendHeaders(request, headers, kAcceptCharsetLine);
  return request;
}

std::string BuildISpeechRequest(std::string_view query, std::string_view code, std::string_view rate,
                                const RequestHeaders& headers) {
  std::string request = "GET /api/rest?format=mp3&action=convert&apikey=";
  request.append(kISpeechApiKey).append("&speed=").append(rate).append("&voice=").append(code);
  request.append("&text=").append(query);
  AppendHeaders(request, headers, kAcceptCharsetLine);
  return request;
}

std::string BuildGoogleSpeechRequest(std::string_view query, std::string_view code,
                                     const RequestHeaders& headers) {
  std::string request = "GET /translate_tts?ie=UTF-8&q=";
  request.append(query).append("&tl=").append(code);
  AppendHeaders(
      request, headers,
      "Accept-Charset: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
      "Accept-Encoding: gzip,deflate,sdch\r\n");
  return request;
}

std::string CutRequestToken(std::string_view reply) {
  constexpr std::wstring_view kKey = L"\"requesttoken\":\"";
  // Decoding to wide characters turns each non-ASCII character into one unit outside 0x21 to 0x7e,
  // so the loop below rejects it.
  const std::wstring text = text::FromUtf8(reply);
  const std::size_t at = text.find(kKey);
  if (at == std::wstring::npos || at == 0) return {};
  std::wstring_view token = std::wstring_view(text).substr(at + kKey.size());
  // With no closing quote, find gives npos and substr keeps the rest. For example,
  // {"requesttoken":"abc"} gives abc.
  token = token.substr(0, token.find(L'"'));
  if (token.size() > kMaxTokenLength) return {};
  std::string bytes;
  for (wchar_t c : token) {
    // A space, a line break or a non-ASCII character would break the request line.
    if (c < 0x21 || c > 0x7e) return {};
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

std::optional<std::string_view> AudioBody(std::string_view reply) {
  constexpr std::string_view kEmptyLine = "\r\n\r\n";
  // Only the search for the empty line stops at the first zero byte. The size check and the
  // returned body use the whole reply, so the audio itself may hold zero bytes.
  const std::string_view text = reply.substr(0, reply.find('\0'));
  const std::size_t at = text.find(kEmptyLine);
  if (at == std::string_view::npos) return std::nullopt;
  // For example, "HTTP/1.0 200 OK\r\n\r\n" followed by audio finds the empty line at 15, so the
  // header length is 19 and the body starts there.
  const std::size_t headerLength = at + kEmptyLine.size();
  if (headerLength >= reply.size()) return std::nullopt;
  if (!net::IsSuccessfulReply(reply)) return std::nullopt;
  // The view points into the reply, so it is valid only while the reply's bytes live.
  return reply.substr(headerLength);
}

// Compacts in place. `kept` never passes the read position, so each kept character overwrites an
// earlier slot, and resize drops the tail. For example, "a\r\x01b" becomes "a\nb", and CR LF
// becomes two line feeds.
void RemoveControlCharacters(std::wstring& text) {
  std::size_t kept = 0;
  for (wchar_t c : text) {
    if (c == L'\r') c = L'\n';
    const bool control = (c < 0x20 && c != L'\t' && c != L'\n') || (c >= 0x7f && c <= 0x9f);
    if (!control) text[kept++] = c;
  }
  text.resize(kept);
}

}  // namespace speech
