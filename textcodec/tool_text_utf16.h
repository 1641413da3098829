// The tool's text rules (tool_text.h) for text held as UTF-16 code units, as
// a window toolkit holds it, where that text is ASCII alone (every
// ciphertext). ASCII is the same in UTF-16, UTF-8 and the tool's bytes, so
// only the line breaks and NULs change on the way, and each direction is
// one pass, sized exactly, instead of a trip through UTF-8 and the code
// page. Each gives what the UTF-8 form gives for the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace textcodec {

// As Utf8ToToolBytes: each line break becomes CR LF and NULs are left out.
// nullopt, at the cost of one read and no allocation, when the text holds
// anything past ASCII; such text takes the way through UTF-8. `prepare`, if
// given, hears of the result's block before a byte of it is written (the
// window asks the system for huge pages there).
std::optional<std::string> AsciiUtf16ToToolBytes(
    std::u16string_view text, void (*prepare)(void* block, std::size_t bytes) noexcept = nullptr);

// Whether every byte is below 0x80.
bool IsAsciiText(std::string_view bytes);

// As ToolBytesToUtf8, for bytes that IsAsciiText: CR LF becomes LF. Writes
// the code units to `out`, which has room for bytes.size() of them, and
// returns how many it wrote.
std::size_t AsciiToolBytesToUtf16(std::string_view bytes, char16_t* out);

}  // namespace textcodec
