#include "web/wasm/streamed_operation.h"

#include <optional>

#include "cipher/text_cipher.h"
#include "textcodec/tool_text.h"

namespace web {
namespace {

// The page shows progress by the pieces it hands in, not by groups. Told
// of a whole block of groups at once: one call per block, not per group.
void NoPump(std::size_t /*groups*/) {}

// The page's text is always valid UTF-8 and the code page's tables are
// built in, so this does not fail.
cipher::Text ToolBytes(std::string_view utf8) {
  std::optional<std::string> bytes = textcodec::Utf8ToToolBytes(utf8);
  return bytes ? std::move(*bytes) : std::string();
}

}  // namespace

StreamedOperation::StreamedOperation(Kind kind, const cipher::Text& key)
    : kind_(kind), rc4_(key), decoder_(NoPump) {}

void StreamedOperation::Add(std::string_view utf8, std::string& out) {
  if (kind_ == Kind::kEncrypt) {
    text_.Add(utf8, [&](std::string_view piece, std::size_t) {
      Encipher(piece, out);
      return true;
    });
  } else if (!ended_) {
    text_.Add(utf8, [&](std::string_view piece, std::size_t) {
      Decode(piece, out);
      return true;
    });
  }
}

void StreamedOperation::Finish(std::string& out) {
  if (kind_ == Kind::kEncrypt) {
    text_.Finish([&](std::string_view piece, std::size_t) { Encipher(piece, out); });
    EncipherWholeGroups(true, out);
    return;
  }
  if (!ended_) {
    text_.Finish([&](std::string_view piece, std::size_t) { Decode(piece, out); });
    if (!ended_) {
      decoder_.Finish(decoded_);
      Decipher(out);
    }
  }
  plain_.Finish(
      [&](std::string_view piece, std::size_t) { out += textcodec::ToolBytesToUtf8(piece); });
}

void StreamedOperation::Encipher(std::string_view utf8, std::string& out) {
  toolBytes_ += ToolBytes(utf8);
  EncipherWholeGroups(false, out);
}

// Base64 of the whole text is Base64 of its groups of three bytes in turn,
// with the padded end only at the text's end.
void StreamedOperation::EncipherWholeGroups(bool last, std::string& out) {
  const std::size_t size = last ? toolBytes_.size() : toolBytes_.size() / 3 * 3;
  if (size == 0) return;
  cipherBytes_.clear();
  rc4_.AppendXored(reinterpret_cast<const std::uint8_t*>(toolBytes_.data()), size, cipherBytes_);
  out += cipher::Base64Encode(cipherBytes_);
  toolBytes_.erase(0, size);
}

void StreamedOperation::Decode(std::string_view utf8, std::string& out) {
  if (ended_) return;
  decoder_.Add(ToolBytes(utf8), decoded_);
  Decipher(out);
}

void StreamedOperation::Decipher(std::string& out) {
  if (ended_ || decoded_.empty()) return;
  deciphered_.clear();
  rc4_.AppendXored(decoded_.data(), decoded_.size(), deciphered_);
  decoded_.clear();
  ended_ = cipher::CutAtFirstZeroByte(deciphered_);
  plain_.Add(deciphered_, [&](std::string_view piece, std::size_t) {
    out += textcodec::ToolBytesToUtf8(piece);
    return true;
  });
}

}  // namespace web
