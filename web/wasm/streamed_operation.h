// The window's two operations on a text that arrives a piece at a time and
// leaves a piece at a time, so that the module never holds a whole text, its
// code-page bytes and its result at once: the page's text (UTF-8) in, the
// result (UTF-8) out, with every rule between (the code page, line breaks,
// NULs, broken bytes, RC4, Base64, the lenient decoder, the cut at the first
// zero byte) exactly as EncryptText and DecryptText apply them to the whole
// text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cipher/base64.h"
#include "cipher/rc4.h"
#include "cipher/types.h"
#include "textcodec/text_pieces.h"

namespace web {

class StreamedOperation {
 public:
  enum class Kind { kEncrypt, kDecrypt };

  // key: the tool's bytes, not empty.
  StreamedOperation(Kind kind, const cipher::Text& key);
  StreamedOperation(const StreamedOperation&) = delete;
  StreamedOperation& operator=(const StreamedOperation&) = delete;

  // Takes the next piece of the text (UTF-8, cut anywhere) and appends to
  // `out` the result's UTF-8 that no later piece can change.
  void Add(std::string_view utf8, std::string& out);
  // The text has ended: appends the rest of the result.
  void Finish(std::string& out);

 private:
  void Encipher(std::string_view utf8, std::string& out);
  void EncipherWholeGroups(bool last, std::string& out);
  void Decode(std::string_view utf8, std::string& out);
  void Decipher(std::string& out);

  static constexpr std::size_t kPieceBytes = 1 << 18;

  Kind kind_;
  cipher::Rc4Cipher rc4_;
  textcodec::TextPieces text_{textcodec::TextForm::kUtf8, kPieceBytes};
  // Encrypting: code-page bytes not enciphered yet (less than a Base64
  // group between pieces), and the cipher bytes of the group being made.
  cipher::Text toolBytes_;
  cipher::ByteBuffer cipherBytes_;
  // Decrypting: the lenient decoder, its bytes not deciphered yet, and the
  // deciphered text's bytes on their way to UTF-8.
  cipher::Base64LenientDecoder decoder_;
  cipher::ByteBuffer decoded_;
  cipher::Text deciphered_;
  textcodec::TextPieces plain_{textcodec::TextForm::kToolBytes, kPieceBytes};
  bool ended_ = false;  // the text ended at a zero byte: the rest is ignored
};

}  // namespace web
