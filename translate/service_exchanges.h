#pragma once
// The exchanges with the five other web translation services, as pure
// functions: byte-exact request builders and reply cutters. Each cutter takes
// the whole raw reply (status line and headers included) and returns the
// translation, empty when nothing usable came back. Each service's file sends
// them through its row's exchange.
//
// `query` is QueryText(message); `source`/`target` are the service's own codes
// (Babylon numbers, Promt letters) as RequestCode gives them.

#include <string>
#include <string_view>

#include "net/reply_status.h"
#include "translate/request_context.h"

namespace translate {

// Bing: one form POST.
std::string BuildBingRequest(std::string_view query, std::string_view source, std::string_view target,
                             const RequestContext& context);
std::wstring CutBingReply(std::string_view reply);

// Babylon: one GET with a callback-style reply. No User-Agent line; the
// request ends with one CR LF more than the header needs, which the service
// has always been sent. A reply without the callback's text marker gives no
// result.
std::string BuildBabylonRequest(std::string_view query, std::string_view source, std::string_view target,
                                const RequestContext& context);
std::wstring CutBabylonReply(std::string_view reply);
// Replaces "\uXXXX" escapes (four hexadecimal digits) by their characters; a
// high and low surrogate escape in a row make one character. Other tokens,
// "\u0000" and lone surrogates stay as they are.
void DecodeUnicodeEscapes(std::wstring& text);

// Replies that are not 2xx give no translation.
using net::IsSuccessfulReply;

// SysTran: a GET for the session cookies, then the POST with the text. `pair`
// is the pair code such as "en_de"; `message` is sent as raw UTF-8.
std::string BuildSysTranCookieRequest(const RequestContext& context);
// "Cookie:" followed by every "Set-Cookie:" value up to its first ";".
std::string SysTranCookieLine(std::string_view cookieReply);
std::string BuildSysTranRequest(std::wstring_view message, std::string_view pair, std::string_view cookieLine,
                                const RequestContext& context);
std::wstring CutSysTranReply(std::string_view reply);

// Promt: one GET; the direction is the two letters side by side. The proxy
// line comes before the User-Agent line here.
std::string BuildPromtRequest(std::string_view query, std::string_view source, std::string_view target,
                              const RequestContext& context);
// `message` is what was sent: a dictionary page without a plain result gives
// it back, which the caller treats as nothing to write.
std::wstring CutPromtReply(std::string_view reply, std::wstring_view message);

// Yandex: one GET on the JSON API; proxy line before the User-Agent line.
std::string BuildYandexRequest(std::string_view query, std::string_view source, std::string_view target,
                               const RequestContext& context);
std::wstring CutYandexReply(std::string_view reply);

}  // namespace translate
