#pragma once
// The markup half of CleanMessageText (internal to this folder).

#include <string>

namespace text::detail {

// For each "<" in turn: the tag name runs up to the first space after it; the
// first "</name>" after that space is removed, then the opening tag up to the
// first ">" after the space (to the end when there is none). A "<" with no
// space after it, or whose closing tag is missing, stays as it is and the scan
// goes on after it.
void StripMarkup(std::wstring& text);

}  // namespace text::detail
