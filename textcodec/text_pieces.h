// A text that arrives in pieces of any size (reads of a file, a page's
// slices), handed on in pieces that each convert on their own exactly as
// they would within the whole text: cut where a text of that form may be cut
// (text_cuts.h), each at least pieceBytes long but the last.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textcodec/text_cuts.h"

namespace textcodec {

class TextPieces {
 public:
  TextPieces(TextForm form, std::size_t pieceBytes) : form_(form), pieceBytes_(pieceBytes) {}

  // Takes the next bytes and hands on each piece they complete, with the
  // offset of its first byte in the whole text: onPiece(piece, offset)
  // returns false to stop, and then Add returns false.
  template <class OnPiece>
  bool Add(std::string_view bytes, OnPiece&& onPiece) {
    pending_.append(bytes);
    const std::string_view text = pending_;
    std::size_t at = 0;
    bool goOn = true;
    while (goOn && text.size() - at >= pieceBytes_) {
      const CutSearch search = FirstCut(text.substr(at), pieceBytes_, form_, searched_);
      if (search.cut == std::string_view::npos) {
        searched_ = search.resumeFrom;
        break;
      }
      goOn = onPiece(text.substr(at, search.cut), offset_ + at);
      at += search.cut;
      searched_ = 0;
    }
    pending_.erase(0, at);
    offset_ += at;
    return goOn;
  }

  // The text has ended: the rest, if any, is the last piece.
  template <class OnPiece>
  void Finish(OnPiece&& onPiece) {
    if (!pending_.empty()) onPiece(std::string_view(pending_), offset_);
    offset_ += pending_.size();
    pending_.clear();
  }

 private:
  TextForm form_;
  std::size_t pieceBytes_;
  std::string pending_;       // not handed on yet; starts a character
  std::size_t searched_ = 0;  // no cut lies before this in pending_
  std::size_t offset_ = 0;    // of pending_'s first byte in the whole text
};

}  // namespace textcodec
