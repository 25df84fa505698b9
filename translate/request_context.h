#pragma once
// What a request builder needs from the web client layer besides the message.

#include <string>
#include <string_view>

namespace translate {

struct RequestContext {
  // Host name for the "Host:" line and absolute URLs.
  std::string_view host;
  // The complete User-Agent header line, CR LF included.
  std::string_view userAgentLine;
  // The complete Proxy-Authorization line, CR LF included; empty when no proxy
  // is enabled or it needs no password. Written only when not empty.
  std::string_view proxyAuthorizationLine;
};

// The query form of a message: its UTF-8 bytes, percent-encoded.
std::string QueryText(std::wstring_view message);

// A language code as it goes into a request (codes are ASCII in practice).
std::string RequestCode(std::wstring_view code);

}  // namespace translate
