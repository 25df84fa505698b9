#pragma once
// Small text helpers shared by the settings and list parsers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// White space as the list and file formats understand it.
constexpr bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

inline std::wstring_view TrimTrailing(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits at every `separator`; empty pieces between two separators are kept.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator);

// Parses a signed 32-bit decimal: leading white space and a sign allowed,
// nothing after the digits. Returns false (leaving `out` alone) otherwise.
bool ParseInt(std::wstring_view text, int& out);
// The same for a signed 64-bit decimal.
bool ParseInt64(std::wstring_view text, std::int64_t& out);

}  // namespace settings
