// Reading a text in pieces that each convert on their own exactly as they
// would within the whole text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/file_io.h"
#include "textcodec/text_cuts.h"

namespace cli {

// Reads fd to its end and hands on the text in pieces of about pieceBytes,
// each with the offset of its first byte, cut where a text of that form may
// be cut (textcodec/text_cuts.h); a piece grows past pieceBytes until it
// holds a place to cut. onPiece returns false to stop reading.
using PieceHandler = std::function<bool(std::string_view piece, std::size_t offset)>;
std::optional<SystemError> ReadInPieces(int fd, textcodec::TextForm form, std::size_t pieceBytes,
                                        const PieceHandler& onPiece);

}  // namespace cli
