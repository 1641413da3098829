// Where code page 936 writes a character in other bytes than GB18030, the
// rest being the same in both: "€" as the single byte 0x80, and 82
// characters of the private use area as the two-byte forms GB18030 gives to
// standard characters (U+E815 as FE 50, which GB18030 reads as ⺁ U+2E81).
// Writing these keeps ciphertexts exchanged with code-page-936 systems
// exact. Those systems read the bytes back as the characters they wrote;
// here A2 E3 reads as "€" and the other two-byte forms as GB18030's
// characters, which fonts draw, so a private-use character comes back as its
// standard twin.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace textcodec {

inline constexpr std::string_view kCodePage936EuroSign = "\x80";

struct CodePage936Form {
  char32_t codePoint;
  std::string_view bytes;
};

// The private-use characters, as a code-page-936 system's own conversion
// writes them.
inline constexpr std::array<CodePage936Form, 82> kCodePage936PrivateUseForms = {
    {{0xE76C, "\xA2\xE3"}, {0xE7C7, "\xA8\xBC"}, {0xE7C8, "\xA8\xBF"}, {0xE7E7, "\xA9\x89"},
     {0xE7E8, "\xA9\x8A"}, {0xE7E9, "\xA9\x8B"}, {0xE7EA, "\xA9\x8C"}, {0xE7EB, "\xA9\x8D"},
     {0xE7EC, "\xA9\x8E"}, {0xE7ED, "\xA9\x8F"}, {0xE7EE, "\xA9\x90"}, {0xE7EF, "\xA9\x91"},
     {0xE7F0, "\xA9\x92"}, {0xE7F1, "\xA9\x93"}, {0xE7F2, "\xA9\x94"}, {0xE7F3, "\xA9\x95"},
     {0xE815, "\xFE\x50"}, {0xE819, "\xFE\x54"}, {0xE81A, "\xFE\x55"}, {0xE81B, "\xFE\x56"},
     {0xE81C, "\xFE\x57"}, {0xE81D, "\xFE\x58"}, {0xE81F, "\xFE\x5A"}, {0xE820, "\xFE\x5B"},
     {0xE821, "\xFE\x5C"}, {0xE822, "\xFE\x5D"}, {0xE823, "\xFE\x5E"}, {0xE824, "\xFE\x5F"},
     {0xE825, "\xFE\x60"}, {0xE827, "\xFE\x62"}, {0xE828, "\xFE\x63"}, {0xE829, "\xFE\x64"},
     {0xE82A, "\xFE\x65"}, {0xE82D, "\xFE\x68"}, {0xE82E, "\xFE\x69"}, {0xE82F, "\xFE\x6A"},
     {0xE830, "\xFE\x6B"}, {0xE833, "\xFE\x6E"}, {0xE834, "\xFE\x6F"}, {0xE835, "\xFE\x70"},
     {0xE836, "\xFE\x71"}, {0xE837, "\xFE\x72"}, {0xE838, "\xFE\x73"}, {0xE839, "\xFE\x74"},
     {0xE83A, "\xFE\x75"}, {0xE83C, "\xFE\x77"}, {0xE83D, "\xFE\x78"}, {0xE83E, "\xFE\x79"},
     {0xE83F, "\xFE\x7A"}, {0xE840, "\xFE\x7B"}, {0xE841, "\xFE\x7C"}, {0xE842, "\xFE\x7D"},
     {0xE844, "\xFE\x80"}, {0xE845, "\xFE\x81"}, {0xE846, "\xFE\x82"}, {0xE847, "\xFE\x83"},
     {0xE848, "\xFE\x84"}, {0xE849, "\xFE\x85"}, {0xE84A, "\xFE\x86"}, {0xE84B, "\xFE\x87"},
     {0xE84C, "\xFE\x88"}, {0xE84D, "\xFE\x89"}, {0xE84E, "\xFE\x8A"}, {0xE84F, "\xFE\x8B"},
     {0xE850, "\xFE\x8C"}, {0xE851, "\xFE\x8D"}, {0xE852, "\xFE\x8E"}, {0xE853, "\xFE\x8F"},
     {0xE856, "\xFE\x92"}, {0xE857, "\xFE\x93"}, {0xE858, "\xFE\x94"}, {0xE859, "\xFE\x95"},
     {0xE85A, "\xFE\x96"}, {0xE85B, "\xFE\x97"}, {0xE85C, "\xFE\x98"}, {0xE85D, "\xFE\x99"},
     {0xE85E, "\xFE\x9A"}, {0xE85F, "\xFE\x9B"}, {0xE860, "\xFE\x9C"}, {0xE861, "\xFE\x9D"},
     {0xE862, "\xFE\x9E"}, {0xE863, "\xFE\x9F"}}};

namespace code_page_936_detail {

inline constexpr char32_t kFirst = 0xE76C;
inline constexpr char32_t kLast = 0xE863;

// Two bytes for each code point from kFirst to kLast; zeros where code page
// 936 writes the character as GB18030 does.
using Lookup = std::array<std::array<char, 2>, kLast - kFirst + 1>;
inline constexpr Lookup kLookup = [] {
  Lookup lookup{};
  for (const CodePage936Form& form : kCodePage936PrivateUseForms) {
    lookup[form.codePoint - kFirst] = {form.bytes[0], form.bytes[1]};
  }
  return lookup;
}();

}  // namespace code_page_936_detail

// Code page 936's two bytes for a private-use character it writes otherwise
// than GB18030 does; empty for every other character.
inline std::string_view CodePage936PrivateUseForm(char32_t c) {
  using namespace code_page_936_detail;
  if (c - kFirst > kLast - kFirst) return {};  // wraps below kFirst
  const std::array<char, 2>& form = kLookup[c - kFirst];
  if (form[0] == 0) return {};
  return {form.data(), 2};
}

}  // namespace textcodec
