#pragma once
// TESSAVO_SERVICE_ADDRESS=host:port sends every web client to one address (a
// stand-in server) instead of its service host on port 80. The requests' bytes,
// "Host:" lines included, do not change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const HostPort&) const = default;
};

// "host:port" with a port of 1 to 65535; the last colon separates the two.
std::optional<HostPort> ParseHostPort(std::string_view text);

// The override from the environment, read once per process. A value that does not
// parse is reported on standard error and ignored.
const std::optional<HostPort>& ServiceAddressOverride();

}  // namespace net
