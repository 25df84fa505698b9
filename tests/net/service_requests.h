/*
 * Builds the exact request text the service callers send, so tests can send it directly or through
 * a proxy. Each builder concatenates a request line, the shared header lines, the user-agent line
 * and an optional proxyLine, then ends the head with an empty "\r\n". Body takes what follows the
 * head of a reply.
 */
#pragma once
// Requests shaped as the service callers build them, for tests that send them to
// the stand-in web services directly or through a proxy.

#include <string>

#include "net/proxy_settings.h"
#include "net/service_hosts.h"

namespace net_testing {

// Ends in CRLF so header pieces concatenate directly.
inline std::string Host(std::string_view host) { return "Host: " + std::string(host) + "\r\n"; }
inline const std::string kAcceptCharset = "Accept-Charset: utf-8;q=0.7,*;q=0.7\r\n";
// The absolute form used in request lines; path must start with "/".
inline std::string Url(std::string_view host, std::string_view path) {
  return "http://" + std::string(host) + std::string(path);
}

// query, sl and tl are inserted as given without escaping, so callers pass them already
// percent-encoded, as "Good%20day" in the tests.
inline std::string GoogleRequest(const std::string& query, const std::string& sl, const std::string& tl,
                                 const std::string& proxyLine = "") {
  return "GET /translate_a/single?client=t&hl=en&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t"
         "&dt=at&ie=UTF-8&oe=UTF-8&rom=&ssel=&tsel=&tk=&q=" +
         query + "&sl=" + sl + "&tl=" + tl + " HTTP/1.0\r\n" + Host(net::kGoogleTranslateHost) +
         kAcceptCharset + std::string(net::browserUserAgentLine) + proxyLine + "\r\n";
}

// Names the file by its absolute URL and carries no Accept-Charset line.
inline std::string UpdateRequest(const std::string& proxyLine = "") {
  return "GET " + Url(net::kUpdateHost, "/lversion.txt") + " HTTP/1.0\r\n" + Host(net::kUpdateHost) +
         std::string(net::browserUserAgentLine) + proxyLine + "\r\n";
}

inline std::string GoogleSpeechRequest(const std::string& query, const std::string& proxyLine = "") {
  return "GET /translate_tts?ie=UTF-8&q=" + query + "&tl=en HTTP/1.0\r\n" + Host(net::kGoogleTranslateHost) +
         "Accept-Charset: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
         "Accept-Encoding: gzip,deflate,sdch\r\n" +
         std::string(net::browserUserAgentLine) + proxyLine + "\r\n";
}

// The body of a reply: what follows the first blank line.
inline std::string Body(const std::string& reply) {
  // No blank line gives an empty body; otherwise end + 4 skips the CRLFCRLF, so "HTTP/1.0 200
  // OK\r\n\r\nX" gives "X".
  std::size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

}  // namespace net_testing
