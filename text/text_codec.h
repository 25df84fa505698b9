#pragma once
// The one place where text changes form. Inside the program text is std::wstring
// (UTF-32 on Linux); std::string holds bytes, UTF-8 wherever text crosses a wire
// or a file.

#include <string>
#include <string_view>

namespace text {

// Encodes as UTF-8. Code points that UTF-8 cannot carry (surrogates, values past
// U+10FFFF) become U+FFFD rather than producing invalid output.
std::string ToUtf8(std::wstring_view text);

// Decodes UTF-8; each malformed sequence becomes one U+FFFD and decoding goes on.
std::wstring FromUtf8(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// Each byte is one code point U+0000..U+00FF.
std::wstring FromLatin1(std::string_view bytes);

// Decodes the contents of a text file: a byte-order mark selects UTF-8, UTF-16
// or UTF-32 (either byte order) and is dropped; without one the bytes are
// UTF-8 when they are valid UTF-8 and ISO-8859-1 otherwise.
std::wstring DecodeTextFile(std::string_view bytes);

}  // namespace text
