#include "cipher/text_cipher.h"

#include <cstring>
#include <utility>

#include "cipher/base64.h"
#include "cipher/rc4.h"

namespace cipher {

ByteBuffer lastCipherBytes;
ByteBuffer lastDecodedBytes;

bool CutAtFirstZeroByte(Text& text, std::size_t from) {
  if (from >= text.size()) return false;
  const void* zero = std::memchr(text.data() + from, 0, text.size() - from);
  if (zero == nullptr) return false;
  text.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
  return true;
}

CipherOutcome EncryptText(const Text& plaintext, const Text& key) {
  if (key.empty()) return KeyMissing{};
  ByteBuffer cipherBytes;
  Rc4Cipher::AppendXoredOnce(key, reinterpret_cast<const std::uint8_t*>(plaintext.data()),
                             plaintext.size(), cipherBytes);
  lastCipherBytes = std::move(cipherBytes);
  return Base64Encode(lastCipherBytes);
}

CipherOutcome DecryptText(const Text& ciphertext, KeyReader readKey, PumpPendingEvents pump) {
  if (readKey().empty()) return KeyMissing{};
  ByteBuffer decoded = Base64DecodeLenient(ciphertext, pump);
  const Text key = readKey();  // may differ from the checked key, or be empty
  // Nothing runs between storing the decoded bytes and deciphering them, so
  // a nested operation can never swap the buffer out from under us.
  lastDecodedBytes = std::move(decoded);
  Text plain;
  Rc4Cipher::AppendXoredOnce(key, lastDecodedBytes.data(), lastDecodedBytes.size(), plain);
  CutAtFirstZeroByte(plain);
  return plain;
}

}  // namespace cipher
