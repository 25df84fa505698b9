#include "skype/framing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using skype::MessageAssembler;
using skype::Piece;
using skype::SplitIntoPieces;

std::string Bytes(const Piece& piece) { return std::string(piece.data(), piece.size()); }

Piece MakePiece(std::string_view text) {
  Piece piece{};
  text.copy(piece.data(), std::min(text.size(), piece.size()));
  return piece;
}

TEST(SplitIntoPieces, PieceCountAndTerminator) {
  struct Case {
    const char* why;
    std::string command;
    std::size_t pieces;
  } cases[] = {
      {"empty command: one piece, NUL first", "", 1},
      {"19 bytes: the NUL is the twentieth byte", std::string(19, 'a'), 1},
      {"20 bytes: a second piece carries only the NUL", std::string(20, 'b'), 2},
      {"45 bytes: 20 + 20 + 5 and the NUL", std::string(45, 'c'), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto pieces = SplitIntoPieces(c.command);
    ASSERT_EQ(pieces.size(), c.pieces);
    std::string joined;
    for (const Piece& piece : pieces) joined += Bytes(piece);
    EXPECT_EQ(joined.substr(0, c.command.size()), c.command);
    EXPECT_EQ(joined[c.command.size()], '\0');
    // Nothing stale after the terminator.
    EXPECT_EQ(joined.find_first_not_of('\0', c.command.size()), std::string::npos);
  }
}

TEST(SplitIntoPieces, EndsAtAnEmbeddedNul) {
  const auto pieces = SplitIntoPieces(std::string("PING\0junk", 9));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(std::string(pieces[0].data()), "PING");
}

TEST(MessageAssembler, RoundTripsEveryLengthAcrossPieceBoundaries) {
  for (std::size_t length = 0; length <= 61; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('A' + i % 26);
    MessageAssembler assembler;
    const auto pieces = SplitIntoPieces(line);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      auto result = assembler.Feed(i == 0, pieces[i]);
      // A line is complete only with its last piece, even at a multiple of 20.
      ASSERT_EQ(result.has_value(), i + 1 == pieces.size()) << "length " << length << " piece " << i;
      if (result) {
        EXPECT_EQ(*result, line);
      }
    }
  }
}

TEST(MessageAssembler, ContinuationsAndBeginsOutOfOrder) {
  MessageAssembler assembler;
  // A continuation with nothing collected starts a line.
  EXPECT_EQ(assembler.Feed(false, MakePiece("PONG")), "PONG");
  // A stray continuation after a finished line is not glued to it.
  EXPECT_EQ(assembler.Feed(false, MakePiece("USERSTATUS ONLINE")), "USERSTATUS ONLINE");
  // A begin piece drops an unfinished line.
  EXPECT_FALSE(assembler.Feed(true, MakePiece("GET CHATMESSAGE 12 B")));
  EXPECT_EQ(assembler.Feed(true, MakePiece("PONG")), "PONG");
}

TEST(MessageAssembler, DropsOverlongLinesAndRecovers) {
  MessageAssembler assembler(50);
  const Piece full = MakePiece(std::string(20, 'x'));
  EXPECT_FALSE(assembler.Feed(true, full));
  EXPECT_FALSE(assembler.Feed(false, full));
  EXPECT_FALSE(assembler.Feed(false, full));  // 60 bytes: over the limit
  EXPECT_TRUE(assembler.Discarding());
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(assembler.Feed(false, full));
  EXPECT_FALSE(assembler.Feed(false, MakePiece("end")));  // the end of the dropped line
  EXPECT_FALSE(assembler.Discarding());
  EXPECT_EQ(assembler.Feed(false, MakePiece("PONG")), "PONG");

  // A new line may begin in the middle of a dropped one.
  EXPECT_FALSE(assembler.Feed(true, full));
  EXPECT_FALSE(assembler.Feed(false, full));
  EXPECT_FALSE(assembler.Feed(false, full));
  EXPECT_EQ(assembler.Feed(true, MakePiece("PONG")), "PONG");
}

}  // namespace
