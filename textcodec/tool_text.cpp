#include "textcodec/tool_text.h"

#include <algorithm>

#include "textcodec/gb18030.h"
#include "textcodec/line_breaks.h"
#include "textcodec/text_cuts.h"

namespace textcodec {
namespace {

constexpr std::string_view kEuroSign = "€";

std::string WithoutNuls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

// A long text goes through the line-break and NUL rules a piece at a time,
// so that no second copy of the whole text is made.
constexpr std::size_t kPiece = 1 << 16;

std::size_t PieceEnd(std::string_view utf8, std::size_t at) {
  const std::size_t cut = FirstCut(utf8.substr(at), kPiece, TextForm::kUtf8).cut;
  return cut == std::string_view::npos ? utf8.size() : at + cut;
}

}  // namespace

std::optional<std::size_t> FindNul(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::string> Utf8ToToolBytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::string piece;
  std::size_t at = 0;
  do {
    const std::size_t end = PieceEnd(utf8, at);
    const std::string_view text = utf8.substr(at, end - at);
    piece = FindNul(text) ? LineBreaksToCrLf(WithoutNuls(text)) : LineBreaksToCrLf(text);
    if (!AppendUtf8AsGb18030(piece, WriteAs::kCodePage936, out)) return std::nullopt;
    at = end;
  } while (at < utf8.size());
  return out;
}

std::string ToolBytesToUtf8(std::string_view bytes) {
  return CrLfToLf(Gb18030ToUtf8(bytes, kEuroSign));
}

}  // namespace textcodec
