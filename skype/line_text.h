#pragma once
// Small helpers for cutting notification lines into their parts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skype {

// Tokens separated by runs of commas, spaces and tabs; empty ones are dropped.
// The views point into `text`.
std::vector<std::wstring_view> Tokenize(std::wstring_view text);

// A whole token as a signed base-10 number that fits 32 bits.
bool ParseNumber(std::wstring_view token, std::int32_t& out);

// The text of `line` after `token` (a view into `line`) and the one separator
// character that follows it, to the end of the line; empty when nothing follows.
std::wstring_view TextAfterToken(std::wstring_view line, std::wstring_view token);

// The text between the first `open` and the next `close` after it; empty when
// either is missing.
std::wstring_view TextBetween(std::wstring_view text, std::wstring_view open, std::wstring_view close);

}  // namespace skype
