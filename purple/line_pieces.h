#pragma once
// A long system line in pieces a client shows whole. Pidgin formats each
// conversation line into a buffer of 4 KB and cuts what does not fit, even in
// the middle of a character; so a long translation is written as several
// lines, each of which fits once escaped into markup.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace purple_plugin {

// The bytes a piece may take once escaped into markup. Pidgin's buffer holds
// 4096 bytes for the formatted line, its font tags included, and making
// links clickable can double a link's length; this leaves room for both.
inline constexpr std::size_t kSystemLineBytes = 1900;

// `text` (UTF-8) cut into pieces whose markup-escaped form (as
// g_markup_escape_text makes it) takes at most `limit` bytes: at character
// boundaries, after the last space or line end of a piece where there is one
// in its second half, else as late as the limit allows. The pieces put
// together are `text` exactly. `limit` must hold at least one escaped
// character (6 bytes); a smaller one still puts each character in a piece.
std::vector<std::string> SystemLinePieces(std::string_view text, std::size_t limit = kSystemLineBytes);

}  // namespace purple_plugin
