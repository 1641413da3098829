// Reading in pieces gives exactly what the whole text gives, wherever the
// pieces fall.
#include <gtest/gtest.h>

#include <random>

#include "cli/codeset_conversion.h"
#include "cli/text_mode.h"
#include "textcodec/text_cuts.h"

namespace cli {
namespace {

// Cuts `bytes` at the first safe places past windows of random size and
// converts each piece on its own.
template <class Convert>
std::string ConvertedInPieces(std::string_view bytes, textcodec::TextForm form,
                              std::mt19937& random, Convert convert) {
  std::string out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t window = std::min<std::size_t>(1 + random() % 24, bytes.size() - at);
    std::size_t cut = textcodec::FirstCut(bytes.substr(at), window, form).cut;
    if (cut == std::string_view::npos) cut = bytes.size() - at;
    out += convert(bytes.substr(at, cut));
    at += cut;
  }
  return out;
}

std::string ToolBytesOf(std::string_view text, const std::string& codeset) {
  ToolBytes bytes = LocaleTextToToolBytes(text, codeset);
  return std::holds_alternative<cipher::Text>(bytes) ? std::get<cipher::Text>(bytes) : "<bad>";
}

std::string Utf8Of(std::string_view bytes) {
  LocaleText text = ToolBytesToLocaleText(cipher::Text(bytes), "UTF-8");
  return std::holds_alternative<std::string>(text) ? std::get<std::string>(text) : "<bad>";
}

TEST(TextPieces, PiecesConvertAsTheWholeDoes) {
  const std::string_view units[] = {"a",      "你", "😀", "\r", "\n", "\r\n",
                                    "\u2028", " ",  "+", "1",  "é",  "\u3000"};
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string utf8;
    for (int i = static_cast<int>(random() % 40); i > 0; --i) {
      utf8 += units[random() % std::size(units)];
    }
    SCOPED_TRACE(utf8);
    // The text in the locale's encoding to the tool's bytes.
    const std::string gb = ConvertStrict(utf8, "UTF-8", "GB18030").bytes;
    EXPECT_EQ(ConvertedInPieces(utf8, textcodec::TextForm::kUtf8, random,
                                [](std::string_view p) { return ToolBytesOf(p, "UTF-8"); }),
              ToolBytesOf(utf8, "UTF-8"));
    EXPECT_EQ(ConvertedInPieces(gb, textcodec::TextForm::kAnyEncoding, random,
                                [](std::string_view p) { return ToolBytesOf(p, "GB18030"); }),
              ToolBytesOf(gb, "GB18030"));
    // The tool's bytes back, and bytes that are no GB18030 at all.
    const std::string tool = ToolBytesOf(utf8, "UTF-8");
    EXPECT_EQ(ConvertedInPieces(tool, textcodec::TextForm::kToolBytes, random, Utf8Of),
              Utf8Of(tool));
    std::string noise;
    for (int i = static_cast<int>(random() % 40); i > 0; --i) {
      noise += static_cast<char>(1 + random() % 255);
    }
    EXPECT_EQ(ConvertedInPieces(noise, textcodec::TextForm::kToolBytes, random, Utf8Of),
              Utf8Of(noise));
  }
}

}  // namespace
}  // namespace cli
