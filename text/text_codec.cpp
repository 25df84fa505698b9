/*
 * Converts between the program's wide strings and byte encodings: UTF-8 both ways, and Latin-1,
 * UTF-16 and UTF-32 (either byte order) into wide text. DecodeOne is the only UTF-8 reader.
 * FromUtf8 uses it and puts in U+FFFD where it fails, while IsValidUtf8 uses it and stops at the
 * first failure. DecodeTextFile picks a decoder from a leading byte-order mark, and without one it
 * tries UTF-8 validation before falling back to Latin-1. No state is shared; each function works
 * on its arguments alone.
 */
#include "text/text_codec.h"

#include <cstdint>

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Reads one UTF-8 sequence at `bytes[i]`. On success stores the code point and
// returns the sequence length; on a malformed sequence returns 0.
std::size_t DecodeOne(std::string_view bytes, std::size_t i, char32_t& out) {
  // The caller guarantees i < bytes.size(). The lead byte fixes the length and its payload bits,
  // so C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  std::size_t length;
  char32_t c;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte (10xxxxxx) or a lead byte of 0xF8 or above ends up here.
    return 0;
  }
  // Rejects a sequence cut off by the end of the input before any byte past the end is read.
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = c << 6 | (next & 0x3F);
  }
  // Overlong forms and non-scalar values are malformed too.
  if (c < minimum || !IsScalarValue(c)) return 0;
  out = c;
  return length;
}

// Reads fixed-size code units; bytes after the last whole unit are ignored.
std::wstring DecodeUnits(std::string_view bytes, std::size_t unit, bool bigEndian) {
  std::wstring out;
  out.reserve(bytes.size() / unit);
  auto read = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < unit; ++k) {
      // With bigEndian the unit's bytes are taken first to last, otherwise last to first; either
      // way v is built most significant byte first.
      const auto b = static_cast<unsigned char>(bytes[at + (bigEndian ? k : unit - 1 - k)]);
      v = v << 8 | b;
    }
    return v;
  };
  for (std::size_t i = 0; i + unit <= bytes.size(); i += unit) {
    std::uint32_t c = read(i);
    // Only a high surrogate followed by a low one is combined, so D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600. An unpaired half stays as read and becomes U+FFFD below.
    if (unit == 2 && c >= 0xD800 && c <= 0xDBFF && i + 2 * unit <= bytes.size()) {
      const std::uint32_t low = read(i + unit);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += unit;
      }
    }
    // This also turns UTF-32 units past U+10FFFF into U+FFFD.
    out += IsScalarValue(c) ? static_cast<wchar_t>(c) : static_cast<wchar_t>(kReplacement);
  }
  return out;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t wc : text) {
    char32_t c = static_cast<char32_t>(wc);
    // Non-scalar values are replaced first, so the branches below see at most U+10FFFF and the
    // four-byte lead byte stays at or below 0xF4.
    if (!IsScalarValue(c)) c = kReplacement;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring FromUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c;
    const std::size_t length = DecodeOne(bytes, i, c);
    if (length == 0) {
      out += static_cast<wchar_t>(kReplacement);
      // Decoding goes on one byte later, so each leftover continuation byte gives its own U+FFFD:
      // E2 82 followed by "A" yields two U+FFFD and then "A".
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += length;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c;
    const std::size_t length = DecodeOne(bytes, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::wstring FromLatin1(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (const char b : bytes) out += static_cast<wchar_t>(static_cast<unsigned char>(b));
  return out;
}

std::wstring DecodeTextFile(std::string_view bytes) {
  using namespace std::string_view_literals;
  // UTF-32 LE must be tested before UTF-16 LE: its mark begins with the same two bytes.
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv)) return DecodeUnits(bytes.substr(4), 4, false);
  if (StartsWith(bytes, "\0\0\xFE\xFF"sv)) return DecodeUnits(bytes.substr(4), 4, true);
  if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return FromUtf8(bytes.substr(3));
  if (StartsWith(bytes, "\xFF\xFE"sv)) return DecodeUnits(bytes.substr(2), 2, false);
  if (StartsWith(bytes, "\xFE\xFF"sv)) return DecodeUnits(bytes.substr(2), 2, true);
  // Empty input counts as valid UTF-8 and yields an empty string. Latin-1 accepts any byte, so
  // this last step cannot fail.
  return IsValidUtf8(bytes) ? FromUtf8(bytes) : FromLatin1(bytes);
}

}  // namespace text
