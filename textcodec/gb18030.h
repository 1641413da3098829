// GB18030 both ways, with one fixed mapping, so that a ciphertext decrypts
// to the same text wherever it was made: the C library's converter with our
// own mappings on top, through tables made from it at build time
// (gb18030_tables.h). The tool's own rules (tool_text.h) are built on these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textcodec {

inline constexpr char kGb18030[] = "GB18030";
inline constexpr std::string_view kReplacementCharacter = "\uFFFD";

inline constexpr std::string_view kGb18030EuroSign = "\xA2\xE3";

// Which bytes the characters that code page 936 writes otherwise than
// GB18030 become ("€" and 82 private-use characters, code_page_936.h):
// GB18030's own, or code page 936's.
enum class WriteAs { kGb18030, kCodePage936 };

// GB18030 can encode every Unicode scalar value, and the tables are compiled
// in, so this does not fail; it answers in the form of the converter path
// the tables are made from (gb18030_converter.h), so the two compare
// directly. A byte that is not part of valid UTF-8 becomes U+FFFD; the
// front ends never hand one over.
std::optional<std::string> Utf8ToGb18030(std::string_view utf8,
                                         WriteAs writeAs = WriteAs::kGb18030);

// As Utf8ToGb18030, appending to `out`; always true.
bool AppendUtf8AsGb18030(std::string_view utf8, WriteAs writeAs, std::string& out);

// Never fails: each sequence that is not valid GB18030 becomes U+FFFD, cut
// the way the Encoding Standard's gb18030 decoder and ICU cut it, so an
// ASCII byte after a bad lead byte survives and a sequence cut off by the end
// loses its lead byte only (the bytes after it are read again). A lone 0x80,
// which GB18030 leaves undefined, becomes loneByte80.
std::string Gb18030ToUtf8(std::string_view bytes,
                          std::string_view loneByte80 = kReplacementCharacter);

}  // namespace textcodec
