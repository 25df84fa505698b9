#pragma once
// Percent-encoding of query values and Base64, both on byte strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Percent-encodes at most `length` bytes of `bytes`, stopping early at the first
// zero byte. Only the RFC 3986 unreserved characters pass unchanged; every other
// byte becomes "%XX" with upper-case hex digits (a space is %20, never "+").
std::string UrlEncode(const char* bytes, std::size_t length);
inline std::string UrlEncode(std::string_view bytes) { return UrlEncode(bytes.data(), bytes.size()); }

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of exactly
// `length` bytes, zero bytes included.
std::string Base64Encode(const char* bytes, std::size_t length);
inline std::string Base64Encode(std::string_view bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// Decodes from the start up to the first "=" or the first character outside the
// alphabet; what follows is ignored. A final group of 2 or 3 characters gives
// 1 or 2 bytes; a single leftover character gives nothing.
std::string Base64Decode(std::string_view text);

}  // namespace text
