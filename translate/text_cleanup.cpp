#include "translate/text_cleanup.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace translate {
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

// Length of the longest run without a space in `s`.
std::size_t LongestSpacelessRun(std::wstring_view s) {
  std::size_t best = 0, run = 0;
  for (wchar_t c : s) {
    run = c == L' ' ? 0 : run + 1;
    best = std::max(best, run);
  }
  return best;
}

// Whether removing a closing tag made a new "</" ... ">" possible: one would
// have to start in the space-free run just before the join (at or after
// `from`, the start of the text ahead) with "<" followed by "/".
bool JoinMayFormClosingTag(const wchar_t* d, std::size_t from, std::size_t join, std::size_t n) {
  if (join >= n) return false;
  for (std::size_t s = join; s > from && d[s - 1] != L' ';) {
    --s;
    if (d[s] == L'<' && (s + 1 < join ? d[s + 1] : d[join]) == L'/') return true;
  }
  return false;
}

// Names at least this long are first checked against the longest place a
// closing tag could fit, so a long run of "<" cannot cost a search each.
constexpr std::size_t kLongName = 32;

void StripMarkup(std::wstring& t) {
  const std::size_t n = t.size();
  wchar_t* const d = t.data();
  std::size_t w = 0;     // d[0, w): finished text
  std::size_t r = 0;     // d[r, n): text still to handle
  std::size_t scan = 0;  // where to look for the next "<"
  // The first space at or after the last "<" looked at; spaces never appear
  // ahead of the scan, so it stays right until the text ahead changes.
  std::size_t space = npos;
  bool spaceKnown = false;
  // Names whose closing tag is known to be absent from the text ahead. Removing
  // a tag can create a closing tag only across the join it leaves, so the set
  // is kept unless that join could form one.
  // And the longest space-free run ahead: removals only ever shorten runs.
  std::unordered_set<std::wstring> missingClosingTag;
  std::size_t longestRunAhead = npos;

  for (;;) {
    const std::size_t p = t.find(L'<', scan);
    if (p == npos) break;
    if (!spaceKnown || space < p) {
      space = t.find(L' ', p);
      spaceKnown = true;
    }
    // No space after this "<" means none after any later one either.
    if (space == npos) break;
    const std::size_t q = space;
    const std::wstring_view name(d + p + 1, q - p - 1);
    const std::size_t tagLength = name.size() + 3;  // "</" name ">"

    std::size_t e = npos;
    bool fits = tagLength <= n - q - 1;
    if (fits && name.size() >= kLongName) {
      if (longestRunAhead == npos) longestRunAhead = LongestSpacelessRun(std::wstring_view(d + q, n - q));
      fits = tagLength <= longestRunAhead;
    }
    if (fits) {
      std::wstring key(name);
      if (!missingClosingTag.contains(key)) {
        std::wstring closing = L"</" + key + L">";
        e = t.find(closing, q + 1);
        if (e == npos) missingClosingTag.insert(std::move(key));
      }
    }
    if (e == npos) {
      scan = p + 1;  // leave this "<" as it is
      continue;
    }

    if (w != r) std::memmove(d + w, d + r, (p - r) * sizeof(wchar_t));
    w += p - r;
    // Drop the closing tag by sliding the text from "<" up to it over it; the
    // slide is as long as the tag's content, not the rest of the message.
    std::memmove(d + p + tagLength, d + p, (e - p) * sizeof(wchar_t));
    const std::size_t gt = t.find(L'>', q + tagLength);
    r = scan = gt == npos ? n : gt + 1;
    spaceKnown = false;
    const std::size_t join = e + tagLength;
    if (r < join && JoinMayFormClosingTag(d, r, join, n)) missingClosingTag.clear();
  }
  if (w != r) std::memmove(d + w, d + r, (n - r) * sizeof(wchar_t));
  t.resize(w + (n - r));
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
  StripMarkup(text);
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

}  // namespace translate
