/*
 * Parses a host:port pair. The service-address override is read from the environment once and kept
 * in a function-local static.
 */
#include "net/service_address.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace net {

std::optional<HostPort> ParseHostPort(std::string_view text) {
  // The last colon splits, so "a:b:8080" gives host "a:b" and port 8080. A leading colon, meaning
  // an empty host, is refused.
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view digits = text.substr(colon + 1);
  unsigned port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars must take every digit, so "80x" and an empty port are refused, as are 0 and
  // anything above 65535.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port == 0 ||
      port > 65535)
    return std::nullopt;
  return HostPort{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

const std::optional<HostPort>& ServiceAddressOverride() {
  static const std::optional<HostPort> value = [] {
    const char* text = std::getenv("TESSAVO_SERVICE_ADDRESS");
    if (text == nullptr || *text == '\0') return std::optional<HostPort>();
    std::optional<HostPort> parsed = ParseHostPort(text);
    if (!parsed) std::fprintf(stderr, "TESSAVO_SERVICE_ADDRESS is not host:port, ignored: %s\n", text);
    return parsed;
  }();
  return value;
}

}  // namespace net
