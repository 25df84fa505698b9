/*
 * Cuts notification lines into tokens, numbers and substrings, returning views into the caller's
 * text.
 */
#include "skype/line_text.h"

#include <limits>

namespace skype {

namespace {
constexpr bool IsSeparator(wchar_t c) { return c == L',' || c == L' ' || c == L'\t'; }
}  // namespace

std::vector<std::wstring_view> Tokenize(std::wstring_view text) {
  std::vector<std::wstring_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

bool ParseNumber(std::wstring_view token, std::int32_t& out) {
  bool negative = false;
  if (!token.empty() && (token.front() == L'-' || token.front() == L'+')) {
    negative = token.front() == L'-';
    token.remove_prefix(1);
  }
  if (token.empty()) return false;
  std::int64_t value = 0;
  for (wchar_t c : token) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
    // The bound is one past INT32_MAX so "-2147483648" passes; it also stops long digit runs
    // overflowing the sum.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

std::wstring_view TextAfterToken(std::wstring_view line, std::wstring_view token) {
  // In "u FULLNAME Ann Lee", FULLNAME at offset 2 gives end 11, so "Ann Lee".
  const std::size_t end = static_cast<std::size_t>(token.data() - line.data()) + token.size() + 1;
  return end < line.size() ? line.substr(end) : std::wstring_view{};
}

std::wstring_view TextBetween(std::wstring_view text, std::wstring_view open, std::wstring_view close) {
  const std::size_t start = text.find(open);
  if (start == std::wstring_view::npos) return {};
  const std::size_t from = start + open.size();
  const std::size_t stop = text.find(close, from);
  if (stop == std::wstring_view::npos) return {};
  return text.substr(from, stop - from);
}

}  // namespace skype
