/*
 * Percent-encodes and Base64-encodes or decodes byte strings. Base64Encode turns each three bytes
 * into a 24-bit group and writes its four 6-bit parts through the alphabet. Base64Decode reverses
 * that with a table built from the same alphabet at compile time.
 */
#include "text/encoding.h"

#include <array>
#include <cstdint>

namespace text {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Reverse alphabet: the 6-bit value of each Base64 character, -1 for the rest.
constexpr std::array<std::int8_t, 256> MakeBase64Values() {
  // Filling with -1 matters: left at zero, every foreign character would decode as 'A' instead of
  // ending the text.
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
    values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr auto kBase64Values = MakeBase64Values();

}  // namespace

std::string UrlEncode(const char* bytes, std::size_t length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Only a lower bound: each escaped byte takes three characters.
  out.reserve(length);
  for (std::size_t i = 0; i < length && bytes[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high and low four bits give the two digits, so byte 0xE9 becomes "%E9".
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string Base64Encode(const char* bytes, std::size_t length) {
  std::string out;
  // Four characters per started group of three bytes, so 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Alphabet[(group >> 18) & 0x3F];
    out += kBase64Alphabet[(group >> 12) & 0x3F];
    out += kBase64Alphabet[(group >> 6) & 0x3F];
    out += kBase64Alphabet[group & 0x3F];
  }
  // One or two bytes are left over; a missing byte counts as zero, and each missing one becomes
  // "=".
  const std::size_t rest = length - i;
  if (rest > 0) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64Alphabet[(group >> 18) & 0x3F];
    out += kBase64Alphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int count = 0;
  for (const char ch : text) {
    const int value = kBase64Values[static_cast<unsigned char>(ch)];
    if (value < 0) break;  // "=" and every foreign character end the text
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      // The group holds 24 bits here; each cast to char keeps only the low eight bits of its
      // shift.
      out += static_cast<char>(group >> 16);
      out += static_cast<char>(group >> 8);
      out += static_cast<char>(group);
      group = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits, the byte plus 4 padding bits; three hold 18 bits, two
  // bytes plus 2 padding bits.
  if (count == 2) {
    out += static_cast<char>(group >> 4);
  } else if (count == 3) {
    out += static_cast<char>(group >> 10);
    out += static_cast<char>(group >> 2);
  }
  return out;
}

}  // namespace text
