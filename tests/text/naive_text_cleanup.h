#pragma once
// Straightforward versions of the two clean-ups, written as the rules read:
// search from the start after every change, erase in place. Quadratic, kept
// only as the yardstick that the fast versions must match (tests, fuzzing,
// benchmark). Where the rules leave a "<" or "&#" unhandled, it stays as it is
// and the search resumes after it (`floor`), the behaviour the fast versions
// promise.

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace naive {

// A random text of up to `maxLength` characters drawn from `alphabet`, for
// comparing a fast version with its yardstick.
inline std::wstring RandomText(std::mt19937& rng, std::wstring_view alphabet, std::size_t maxLength) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::wstring text(length(rng), L' ');
  for (wchar_t& c : text) c = alphabet[pick(rng)];
  return text;
}

inline void ReplaceAll(std::wstring& t, const std::wstring& from, const std::wstring& to) {
  for (std::size_t pos = t.find(from); pos != std::wstring::npos; pos = t.find(from, pos + to.size()))
    t.replace(pos, from.size(), to);
}

inline void CleanMessageText(std::wstring& t) {
  std::size_t floor = 0;
  for (;;) {
    std::size_t p = t.find(L'<', floor);
    if (p == std::wstring::npos) break;
    std::size_t q = t.find(L' ', p);
    if (q == std::wstring::npos) {
      floor = p + 1;
      continue;
    }
    std::wstring closing = L"</" + t.substr(p + 1, q - p - 1) + L">";
    std::size_t e = t.find(closing, q);
    if (e == std::wstring::npos) {
      floor = p + 1;
      continue;
    }
    t.erase(e, closing.size());
    std::size_t g = t.find(L'>', q);
    t.erase(p, g == std::wstring::npos ? std::wstring::npos : g - p + 1);
  }
  ReplaceAll(t, L"&amp;", L"&");
  ReplaceAll(t, L"&lt;", L"<");
  ReplaceAll(t, L"&gt;", L">");
  ReplaceAll(t, L"&quot;", L"\"");
  ReplaceAll(t, L"&apos;", L"'");
}

inline void DecodeNumericReferences(std::wstring& t) {
  std::size_t floor = 0;
  for (;;) {
    std::size_t p = t.find(L"&#", floor);
    if (p == std::wstring::npos) break;
    std::size_t s = t.find(L';', p);
    if (s == std::wstring::npos || s - p + 1 > 9) {
      floor = p + 1;
      continue;
    }
    std::string digits;
    for (std::size_t i = p + 2; i < s; ++i) {
      wchar_t c = t[i];
      digits += (c > 0 && c < 128) ? static_cast<char>(c) : '?';
    }
    long code = std::strtol(digits.c_str(), nullptr, 10);
    if (code == 0) {
      t.erase(p, s - p + 1);
    } else if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      t.replace(p, s - p + 1, 1, static_cast<wchar_t>(code));
    } else {
      floor = p + 1;
    }
  }
}

// One whole-text pass per token, each continuing after its own replacements.
inline void DecodeUnicodeEscapes(std::wstring& t) {
  auto hex = [](wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  };
  auto code = [&](std::wstring_view digits) {
    int value = 0;
    for (wchar_t c : digits) {
      if (hex(c) < 0) return -1;
      value = value * 16 + hex(c);
    }
    return value;
  };
  std::vector<std::wstring> tokens;
  std::wstring token;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != L'\\' && t[i] != L'u') {
      token += t[i];
      continue;
    }
    while (!token.empty() && std::wstring_view(L" \t\n\v\f\r").find(token.back()) != std::wstring_view::npos)
      token.pop_back();
    if (token.size() >= 4 && code(token.substr(0, 4)) >= 0) tokens.push_back(token.substr(0, 4));
    token.clear();
  }
  for (const std::wstring& tok : tokens) {
    const int value = code(tok);
    if (value == 0 || (value >= 0xDC00 && value <= 0xDFFF)) continue;
    const std::wstring pattern = L"\\u" + tok;
    for (std::size_t pos = t.find(pattern); pos != std::wstring::npos; pos = t.find(pattern, pos + 1)) {
      if (value < 0xD800 || value > 0xDBFF) {
        t.replace(pos, 6, 1, static_cast<wchar_t>(value));
      } else if (t.compare(pos + 6, 2, L"\\u") == 0 && pos + 12 <= t.size()) {
        const int low = code(std::wstring_view(t).substr(pos + 8, 4));
        if (low >= 0xDC00 && low <= 0xDFFF)
          t.replace(pos, 12, 1, static_cast<wchar_t>(0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00)));
      }
    }
  }
}

}  // namespace naive
