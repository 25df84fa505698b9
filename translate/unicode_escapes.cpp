// "\uXXXX" escapes in Babylon replies.
//
// The rule: split a copy of the text into tokens at every "\" and "u", trim
// each, keep the first four characters; for each token in order, replace every
// "\u" + token in the text by its character. Done literally that is one pass
// over the whole text per token, quadratic on a reply full of escaped CJK
// text. Here every escape is indexed by its four digits once, and each token's
// pass visits only its own escapes. Characters are deleted in place from a
// linked sequence, so positions stay valid. A pass can create a new escape
// only by producing "\", "u" or a hex digit; then the few characters around
// it are looked at again and any new escape is indexed for later passes,
// exactly as a later whole-text pass would find it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "translate/service_exchanges.h"

namespace translate {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

constexpr int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

constexpr bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Four hex digits as written (case kept: "00FC" and "00fc" are different
// tokens), packed into one key.
using Key = std::uint32_t;

std::optional<Key> KeyOf(const wchar_t* digits) {
  Key key = 0;
  for (int i = 0; i < 4; ++i) {
    if (HexValue(digits[i]) < 0) return std::nullopt;
    key = key << 8 | static_cast<Key>(digits[i]);
  }
  return key;
}

int CodeOf(Key key) {
  int code = 0;
  for (int shift = 24; shift >= 0; shift -= 8)
    code = code * 16 + HexValue(static_cast<wchar_t>(key >> shift & 0xFF));
  return code;
}

// The tokens of the rule that are four hex digits, in order.
std::vector<Key> Tokens(std::wstring_view text) {
  std::vector<Key> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != L'\\' && text[i] != L'u') continue;
    std::wstring_view token = text.substr(start, i - start);
    while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
    if (token.size() >= 4) {
      if (auto key = KeyOf(token.data())) tokens.push_back(*key);
    }
    start = i + 1;
  }
  return tokens;
}

class EscapeDecoder {
 public:
  explicit EscapeDecoder(const std::wstring& text)
      : chars_(text.begin(), text.end()), next_(text.size()), prev_(text.size()), alive_(text.size(), true) {
    for (std::size_t i = 0; i < chars_.size(); ++i) {
      next_[i] = i + 1 < chars_.size() ? i + 1 : kNone;
      prev_[i] = i > 0 ? i - 1 : kNone;
    }
    for (std::size_t i = 0; i < chars_.size(); ++i) Index(i);
  }

  void Pass(Key token) {
    auto found = index_.find(token);
    if (found == index_.end() || found->second.empty()) return;
    std::vector<std::size_t> positions = std::move(found->second);
    found->second.clear();
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::size_t p : positions) {
      if (alive_[p] && EscapeAt(p) == token) Replace(p, CodeOf(token));
    }
  }

  std::wstring Text() const {
    std::wstring text;
    for (std::size_t i = 0; i < chars_.size(); ++i) {
      if (alive_[i]) text.push_back(chars_[i]);
    }
    return text;
  }

 private:
  // The key of the escape "\u" + four hex digits starting at live position p.
  std::optional<Key> EscapeAt(std::size_t p) const {
    if (chars_[p] != L'\\') return std::nullopt;
    std::size_t i = next_[p];
    if (i == kNone || chars_[i] != L'u') return std::nullopt;
    wchar_t digits[4];
    for (wchar_t& digit : digits) {
      i = next_[i];
      if (i == kNone) return std::nullopt;
      digit = chars_[i];
    }
    return KeyOf(digits);
  }

  void Index(std::size_t p) {
    if (auto key = EscapeAt(p)) index_[*key].push_back(p);
  }

  // The live position `count` steps after p, or kNone.
  std::size_t Skip(std::size_t p, int count) const {
    for (; count > 0 && p != kNone; --count) p = next_[p];
    return p;
  }

  void Erase(std::size_t p) {
    alive_[p] = false;
    if (prev_[p] != kNone) next_[prev_[p]] = next_[p];
    if (next_[p] != kNone) prev_[next_[p]] = prev_[p];
  }

  void Replace(std::size_t p, int code) {
    int length = 6;
    if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) return;
    if (code >= 0xD800 && code <= 0xDBFF) {
      // Characters beyond the first plane arrive as two escapes in a row.
      const std::size_t low = Skip(p, 6);
      std::optional<Key> second = low == kNone ? std::nullopt : EscapeAt(low);
      const int lowCode = second ? CodeOf(*second) : 0;
      if (lowCode < 0xDC00 || lowCode > 0xDFFF) return;
      code = 0x10000 + ((code - 0xD800) << 10) + (lowCode - 0xDC00);
      length = 12;
    }
    chars_[p] = static_cast<wchar_t>(code);
    for (int i = 1; i < length; ++i) Erase(next_[p]);
    const wchar_t c = chars_[p];
    if (c == L'\\' || c == L'u' || HexValue(c) >= 0) {
      // A new escape must contain p, so it starts at most five places before.
      std::size_t start = p;
      for (int i = 0; i < 5 && prev_[start] != kNone; ++i) start = prev_[start];
      for (std::size_t i = start;; i = next_[i]) {
        Index(i);
        if (i == p) break;
      }
    }
  }

  std::vector<wchar_t> chars_;
  std::vector<std::size_t> next_, prev_;
  std::vector<bool> alive_;
  std::unordered_map<Key, std::vector<std::size_t>> index_;
};

}  // namespace

void DecodeUnicodeEscapes(std::wstring& text) {
  const std::vector<Key> tokens = Tokens(text);
  if (tokens.empty()) return;
  EscapeDecoder decoder(text);
  for (Key token : tokens) decoder.Pass(token);
  text = decoder.Text();
}

}  // namespace translate
