// The two operations: key checks, the program-wide buffers, round trips,
// known answers and re-entrancy through the pump.
#include "cipher/text_cipher.h"

#include <gtest/gtest.h>

#include "cipher/base64.h"
#include "cipher/rc4.h"
#include "tests/hex.h"

namespace cipher {
namespace {

// A pump hook that does nothing, for calls whose test does not watch event pumping.
constexpr auto kNoPump = [] {};
const Text kNiHao = "\xC4\xE3\xBA\xC3";  // 你好 in GB18030
const Text kMiYao = "\xC3\xDC\xD4\xBF";  // 密钥 in GB18030

// Records a test failure when the outcome is not text, then returns an empty text so the caller's
// comparison still runs and reports what it got.
Text Plain(const CipherOutcome& outcome) {
  EXPECT_TRUE(std::holds_alternative<Text>(outcome));
  return std::holds_alternative<Text>(outcome) ? std::get<Text>(outcome) : Text();
}

// The program-wide buffers outlive each test. SetUp fills them with marker bytes, so a test can
// tell whether an operation wrote them. TearDown empties them, so no test sees another's
// leftovers.
class TextCipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lastCipherBytes = FromHex("de ad");
    lastDecodedBytes = FromHex("be ef");
  }
  void TearDown() override {
    lastCipherBytes.clear();
    lastDecodedBytes.clear();
  }
};

TEST_F(TextCipherTest, KnownAnswerFromAnIndependentImplementation) {
  EXPECT_EQ(Plain(EncryptText(kNiHao, kMiYao)), "+AUR+g==");
  EXPECT_EQ(Plain(DecryptText(
                "+AUR+g==", [] { return kMiYao; }, kNoPump)),
            kNiHao);
}

TEST_F(TextCipherTest, EmptyKeyIsRefusedAndTouchesNothing) {
  // An empty key is refused for empty text too, and the cipher buffer keeps its marker, so the key
  // is checked before anything is enciphered.
  EXPECT_TRUE(std::holds_alternative<KeyMissing>(EncryptText("text", "")));
  EXPECT_TRUE(std::holds_alternative<KeyMissing>(EncryptText("", "")));
  EXPECT_EQ(lastCipherBytes, FromHex("de ad"));

  int reads = 0, pumps = 0;
  // The key is read exactly once and no pump runs: an empty key ends decryption before decoding
  // starts.
  const CipherOutcome outcome = DecryptText(
      "QUJD",
      [&] {
        ++reads;
        return Text();
      },
      [&] { ++pumps; });
  EXPECT_TRUE(std::holds_alternative<KeyMissing>(outcome));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(pumps, 0);

  // The same through the declared hook type.
  const auto countingPump = [&] { ++pumps; };
  const CipherOutcome viaHook = DecryptText(
      "QUJD",
      [&] {
        ++reads;
        return Text();
      },
      PumpPendingEvents(countingPump));
  EXPECT_TRUE(std::holds_alternative<KeyMissing>(viaHook));
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(pumps, 0);

  EXPECT_EQ(lastCipherBytes, FromHex("de ad"));
  EXPECT_EQ(lastDecodedBytes, FromHex("be ef"));
}

TEST_F(TextCipherTest, KeyOfOneSpaceIsAccepted) {
  const Text ciphertext = Plain(EncryptText("abc", " "));
  EXPECT_EQ(ciphertext, Base64Encode(Rc4Transform(TextAsBytes("abc"), "\x20")));
  EXPECT_EQ(Plain(DecryptText(
                ciphertext, [] { return Text(" "); }, kNoPump)),
            "abc");
}

TEST_F(TextCipherTest, EncryptKeepsTheRawCipherBytes) {
  // Empty text gives an empty ciphertext and also empties the cipher buffer, replacing its marker.
  EXPECT_EQ(Plain(EncryptText("", "k")), "");
  EXPECT_TRUE(lastCipherBytes.empty());

  const Text ciphertext = Plain(EncryptText("abcd", "k"));
  // Four bytes encode to 8 Base64 characters, since (4 + 2) / 3 * 4 = 8.
  EXPECT_EQ(ciphertext.size(), 8u);
  EXPECT_EQ(lastCipherBytes, Rc4Transform(TextAsBytes("abcd"), "k"));
}

TEST_F(TextCipherTest, DecryptKeepsTheDecodedBytesWhateverTheKey) {
  for (const Text& key : {Text("a"), Text(" "), kMiYao}) {
    // "QUJD" decodes to 41 42 43 whatever the key, and the buffer holds those decoded bytes, not
    // the deciphered ones.
    DecryptText(
        "QUJD", [&] { return key; }, kNoPump);
    EXPECT_EQ(lastDecodedBytes, FromHex("41 42 43")) << key;
  }
  EXPECT_EQ(Plain(DecryptText(
                "", [] { return Text("k"); }, kNoPump)),
            "");
  EXPECT_TRUE(lastDecodedBytes.empty());
}

