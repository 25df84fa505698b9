/*
 * Tests SystemLinePieces, which cuts text into pieces whose markup-escaped size each stays within
 * a byte limit. The first test runs a table of inputs through four rules and, where one is given,
 * compares an exact expected split. The second checks that long prose under the default limit is
 * cut at spaces close to that limit.
 */
#include "purple/line_pieces.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using purple_plugin::SystemLinePieces;

// Byte length of the text after GLib markup escaping, which is the size the limit bounds: an
// ampersand counts five bytes, not one.
std::size_t EscapedSize(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  const std::size_t size = std::strlen(escaped);
  g_free(escaped);
  return size;
}

std::string Repeat(const std::string& part, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

TEST(SystemLinePiecesTest, EveryPieceFitsOnceEscapedAndNothingIsLost) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t limit;
    std::vector<std::string> pieces;  // empty: only the rules are checked
  };
  // Worked sizes: ж is two bytes, so a limit of 21 takes ten per piece (20 bytes) and 25 of them
  // split 10, 10, 5; each "a&" escapes to six bytes, so four of them fill 24 exactly.
  const Case cases[] = {
      {"ASCII, cut after a space", "alpha beta gamma delta", 12, {"alpha beta ", "gamma delta"}},
      {"Cyrillic, cut after a space", "привет мир привет", 20, {"привет мир ", "привет"}},
      {"a run without spaces, at character boundaries",
       Repeat("ж", 25),
       21,
       {Repeat("ж", 10), Repeat("ж", 10), Repeat("ж", 5)}},
      {"four-byte characters",
       Repeat("\xF0\x9F\x98\x80", 5),
       10,
       {Repeat("\xF0\x9F\x98\x80", 2), Repeat("\xF0\x9F\x98\x80", 2), "\xF0\x9F\x98\x80"}},
      // "&" is five bytes escaped: it does not fit after nine, and goes whole
      // to the next piece.
      {"an ampersand at the boundary", "xxxxxxxxx&yyy", 12, {"xxxxxxxxx", "&yyy"}},
      {"quotes and angle brackets", Repeat("<\"'>", 6), 19, {}},
      {"control characters", Repeat("a\x01\xC2\x85", 8), 13, {}},
      {"exactly at the limit", Repeat("a&", 4), 24, {Repeat("a&", 4)}},
      {"one byte past the limit", Repeat("a&", 4) + "b", 24, {Repeat("a&", 4), "b"}},
      {"a line end is a place to cut", "first line\nsecond", 14, {"first line\n", "second"}},
      // A space early in the piece would make it needlessly short.
      {"a space in the first half is passed over",
       "ab " + Repeat("c", 20),
       10,
       {"ab ccccccc", Repeat("c", 10), "ccc"}},
      {"long Cyrillic prose",
       Repeat("Съешь же ещё этих мягких французских булок, да выпей чаю. ", 80),
       purple_plugin::kSystemLineBytes,
       {}},
      {"empty", "", 10, {}},
  };
  // Every piece must be non-empty, fit once escaped and be valid UTF-8, and the pieces rejoined
  // must equal the input, so the empty input must give no pieces at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> pieces = SystemLinePieces(c.text, c.limit);
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_FALSE(piece.empty());
      EXPECT_LE(EscapedSize(piece), c.limit) << piece;
      EXPECT_TRUE(g_utf8_validate(piece.c_str(), static_cast<gssize>(piece.size()), nullptr)) << piece;
      joined += piece;
    }
    EXPECT_EQ(joined, c.text);
    if (!c.pieces.empty()) {
      EXPECT_EQ(pieces, c.pieces);
    }
  }
}

TEST(SystemLinePiecesTest, LongProseIsCutAtSpacesNearTheLimit) {
  const std::string text = Repeat("Съешь же ещё этих мягких французских булок, да выпей чаю. ", 80);
  const std::vector<std::string> pieces = SystemLinePieces(text);
  ASSERT_GT(pieces.size(), 2u);
  // The last piece is left out of both checks: it holds whatever remains and may be short.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].back(), ' ');
    EXPECT_GT(pieces[i].size(), purple_plugin::kSystemLineBytes - 40);
  }
}

}  // namespace
