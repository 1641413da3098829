/*
 * Converts between UTF-8 and GB18030 through lookup tables built once and shared by every call,
 * not through a converter. Both directions copy runs of ASCII bytes whole and handle the other
 * characters one at a time. Output goes through a ChunkedWriter: a form is written into the space
 * Room() gives, and Advance() commits as many bytes as it takes. Encoding checks for the euro sign
 * and, for code page 936, for private-use forms before it uses the table. Decoding turns
 * ill-formed sequences into U+FFFD, or into the caller's loneByte80 for a lone 0x80.
 */
#include "textcodec/gb18030.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "textcodec/chunked_writer.h"
#include "textcodec/code_page_936.h"
#include "textcodec/gb18030_sequence.h"
#include "textcodec/gb18030_tables.h"
#include "textcodec/utf8.h"

namespace textcodec {
namespace {

// Where the bytes below 0x80 that begin at `at` end. ASCII is the same in
// UTF-8 and GB18030, and such a byte is a character of its own in both.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && ByteAt(bytes, at) < 0x80) ++at;
  return at;
}

void WriteForm(const Gb18030EncodeTable& table, char32_t c, ChunkedWriter& out) {
  char* room = out.Room();
  if (c >= 0x10000) {
    // Supplementary characters take consecutive four-byte forms, so the form index is just the
    // offset from U+10000.
    WriteFourByteForm(kFirstSupplementaryForm + (c - 0x10000), room);
    out.Advance(4);
    return;
  }
  // Every entry holds four bytes. A two-byte form's second byte is never a digit 0x30–0x39, and a
  // four-byte form's always is, so that byte decides whether to commit 2 or 4 of the copied bytes.
  const std::array<char, 4>& form = table.forms[c];
  std::memcpy(room, form.data(), 4);
  out.Advance(IsGb18030Digit(static_cast<std::uint8_t>(form[1])) ? 4 : 2);
}

// The character a well-formed sequence of two or four bytes reads as.
char32_t CharacterOf(const Gb18030DecodeTable& table, std::string_view form) {
  if (form.size() == 2) {
    return table.twoByte[Gb18030DecodeTable::TwoByteIndex(ByteAt(form, 0), ByteAt(form, 1))];
  }
  const std::uint32_t index = FourByteFormIndex(form);
  if (index < kFourByteBmpForms) return table.fourByte[index];
  // Unsigned subtraction wraps for indices below the first supplementary form, so one comparison
  // rejects both the gap after the BMP forms and anything past U+10FFFF.
  if (index - kFirstSupplementaryForm < 0x110000 - 0x10000) {  // wraps below the first
    return 0x10000 + (index - kFirstSupplementaryForm);
  }
  return U'\uFFFD';
}

void AppendAsUtf8(const Gb18030DecodeTable& table, std::string_view bytes,
                  std::string_view loneByte80, std::string& out) {
  ChunkedWriter writer(out);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint8_t lead = ByteAt(bytes, at);
    if (lead < 0x80) {
      const std::size_t runEnd = AsciiRunEnd(bytes, at);
      writer.Write(bytes.substr(at, runEnd - at));
      at = runEnd;
      continue;
    }
    // The sequence length fixes how many bytes are consumed, even for an ill-formed one, so bytes
    // after a bad lead byte are read again.
    const Gb18030Sequence sequence = Gb18030SequenceAt(bytes, at);
    const std::string_view form = bytes.substr(at, sequence.length);
    at += sequence.length;
    if (!sequence.wellFormed) {
      // Only a lone 0x80 takes the caller's replacement; any other ill-formed sequence becomes
      // U+FFFD.
      writer.Write(lead == 0x80 ? loneByte80 : kReplacementCharacter);
      continue;
    }
    char* room = writer.Room();
    // WriteUtf8 returns the number of bytes it wrote, from 1 to 4.
    writer.Advance(WriteUtf8(CharacterOf(table, form), room));
  }
}

}  // namespace

bool AppendUtf8AsGb18030(std::string_view utf8, WriteAs writeAs, std::string& out) {
  const Gb18030EncodeTable* table = SharedEncodeTable();
  const bool codePage936 = writeAs == WriteAs::kCodePage936;
  const std::string_view euroSign = codePage936 ? kCodePage936EuroSign : kGb18030EuroSign;
  ChunkedWriter writer(out);
  for (std::size_t at = 0; at < utf8.size();) {
    if (ByteAt(utf8, at) < 0x80) {
      const std::size_t runEnd = AsciiRunEnd(utf8, at);
      writer.Write(utf8.substr(at, runEnd - at));
      at = runEnd;
      continue;
    }
    const std::optional<Utf8Character> c = Utf8CharacterAt(utf8, at);
    if (!c) {
      // Only the bad byte is skipped, so a valid character right after it still converts.
      writer.Write(kGb18030ReplacementCharacter);  // one for each byte
      ++at;
      continue;
    }
    at += c->length;
    // The euro sign is checked before the table so that the bytes match writeAs.
    if (c->codePoint == kEuroSignCodePoint) {
      writer.Write(euroSign);
      continue;
    }
    // Private-use forms apply only for code page 936; otherwise the character falls through to the
    // table's GB18030 form.
    if (codePage936) {
      if (const std::string_view form = CodePage936PrivateUseForm(c->codePoint); !form.empty()) {
        writer.Write(form);
        continue;
      }
    }
    WriteForm(*table, c->codePoint, writer);
  }
  return true;
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8, WriteAs writeAs) {
  std::string out;
  // This is only a starting size: two-byte forms are shorter than the three UTF-8 bytes of a CJK
  // character, and four-byte forms can be longer.
  out.reserve(utf8.size());
  if (!AppendUtf8AsGb18030(utf8, writeAs, out)) return std::nullopt;
  return out;
}

std::string Gb18030ToUtf8(std::string_view bytes, std::string_view loneByte80) {
  const Gb18030DecodeTable* table = SharedDecodeTable();
  std::string out;
  // A two-byte sequence such as 价 becomes three UTF-8 bytes, so the size is reserved at one and a
  // half times the input.
  out.reserve(bytes.size() * 3 / 2);
  AppendAsUtf8(*table, bytes, loneByte80, out);
  return out;
}

}  // namespace textcodec
