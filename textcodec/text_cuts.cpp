#include "textcodec/text_cuts.h"

#include <algorithm>

#include "textcodec/gb18030_sequence.h"

namespace textcodec {
namespace {

constexpr std::size_t kNone = std::string::npos;

bool StartsUtf8Character(std::uint8_t b) {
  return (b & 0xC0) != 0x80;
}

// Places whose rule looks only at the bytes on either side of them.
template <class MayCut>
CutSearch FirstLocalCut(std::string_view text, std::size_t from, MayCut mayCut) {
  for (std::size_t at = std::max<std::size_t>(from, 1); at < text.size(); ++at) {
    if (mayCut(ByteAt(text, at - 1), ByteAt(text, at))) return {at, at};
  }
  return {kNone, std::max(from, text.size() - std::min<std::size_t>(text.size(), 1))};
}

}  // namespace

CutSearch FirstCut(std::string_view text, std::size_t minimum, TextForm form,
                   std::size_t walkFrom) {
  switch (form) {
    case TextForm::kUtf8:
      return FirstLocalCut(text, std::max(minimum, walkFrom),
                           [](std::uint8_t before, std::uint8_t at) {
                             return StartsUtf8Character(at) && before != '\r' && before != '\0';
                           });
    case TextForm::kAnyEncoding:
      return FirstLocalCut(
          text, std::max(minimum, walkFrom),
          [](std::uint8_t before, std::uint8_t) { return before < 0x30 && before != '\r'; });
    case TextForm::kToolBytes:
      break;
  }
  // A sequence is never longer than four bytes, so with four at hand its
  // length is what it is within any longer text.
  std::size_t at = walkFrom;
  while (at + 4 <= text.size()) {
    if (at >= minimum && at > 0 && text[at - 1] != '\r') return {at, at};
    at += Gb18030SequenceAt(text, at).length;
  }
  return {kNone, at};
}

}  // namespace textcodec
