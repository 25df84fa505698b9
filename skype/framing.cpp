#include "skype/framing.h"

#include <algorithm>
#include <cstring>

namespace skype {

std::vector<Piece> SplitIntoPieces(std::string_view command) {
  command = command.substr(0, std::min(command.size(), command.find('\0')));
  std::vector<Piece> pieces(command.size() / kPieceSize + 1);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Piece& piece = pieces[i];
    piece.fill('\0');
    const std::string_view chunk = command.substr(std::min(command.size(), i * kPieceSize), kPieceSize);
    std::memcpy(piece.data(), chunk.data(), chunk.size());
  }
  return pieces;
}

std::optional<std::string> MessageAssembler::Feed(bool begin, const Piece& data) {
  const std::size_t length =
      static_cast<std::size_t>(std::find(data.begin(), data.end(), '\0') - data.begin());
  if (begin) {
    collected_.clear();
    discarding_ = false;
  }
  if (!discarding_) {
    if (collected_.size() + length > maxLine_) {
      collected_.clear();
      collected_.shrink_to_fit();
      discarding_ = true;
    } else {
      collected_.append(data.data(), length);
    }
  }
  if (length == kPieceSize) return std::nullopt;
  if (discarding_) {
    discarding_ = false;
    return std::nullopt;
  }
  // The collected text is handed over and the next line starts empty; a begin
  // piece would clear it anyway, and a stray continuation must not revive it.
  std::string line = std::move(collected_);
  collected_.clear();
  return line;
}

}  // namespace skype
