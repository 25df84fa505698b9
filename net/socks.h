#pragma once
// The SOCKS5 (RFC 1928 with RFC 1929 user/password) and SOCKS4 client handshakes,
// each a small state machine with its own reason for every way it can fail.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace net::socks {

enum class Error {
  kNone,
  kGreetingNotWritten,
  kMethodReplyClosed,   // the proxy closed instead of choosing a method
  kMethodReplyFailed,   // reading the method choice failed or timed out
  kMethodReplyShort,    // one byte, then the proxy closed
  kNoAcceptableMethod,  // method 0xFF
  kAuthNotWritten,
  kAuthReplyMissing,
  kHostTooLong,  // a domain name longer than 255 bytes cannot be sent
  kConnectNotWritten,
  kConnectReplyShort,
  kConnectRefused,     // reply code other than "succeeded"
  kBadAddressType,     // the bound address has a type we cannot measure
  kRequestNotWritten,  // SOCKS4
  kReplyShort,         // SOCKS4
  kRejected,           // SOCKS4 reply code other than 0x5A
};

std::string_view ErrorName(Error error);

// The result code a failed handshake gives: -1 when the very first reply could not
// be read, 0 for every other failure.
int ResultCode(Error error);

using Trace = std::function<void(std::string_view)>;

std::string Socks5Greeting();
std::string Socks5AuthRequest(std::string_view user, std::string_view password);
std::string Socks5ConnectRequest(std::string_view host, std::uint16_t port);
std::string Socks4ConnectRequest(std::uint16_t port, in_addr address, std::string_view user);

// Runs the SOCKS5 handshake on a connected socket; `timeout` bounds each wait.
// User name and password must be at most 255 bytes each.
Error Socks5Handshake(int fd, std::string_view user, std::string_view password, std::string_view host,
                      std::uint16_t port, std::chrono::milliseconds timeout, const Trace& trace);

// Runs the SOCKS4 handshake on a connected socket.
Error Socks4Handshake(int fd, std::uint16_t port, in_addr address, std::string_view user,
                      std::chrono::milliseconds timeout, const Trace& trace);

}  // namespace net::socks
