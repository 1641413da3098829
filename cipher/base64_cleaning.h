// The decoder's cleaning in one pass and a piece at a time, held to the two
// cleaners by the tests.
#pragma once

#include <string_view>

#include "cipher/types.h"

namespace cipher::base64_detail {

// Gives what RemoveAllCrLf(RemoveAllSpaces(text)) gives, without the copy in
// between, for a text fed in pieces cut anywhere. Between pieces it keeps a
// CR that only spaces have followed (an LF next drops the pair) and the
// first byte of a two-byte unit.
class PieceCleaner {
 public:
  // Appends the cleaned characters of `piece` that no later piece changes.
  void Clean(std::string_view piece, Text& out);
  // The text has ended: a lone first byte is dropped, a waiting CR stays.
  void Finish(Text& out);
  // Nothing is kept back: what comes next is cleaned as a text of its own.
  bool Idle() const { return !crWaiting_ && lead_ < 0; }

 private:
  void KeepUnit(std::string_view unit, Text& out);

  bool crWaiting_ = false;
  int lead_ = -1;
};

// The whole text through a PieceCleaner.
Text CleanForDecoding(std::string_view text);

}  // namespace cipher::base64_detail
