// The page's module runs 加密 and 解密 on a text handed in a piece at a
// time; wherever the pieces fall, in a character, a line break or a run of
// NULs, the result is what the window's operations give for the whole text.
#include "web/wasm/streamed_operation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/base64.h"
#include "cipher/rc4.h"
#include "cipher/text_cipher.h"
#include "textcodec/tool_text.h"

namespace web {
namespace {

using Kind = StreamedOperation::Kind;

cipher::Text Tool(std::string_view utf8) {
  return *textcodec::Utf8ToToolBytes(utf8);
}

// The window's operations on the whole text, UTF-8 in and out.
std::string Whole(Kind kind, std::string_view utf8, std::string_view key) {
  const cipher::Text toolKey = Tool(key);
  if (kind == Kind::kEncrypt) {
    return std::get<cipher::Text>(cipher::EncryptText(Tool(utf8), toolKey));
  }
  const cipher::CipherOutcome outcome = cipher::DecryptText(
      Tool(utf8), [&] { return toolKey; }, [] {});
  return textcodec::ToolBytesToUtf8(std::get<cipher::Text>(outcome));
}

// Pieces of the sizes given in turn, the last size repeated to the end.
std::string Streamed(Kind kind, std::string_view utf8, std::string_view key,
                     const std::vector<std::size_t>& sizes) {
  StreamedOperation operation(kind, Tool(key));
  std::string out;
  std::size_t next = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t size = std::min(sizes[std::min(next++, sizes.size() - 1)], utf8.size() - at);
    operation.Add(utf8.substr(at, size), out);
    at += size;
  }
  operation.Finish(out);
  return out;
}

std::vector<std::size_t> RandomSizes(std::mt19937& random, std::size_t most) {
  std::uniform_int_distribution<std::size_t> size(0, most);
  std::vector<std::size_t> sizes(64);
  for (auto& s : sizes) s = size(random);
  sizes.push_back(most);
  return sizes;
}

// A long text of the characters whose cuts matter: every length of UTF-8,
// "€", CR, LF and NUL runs, a private-use character of code page 936.
std::string MixedText(std::mt19937& random, std::size_t units) {
  static const std::vector<std::string_view> kUnits = {"a",
                                                       "Z ",
                                                       "价",
                                                       "格：",
                                                       "€",
                                                       "é",
                                                       "😀",
                                                       "𠀀",
                                                       "\r",
                                                       "\n",
                                                       "\r\n",
                                                       std::string_view("\0", 1),
                                                       std::string_view("\r\0\0\n", 4),
                                                       "\ue815",
                                                       "第一行"};
  std::uniform_int_distribution<std::size_t> pick(0, kUnits.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < units; ++i) out += kUnits[pick(random)];
  return out;
}

void ExpectSameInPieces(Kind kind, const std::string& text, const std::string& key,
                        std::mt19937& random, const std::string& what) {
  const std::string whole = Whole(kind, text, key);
  EXPECT_EQ(Streamed(kind, text, key, {text.size() + 1}), whole) << what << ", at once";
  if (text.size() < 4096) {
    EXPECT_EQ(Streamed(kind, text, key, {1}), whole) << what << ", a byte at a time";
  }
  EXPECT_EQ(Streamed(kind, text, key, RandomSizes(random, 7)), whole) << what << ", small pieces";
  EXPECT_EQ(Streamed(kind, text, key, RandomSizes(random, 700000)), whole)
      << what << ", big pieces";
  EXPECT_EQ(Streamed(kind, text, key, {1 << 20}), whole) << what << ", the worker's pieces";
}

const std::vector<std::pair<std::string, std::string>> kShortTexts = {
    {"empty", ""},
    {"one byte", "a"},
    {"two bytes", "ab"},
    {"euro sign", "€"},
    {"price", "价格：€5"},
    {"CR LF and lone CR", "第一行\r\n第二行\r第三行\r"},
    {"lone LF", "第一行\n第二行\n"},
    {"NULs", std::string("a\0\0b\r\0\n", 7)},
    {"emoji", "好😀👍🏽"},
    {"rare CJK outside code page 936", "𠀀𪚥䶮"},
    {"private use", "\ue815\ue7c7\ue863 私用"},
};

TEST(StreamedOperation, EncryptsAsTheWholeTextWhereverThePiecesFall) {
  std::mt19937 random(936);
  for (const auto& [name, text] : kShortTexts) {
    ExpectSameInPieces(Kind::kEncrypt, text, "密钥", random, name);
  }
  for (const std::size_t units : {1000, 400000}) {
    ExpectSameInPieces(Kind::kEncrypt, MixedText(random, units), "k", random,
                       "mixed text of " + std::to_string(units) + " units");
  }
}

TEST(StreamedOperation, DecryptsAsTheWholeTextWhereverThePiecesFall) {
  std::mt19937 random(20);
  const std::string key = "钥匙 key";
  for (const auto& [name, text] : kShortTexts) {
    const std::string ciphertext = Whole(Kind::kEncrypt, text, key);
    ExpectSameInPieces(Kind::kDecrypt, ciphertext, key, random, name);
    EXPECT_EQ(Streamed(Kind::kDecrypt, ciphertext, key, {3}),
              textcodec::ToolBytesToUtf8(Tool(text)))
        << name << " comes back";
  }
  const std::string longText = MixedText(random, 400000);
  const std::string longCiphertext = Whole(Kind::kEncrypt, longText, key);
  ExpectSameInPieces(Kind::kDecrypt, longCiphertext, key, random, "long ciphertext");
  // Defective ciphertexts, and a wrong key: broken bytes and an early zero.
  const std::vector<std::pair<std::string, std::string>> defective = {
      {"spaces and line breaks", "5L2g 5aW9\r\n5L2g\n5aW9　x"},
      {"stray characters", "5L2g*5a!W9~"},
      {"missing padding", "5L2g5aW"},
      {"truncated group", "5L2g5"},
      {"wrapped long ciphertext",
       [&] {
         std::string wrapped;
         for (std::size_t at = 0; at < longCiphertext.size(); at += 76) {
           wrapped += longCiphertext.substr(at, 76) + "\r\n";
         }
         return wrapped;
       }()},
  };
  for (const auto& [name, ciphertext] : defective) {
    ExpectSameInPieces(Kind::kDecrypt, ciphertext, key, random, name);
  }
  ExpectSameInPieces(Kind::kDecrypt, longCiphertext, "wrong key", random, "a wrong key");
  // Deciphered bytes of every kind but zero: sequences of each length,
  // broken ones, lone CRs, cut in pieces as the code page reads them.
  std::uniform_int_distribution<int> nonZero(1, 255);
  cipher::ByteBuffer bytes(2 << 20);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(nonZero(random));
  ExpectSameInPieces(Kind::kDecrypt, cipher::Base64Encode(cipher::Rc4Transform(bytes, Tool(key))),
                     key, random, "random deciphered bytes");
}

}  // namespace
}  // namespace web
