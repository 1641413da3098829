// Where the tool's bytes follow code page 936 rather than GB18030: each
// private-use character of the test data is written as its two
// code-page-936 bytes, those bytes read back as GB18030's standard
// character, and every other character but "€" keeps its GB18030 bytes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/textcodec/private_use_rows.h"
#include "textcodec/gb18030.h"
#include "textcodec/tool_text.h"
#include "textcodec/utf8.h"

namespace textcodec {
namespace {

std::string Utf8Of(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

TEST(CodePage936, PrivateUseCharactersAreWrittenAsCodePage936WritesThemAndReadAsTheirTwins) {
  const std::vector<PrivateUseRow> rows = ReadPrivateUseRows();
  ASSERT_EQ(rows.size(), 82u) << "test data unreadable";
  for (const PrivateUseRow& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "U+" << std::hex << std::uppercase << static_cast<unsigned>(row.privateUse));
    EXPECT_EQ(Utf8ToToolBytes(Utf8Of(row.privateUse)), row.bytes);
    EXPECT_EQ(ToolBytesToUtf8(row.bytes), Utf8Of(row.standardTwin));
    // GB18030 itself keeps its four-byte form, which still reads as the
    // private-use character.
    const std::optional<std::string> gb18030 = Utf8ToGb18030(Utf8Of(row.privateUse));
    ASSERT_TRUE(gb18030);
    EXPECT_EQ(gb18030->size(), 4u);
    EXPECT_EQ(ToolBytesToUtf8(*gb18030), Utf8Of(row.privateUse));
  }
}

// Only the characters of the test data, and "€", are written otherwise than
// GB18030 writes them.
TEST(CodePage936, EveryOtherCharacterKeepsItsGb18030Bytes) {
  std::map<char32_t, std::string> ownForms = {{U'€', "\x80"}};
  for (const PrivateUseRow& row : ReadPrivateUseRows()) ownForms[row.privateUse] = row.bytes;
  ASSERT_EQ(ownForms.size(), 83u) << "test data unreadable";
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) {
      continue;
    }
    const std::string utf8 = Utf8Of(c);
    const auto own = ownForms.find(c);
    const std::string expected = own != ownForms.end() ? own->second : *Utf8ToGb18030(utf8);
    ASSERT_EQ(Utf8ToToolBytes(utf8), expected) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace textcodec
