#pragma once
// Text clean-ups shared by every translation service, the robot and speech:
// Skype's inline markup and XML entities in chat messages, and the HTML
// numeric character references that service replies carry.

#include <string>
#include <string_view>

namespace text {

// Removes Skype's inline markup and decodes five XML entities, in place.
//
// Markup: for each "<" in turn, the tag name runs up to the first space after
// it; the first "</name>" after that space is removed, then the opening tag up
// to the first ">" after the space (to the end of the text when there is
// none). A "<" with no space after it, or whose closing tag is missing, stays
// as it is and the scan goes on after it. Then "&amp;", "&lt;", "&gt;",
// "&quot;" and "&apos;" are decoded, in that order, so "&amp;lt;" ends as "<".
//
// Linear on ordinary chat text; tags are never revisited once passed.
void CleanMessageText(std::wstring& text);

// Decodes references "&#N;" in place, where the whole reference is at most 9
// characters and N reads like strtol (leading blanks and a sign allowed,
// reading stops at the first non-digit, no digits give 0). N = 0 removes the
// reference. A decoded character joins the text around it, so "&#38;#65;"
// becomes "A". A reference without a near ";", or whose number is negative, a
// surrogate or past U+10FFFF, is left as it is. Linear time.
void DecodeNumericReferences(std::wstring& text);

// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to
// right and resuming after each replacement, so replacements never cascade.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to);

// Removes trailing white space (space, tab, CR, LF, VT, FF).
void TrimTrailingBlanks(std::wstring& text);
// Removes white space at both ends.
void TrimBlanks(std::wstring& text);

}  // namespace text
