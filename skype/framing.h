#pragma once
// The control API's framing: one command line travels as a run of 20-byte
// pieces. The first piece is marked "begin", every later one "continue"; the
// piece that holds the line's terminating NUL is the last.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skype {

inline constexpr std::size_t kPieceSize = 20;
using Piece = std::array<char, kPieceSize>;

// Cuts a command into pieces: n bytes give n / 20 + 1 pieces, the last one
// holding the NUL. Bytes after the NUL are zero. The command ends at its first
// embedded NUL, if any, as a C string would.
std::vector<Piece> SplitIntoPieces(std::string_view command);

// Reassembles incoming pieces into lines. Not thread-safe; one per receiver.
class MessageAssembler {
 public:
  // Longer lines are dropped whole, so a peer that never ends a line cannot
  // make the receiver grow without limit.
  static constexpr std::size_t kDefaultMaxLine = std::size_t{1} << 20;

  explicit MessageAssembler(std::size_t maxLine = kDefaultMaxLine) : maxLine_(maxLine) {}

  // Feeds one piece. A begin piece starts a new line (dropping any unfinished
  // one); a continuation is appended, or starts a line when none is being
  // collected. Returns the line's bytes once a piece shorter than 20 bytes
  // (one that held the NUL) completes it.
  std::optional<std::string> Feed(bool begin, const Piece& data);

  // True while the bytes of an over-long line are being skipped.
  bool Discarding() const { return discarding_; }

 private:
  std::size_t maxLine_;
  std::string collected_;
  bool discarding_ = false;
};

}  // namespace skype
