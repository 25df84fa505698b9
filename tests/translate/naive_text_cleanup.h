#pragma once
// Straightforward versions of the two clean-ups, written as the rules read:
// search from the start after every change, erase in place. Quadratic, kept
// only as the yardstick that the fast versions must match (tests, fuzzing,
// benchmark). Where the rules leave a "<" or "&#" unhandled, it stays as it is
// and the search resumes after it (`floor`), the behaviour the fast versions
// promise.

#include <cstdlib>
#include <string>

namespace naive {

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

}  // namespace naive