TEST_F(TextCipherTest, RoundTripsTexts) {
  const Text texts[] = {
      "",
      "a",
      "ab",
      "abc",
      "line one\r\nline two\r\n",
      kNiHao,
      "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA3\xA1",  // 你好，世界！
      "\x95\x32\x82\x36",                                  // a four-byte GB18030 character
      Text(1000, '\xA1'),
  };
  const Text keys[] = {"k", kMiYao, Text(300, 'x'), "\xFF"};
  for (const Text& key : keys) {
    for (const Text& text : texts) {
      const Text ciphertext = Plain(EncryptText(text, key));
      // Base64 length, padding included: a 1000-byte text gives (1000 + 2) / 3 * 4 = 1336
      // characters.
      EXPECT_EQ(ciphertext.size(), (text.size() + 2) / 3 * 4);
      EXPECT_EQ(Plain(DecryptText(
                    ciphertext, [&] { return key; }, kNoPump)),
                text);
    }
  }
}

TEST_F(TextCipherTest, DecryptStopsAtTheFirstZeroByte) {
  // Cipher bytes chosen so that deciphering gives "ab", zero, "c".
  const ByteBuffer cipherBytes = Rc4Transform(FromHex("61 62 00 63"), "k");
  EXPECT_EQ(Plain(DecryptText(
                Base64Encode(cipherBytes), [] { return Text("k"); }, kNoPump)),
            "ab");
  // The decoded-bytes buffer keeps all four cipher bytes, although the returned text was cut at
  // the zero.
  EXPECT_EQ(lastDecodedBytes, cipherBytes);
}

// Deciphered text is cut at its first zero byte, also when it comes in
// pieces and only the newest piece is searched.
TEST(CutAtFirstZeroByte, EndsTheTextBeforeItsFirstZeroByte) {
  // from is where the search for a zero starts, cut is the text expected afterwards, and found is
  // the expected return value.
  struct Case {
    Text text;
    std::size_t from;
    Text cut;
    bool found;
  };
  const Case cases[] = {
      {"", 0, "", false},
      {"abc", 0, "abc", false},
      {Text("\0abc", 4), 0, "", true},
      {Text("ab\0c\0", 5), 0, "ab", true},
      {Text("ab\0c\0", 5), 3, Text("ab\0c", 4), true},
      {"abc", 3, "abc", false},
      {"abc", 7, "abc", false},
  };
  // Taken by value, because the call shortens the text in place. For "ab\0c\0" from 3, the search
  // skips the zero at index 2 and cuts at index 4, leaving "ab\0c".
  for (Case c : cases) {
    EXPECT_EQ(CutAtFirstZeroByte(c.text, c.from), c.found) << c.cut;
    EXPECT_EQ(c.text, c.cut);
  }
}

TEST_F(TextCipherTest, KeyIsReadAgainAfterDecodingAndMayBeEmptyThen) {
  const ByteBuffer cipherBytes = Rc4Transform(TextAsBytes("hello world"), "");
  int reads = 0;
  const CipherOutcome outcome = DecryptText(
      Base64Encode(cipherBytes), [&] { return ++reads == 1 ? Text("checked") : Text(); }, kNoPump);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(Plain(outcome), "hello world");
}

TEST_F(TextCipherTest, PumpMayRunBothOperationsInside) {
  const Text outerText(3000, 'o');
  const Text outerCiphertext = Plain(EncryptText(outerText, "outer"));
  const Text nestedCiphertext = Plain(EncryptText("nested", "outer"));

  int pumps = 0;
  Text nestedResult, nestedEncryption;
  const CipherOutcome outcome = DecryptText(
      outerCiphertext, [] { return Text("outer"); },
      [&] {
        if (++pumps != 1) return;
        nestedResult = Plain(DecryptText(
            nestedCiphertext, [] { return Text("outer"); }, kNoPump));
        nestedEncryption = Plain(EncryptText("inside", "k"));
      });

  EXPECT_EQ(Plain(outcome), outerText);
  // The 3000-byte text gives a 4000-character ciphertext, and the test expects 4000 / 4 = 1000
  // pumps. Only the first pump nests the two operations.
  EXPECT_EQ(pumps, static_cast<int>(outerCiphertext.size() / 4));
  EXPECT_EQ(nestedResult, "nested");
  // The outer decode replaced the nested one's bytes when it ended.
  EXPECT_EQ(lastDecodedBytes, Rc4Transform(TextAsBytes(outerText), "outer"));
  // The outer decryption leaves the cipher buffer as the nested encryption set it.
  EXPECT_EQ(lastCipherBytes, Rc4Transform(TextAsBytes("inside"), "k"));
  EXPECT_EQ(Plain(DecryptText(
                nestedEncryption, [] { return Text("k"); }, kNoPump)),
            "inside");
}

}  // namespace
}  // namespace cipher
