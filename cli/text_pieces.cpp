#include "cli/text_pieces.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace cli {
std::optional<SystemError> ReadInPieces(int fd, textcodec::TextForm form, std::size_t pieceBytes,
                                        const PieceHandler& onPiece) {
  std::string pending;
  std::size_t offset = 0;    // of pending's first byte in the input
  std::size_t searched = 0;  // no cut lies before this in pending; it starts a character
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError{errno};
    }
    if (n == 0) break;
    pending.append(chunk.data(), static_cast<std::size_t>(n));
    if (pending.size() < pieceBytes) continue;
    const textcodec::CutSearch search = textcodec::FirstCut(pending, pieceBytes, form, searched);
    if (search.cut == std::string::npos) {
      searched = search.resumeFrom;
      continue;
    }
    const std::size_t cut = search.cut;
    if (!onPiece(std::string_view(pending).substr(0, cut), offset)) return std::nullopt;
    offset += cut;
    pending.erase(0, cut);
    searched = 0;
  }
  if (!pending.empty()) onPiece(pending, offset);
  return std::nullopt;
}

}  // namespace cli
