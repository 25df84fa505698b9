/*
 * Splits wide text at a separator and parses signed decimal integers with range checks, working on
 * string views without copying the text.
 */
#include "settings/text_util.h"

#include <cstdint>

namespace settings {

// Always returns at least one piece: "a,,b" gives "a", "", "b", and an empty text gives one empty
// piece. The pieces point into `text` and must not outlive it.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::wstring_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

namespace {

// Parses into `out` when the value lies in [min, max].
bool ParseBounded(std::wstring_view text, std::int64_t min, std::int64_t max, std::int64_t& out) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  // A lone sign or blank-only text is refused, and so is anything after the digits, including
  // trailing blanks.
  if (i == text.size()) return false;
  // Accumulated as a negative number, whose range holds the minimum too.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    const int digit = text[i] - L'0';
    // Rejects the digit before multiplying when value*10 - digit would pass INT64_MIN. The
    // division rounds toward zero, which gives exactly that bound.
    if (value < (INT64_MIN + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    // A positive number may reach only -max before it is negated: "9223372036854775808"
    // accumulates to INT64_MIN and is refused here.
    if (value < -max) return false;
    value = -value;
  }
  if (value < min || value > max) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseInt(std::wstring_view text, int& out) {
  std::int64_t value = 0;
  if (!ParseBounded(text, INT32_MIN, INT32_MAX, value)) return false;
  out = static_cast<int>(value);
  return true;
}

bool ParseInt64(std::wstring_view text, std::int64_t& out) {
  return ParseBounded(text, INT64_MIN, INT64_MAX, out);
}

}  // namespace settings
