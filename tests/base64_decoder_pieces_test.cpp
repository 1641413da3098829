// The lenient decoder fed in pieces gives exactly what the whole text gives,
// wherever the pieces fall: the same bytes and the same pump calls.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "cipher/base64.h"

namespace cipher {
namespace {

// Pieces of up to three times `holdBytes`, the empty piece included.
ByteBuffer DecodedInPieces(const std::string& text, std::size_t holdBytes, std::mt19937& random) {
  const auto noPump = [] {};
  Base64LenientDecoder decoder(noPump);
  ByteBuffer out;
  std::uniform_int_distribution<std::size_t> pieceSize(0, 3 * holdBytes);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = std::min(pieceSize(random), text.size() - at);
    decoder.Add(std::string_view(text).substr(at, size), out);
    at += size;
  }
  decoder.Finish(out);
  return out;
}

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

std::string Wrapped(std::string_view text, std::size_t width, std::string_view lineBreak) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += width) {
    out += std::string(text.substr(at, width)) + std::string(lineBreak);
  }
  return out;
}

TEST(Base64LenientDecoder, GivesTheWholeTextsBytesWhereverThePiecesFall) {
  std::mt19937 random(7);
  std::string ciphertext;
  for (int i = 0; i < 3000; ++i) ciphertext += Base64Alphabet[random() % 64];
  const std::string cases[] = {
      ciphertext + "==",
      Wrapped(ciphertext, 76, "\r\n"),
      Wrapped(ciphertext, 7, " "),
      Wrapped(ciphertext, 5, "\n"),  // lone LFs break groups; the slots carry on
      Wrapped(ciphertext, 11, "\xA1\xA1"),
      Wrapped(ciphertext, 13, "\r \n"),
      Wrapped(ciphertext, 17, "\r\r\n\n"),
      Wrapped(ciphertext, 19, "\x81\r\n"),  // a unit of lead byte and CR, then an LF
      Wrapped(ciphertext, 23, "=Q\t"),
      // Nothing to cut at: held whole, still decoded the same.
      Repeat("Q=\xB0\xA1", 2000),
      ciphertext + "\xB0",  // a lead byte left alone at the very end
      "",
      "QUJD",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const ByteBuffer whole = Base64DecodeLenient(text, [] {});
    for (std::size_t holdBytes : {1u, 16u, 100u, 4096u}) {
      EXPECT_EQ(DecodedInPieces(text, holdBytes, random), whole) << holdBytes;
    }
  }
}

TEST(Base64LenientDecoder, RandomTextsOfDecoderBytes) {
  // The bytes the decoder's rules turn on, mixed with long alphabet runs.
  const std::string_view special[] = {" ",        "\r",   "\n",       "\r\n", "=",
                                      "\xA1\xA1", "\x81", "\xB0\xA1", "\t",   "\xFF"};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int parts = static_cast<int>(random() % 60);
    for (int p = 0; p < parts; ++p) {
      if (random() % 2 == 0) {
        text += special[random() % std::size(special)];
      } else {
        const std::size_t run = random() % 40;
        for (std::size_t i = 0; i < run; ++i) text += Base64Alphabet[random() % 64];
      }
    }
    const ByteBuffer whole = Base64DecodeLenient(text, [] {});
    ASSERT_EQ(DecodedInPieces(text, 1 + random() % 32, random), whole) << text;
  }
}

// The pump hears of every group once, whether the text came whole or in
// pieces, and a count-taking pump still hears of a block's worth at once.
TEST(Base64LenientDecoder, PumpHearsOfEveryGroupOnce) {
  std::mt19937 random(3);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += Base64Alphabet[random() % 64];
  text = Wrapped(text, 76, "\r\n") + "\tQU";
  std::size_t whole = 0;
  const ByteBuffer expected = Base64DecodeLenient(text, [&] { ++whole; });
  for (std::size_t pieceBytes : {1u, 5u, 77u, 5000u}) {
    std::size_t single = 0, bulk = 0, calls = 0;
    const auto countOne = [&] { ++single; };
    const auto countMany = [&](std::size_t groups) {
      EXPECT_GT(groups, 0u);
      bulk += groups;
      ++calls;
    };
    Base64LenientDecoder one(countOne);
    Base64LenientDecoder many(countMany);
    ByteBuffer outOne, outMany;
    for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
      one.Add(std::string_view(text).substr(at, pieceBytes), outOne);
      many.Add(std::string_view(text).substr(at, pieceBytes), outMany);
    }
    one.Finish(outOne);
    many.Finish(outMany);
    EXPECT_EQ(outOne, expected) << pieceBytes;
    EXPECT_EQ(outMany, expected) << pieceBytes;
    EXPECT_EQ(single, whole) << pieceBytes;
    EXPECT_EQ(bulk, whole) << pieceBytes;
    EXPECT_LE(calls, whole / 1024 + 1) << pieceBytes;
  }
}

}  // namespace
}  // namespace cipher
