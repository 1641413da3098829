/*
 * Turns ASCII-only UTF-16 text into the tool's bytes and ASCII tool bytes back into UTF-16.
 * AsciiBytes holds the forward rule and runs twice, once to count and once to write, so the
 * reserved length always matches what is written.
 */
#include "textcodec/tool_text_utf16.h"

namespace textcodec {
namespace {

bool IsAscii(std::u16string_view text) {
  char16_t any = 0;
  // The OR of all units stays below 0x80 only when every unit does; empty text counts as ASCII.
  for (const char16_t c : text) any |= c;
  return any < 0x80;
}

// Calls put(byte) for each byte of the tool's text: NULs left out, each
// line break CR LF, a CR and the LF after it one break.
template <class Put>
void AsciiBytes(std::u16string_view text, Put put) {
  bool afterCr = false;
  for (const char16_t c : text) {
    if (c == 0) continue;
    // A CR LF pair gives one CR LF: "a\r\nb" becomes a, CR, LF, b.
    if (c == u'\n' && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = c == u'\r';
    if (c == u'\r' || c == u'\n') {
      put('\r');
      put('\n');
    } else {
      put(static_cast<char>(c));
    }
  }
}

}  // namespace

std::optional<std::string> AsciiUtf16ToToolBytes(std::u16string_view text,
                                                 void (*prepare)(void*, std::size_t) noexcept) {
  if (!IsAscii(text)) return std::nullopt;
  std::size_t length = 0;
  AsciiBytes(text, [&](char) { ++length; });
  std::string bytes;
  bytes.reserve(length);
  // The block is reserved but not yet written, so prepare sees it first.
  if (prepare != nullptr) prepare(bytes.data(), bytes.capacity());
  bytes.resize(length);
  char* out = bytes.data();
  AsciiBytes(text, [&](char b) { *out++ = b; });
  return bytes;
}

bool IsAsciiText(std::string_view bytes) {
  unsigned char any = 0;
  for (const char b : bytes) any |= static_cast<unsigned char>(b);
  return any < 0x80;
}

std::size_t AsciiToolBytesToUtf16(std::string_view bytes, char16_t* out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the CR of a CR LF is dropped; a lone CR is kept.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out[length++] = static_cast<char16_t>(bytes[i]);
  }
  return length;
}

}  // namespace textcodec
