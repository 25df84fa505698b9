#include "purple/line_pieces.h"

namespace purple_plugin {

namespace {

// The length of the UTF-8 character that starts at `at`; a stray byte counts
// as a character of its own.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 1;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

// What the character takes once escaped. Control characters become a
// numeric reference ("&#x1f;", "&#x85;"): six bytes at most, counted as six.
std::size_t EscapedLength(std::string_view character) {
  if (character.size() == 1) {
    switch (character[0]) {
      case '&':
        return 5;  // &amp;
      case '<':
      case '>':
        return 4;  // &lt; &gt;
      case '\'':
      case '"':
        return 6;  // &apos; &quot;
      case '\t':
      case '\n':
      case '\r':
        return 1;
      default: {
        const auto byte = static_cast<unsigned char>(character[0]);
        return byte < 0x20 || byte == 0x7F ? 6 : 1;
      }
    }
  }
  // U+0080 to U+009F, the C1 controls.
  if (character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
      static_cast<unsigned char>(character[1]) < 0xA0)
    return 6;
  return character.size();
}

}  // namespace

std::vector<std::string> SystemLinePieces(std::string_view text, std::size_t limit) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    std::size_t used = 0;
    std::size_t afterBreak = std::string_view::npos;  // just after the last space or line end
    while (end < text.size()) {
      const std::size_t length = CharacterLength(text, end);
      const std::size_t cost = EscapedLength(text.substr(end, length));
      if (used + cost > limit && end > start) break;
      used += cost;
      end += length;
      if (text[end - 1] == ' ' || text[end - 1] == '\n') afterBreak = end;
    }
    // A break in the piece's second half; otherwise a long run without one
    // is cut where the limit falls.
    if (end < text.size() && afterBreak != std::string_view::npos && afterBreak - start > (end - start) / 2)
      end = afterBreak;
    pieces.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

}  // namespace purple_plugin
