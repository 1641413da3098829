// Standard padded Base64 out; a decoder in that never refuses input and
// turns any text into bytes by fixed rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/base64_cleaning.h"
#include "cipher/types.h"

namespace cipher {

inline constexpr std::string_view Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Padded with "=", no line breaks; 4 characters per started group of 3 bytes.
Text Base64Encode(const ByteBuffer& bytes);

// Both cleaners walk the text in character units: a byte of 0x80 and up
// forms a unit with the byte after it, so a trail byte is never matched alone.
//
// Drops spaces, full-width spaces (A1 A1) and a byte of 0x80 and up left
// alone at the end.
Text RemoveAllSpaces(const Text& text);
// Drops every CR LF pair in one pass; pairs formed by a removal stay.
Text RemoveAllCrLf(const Text& text);

// The lenient decoder fed a piece at a time: pieces cut anywhere, added in
// turn, give exactly the bytes and the pump calls that Base64DecodeLenient
// gives for the whole text. It cleans and decodes as the text arrives and
// holds only what a later piece can still change: a group's first
// characters, a CR waiting for its LF, the first byte of a two-byte unit,
// and the last four bytes, which the final cut may still take.
//
// The pump is called as the decoder goes; the callable it was made from
// must outlive the decoder (keep it in a named variable).
class Base64LenientDecoder {
 public:
  explicit Base64LenientDecoder(PumpPendingEvents pump);
  Base64LenientDecoder(const Base64LenientDecoder&) = delete;
  Base64LenientDecoder& operator=(const Base64LenientDecoder&) = delete;

  // Takes the next piece of the text and appends to `out` the bytes that no
  // later piece can change. The piece must stay alive and unchanged during
  // the call; the pump may run anything, another decoder included.
  void Add(std::string_view piece, ByteBuffer& out);
  // The text has ended: appends the rest, after the final cut.
  void Finish(ByteBuffer& out);

  // Where decoding stands between groups. The slots are never reset between
  // groups: a group that stops early leaves the later slots holding
  // whatever an earlier group put there.
  struct Groups {
    std::array<std::uint8_t, 4> slotValues{};
    int stopSlot = 0;            // 1-based slot the last group stopped at; 5 when it ran through
    std::size_t unreported = 0;  // decoded groups the pump has not heard of yet
  };

 private:
  friend ByteBuffer Base64DecodeLenient(const Text& text, PumpPendingEvents pump);
  // Add and Finish without holding anything back, for a caller that keeps
  // every byte in `out` until the end.
  void Feed(std::string_view piece, ByteBuffer& out);
  void FinishFeed(ByteBuffer& out);
  std::size_t DecodeStraight(std::string_view piece, std::size_t at, ByteBuffer& out);
  void DecodeCleaned(ByteBuffer& out);
  void HoldBack(std::size_t appended, ByteBuffer& out);

  PumpPendingEvents pump_;
  Groups groups_;
  base64_detail::PieceCleaner cleaner_;
  Text cleaned_;  // cleaned characters not decoded yet: less than a group between pieces
  std::array<std::uint8_t, 4> held_{};  // the final cut may still take these
  std::size_t heldCount_ = 0;
};

// Cleans the text with both cleaners, then decodes it in groups of four:
// each group yields three bytes, a byte outside the alphabet ends its
// group's lookup and stands in for a value, and only the last group's stop
// decides how much comes off the end. The pump is told about every group
// once that group's bytes are appended. The text must stay alive and
// unchanged for the whole call; the pump may run anything else, this
// decoder included, since all working state lives in this call.
ByteBuffer Base64DecodeLenient(const Text& text, PumpPendingEvents pump);

}  // namespace cipher
