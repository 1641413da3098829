// Where a long text may be cut into pieces that each convert on their own
// exactly as they would within the whole text: never inside a character and
// never inside a line break. Every front end that handles a text a piece at
// a time cuts it here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textcodec {

enum class TextForm {
  // UTF-8: before a byte that starts a character (or a broken one), never
  // after a CR or a NUL, so that no line break (CR, NULs, LF read as one)
  // is cut in two.
  kUtf8,
  // The tool's bytes: between the sequences GB18030 is read in (the way
  // Gb18030ToUtf8 reads them, broken ones included), never after a CR.
  kToolBytes,
  // Any encoding a locale may use: after a byte below 0x30 other than a CR.
  // Such a byte is never part of a multi-byte character in GB18030 or in
  // any other such encoding.
  kAnyEncoding,
};

struct CutSearch {
  // The first place at or after `minimum` where the text may be cut, or npos
  // when the bytes at hand show none yet.
  std::size_t cut;
  // Where a later search over the same text, grown longer, may start.
  std::size_t resumeFrom;
};

// Searches `text`, whose first byte starts a character, from `walkFrom` on:
// 0, or the resumeFrom of an earlier search. A cut always leaves at least
// one byte after it, and only bytes at hand decide it, so a text that grows
// later never moves a cut already found.
CutSearch FirstCut(std::string_view text, std::size_t minimum, TextForm form,
                   std::size_t walkFrom = 0);

}  // namespace textcodec
