#include "text/text_cleanup.h"

#include <algorithm>
#include <cstring>

#include "text/strip_markup.h"

namespace text {
namespace {

constexpr std::size_t npos = std::wstring::npos;

constexpr bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

constexpr bool IsCharacterCode(long code) {
  return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Reads a decimal number the way strtol does. The text is at most six
// characters, so the value cannot overflow.
long ReadDecimal(std::wstring_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  long value = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) value = value * 10 + (s[i] - L'0');
  return negative ? -value : value;
}

}  // namespace

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  std::size_t pos = text.find(from);
  if (from.empty() || pos == npos) return;
  std::wstring out;
  out.reserve(text.size());
  std::size_t last = 0;
  for (; pos != npos; pos = text.find(from, last)) {
    out.append(text, last, pos - last);
    out.append(to);
    last = pos + from.size();
  }
  out.append(text, last);
  text.swap(out);
}

void TrimTrailingBlanks(std::wstring& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  text.resize(end);
}

void TrimBlanks(std::wstring& text) {
  TrimTrailingBlanks(text);
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  text.erase(0, begin);
}

void CleanMessageText(std::wstring& text) {
  detail::StripMarkup(text);
  ReplaceAll(text, L"&amp;", L"&");
  ReplaceAll(text, L"&lt;", L"<");
  ReplaceAll(text, L"&gt;", L">");
  ReplaceAll(text, L"&quot;", L"\"");
  ReplaceAll(text, L"&apos;", L"'");
}

void DecodeNumericReferences(std::wstring& text) {
  const std::size_t n = text.size();
  wchar_t* const d = text.data();
  std::size_t w = 0;  // d[0, w): finished text
  std::size_t r = 0;  // d[r, n): text still to read; always w <= r
  while (r < n) {
    if (d[r] == L'&' && r + 1 < n && d[r + 1] == L'#') {
      // The whole reference, "&#" to ";", is at most 9 characters.
      const std::size_t limit = std::min(n, r + 9);
      std::size_t s = r + 2;
      while (s < limit && d[s] != L';') ++s;
      if (s < limit) {
        const long code = ReadDecimal(std::wstring_view(d + r + 2, s - r - 2));
        if (code == 0 || IsCharacterCode(code)) {
          // The decoded character goes back into the unread text (where the
          // ";" was) so that it can start a new reference with what follows.
          if (code == 0) {
            r = s + 1;
          } else {
            d[s] = static_cast<wchar_t>(code);
            r = s;
          }
          // Likewise an "&" just before the reference may now be followed by "#".
          if (w > 0 && d[w - 1] == L'&') d[--r] = d[--w];
          continue;
        }
      }
    }
    d[w++] = d[r++];
  }
  text.resize(w);
}

}  // namespace text
