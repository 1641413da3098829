/*
 * Reads the descriptor in 64 KiB chunks into a textcodec::TextPieces that cuts and hands on the
 * pieces; a failed read returns its errno, and a stop by onPiece returns no error.
 */
#include "cli/text_pieces.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "textcodec/text_pieces.h"

namespace cli {
std::optional<SystemError> ReadInPieces(int fd, textcodec::TextForm form, std::size_t pieceBytes,
                                        const PieceHandler& onPiece) {
  textcodec::TextPieces pieces(form, pieceBytes);
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      // A read cut short by a signal is tried again rather than reported.
      if (errno == EINTR) continue;
      return SystemError{errno};
    }
    if (n == 0) break;
    if (!pieces.Add(std::string_view(chunk.data(), static_cast<std::size_t>(n)), onPiece)) {
      return std::nullopt;
    }
  }
  // Hands on what is still held after the last cut.
  pieces.Finish(onPiece);
  return std::nullopt;
}

}  // namespace cli
