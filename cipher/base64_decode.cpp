// The lenient decoder: the exact rule for one group, runs of alphabet groups
// through the fastest kernel, and the text cleaned as it arrives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/base64.h"
#include "cipher/base64_cleaning.h"
#include "cipher/base64_kernels.h"
#include "cipher/base64_rules.h"
#include "cipher/fresh_buffers.h"

namespace cipher {
namespace {

using base64_detail::kDecodeValue;
using base64_detail::kNotInAlphabet;

using Groups = Base64LenientDecoder::Groups;

// The exact rule for one group, whatever it holds: decodes the group that
// starts at `at` and appends its three bytes.
void DecodeGroup(std::string_view cleaned, std::size_t at, Groups& state, ByteBuffer& out) {
  int k = 1;
  for (; k <= 4; ++k) {
    const std::size_t position = at + static_cast<std::size_t>(k - 1);
    const auto c =
        position < cleaned.size() ? static_cast<std::uint8_t>(cleaned[position]) : std::uint8_t{0};
    const std::int16_t value = kDecodeValue[c];
    if (value == kNotInAlphabet) {
      state.slotValues[k - 1] = c;  // the raw byte stands in for a value
      break;
    }
    state.slotValues[k - 1] = static_cast<std::uint8_t>(value);
  }
  state.stopSlot = k;
  const unsigned s1 = state.slotValues[0], s2 = state.slotValues[1], s3 = state.slotValues[2],
                 s4 = state.slotValues[3];
  out.push_back(static_cast<std::uint8_t>((s1 << 2) | (s2 >> 4)));
  out.push_back(static_cast<std::uint8_t>((s2 << 4) | (s3 >> 2)));
  out.push_back(static_cast<std::uint8_t>((s3 << 6) | s4));
}

// Only the last group's stop decides how much comes off the end; with no
// group at all the stop slot is still 0 and the cut is 5 bytes.
void ApplyFinalCut(const Groups& state, ByteBuffer& out) {
  if (state.stopSlot >= 5) return;
  const auto cut = static_cast<std::size_t>(5 - state.stopSlot);
  out.resize(out.size() - std::min(cut, out.size()));
}

// Groups decoded per kernel call: a few kilobytes, so the output being
// written stays in the first-level cache.
constexpr std::size_t kGroupsPerBlock = 1024;
// Text that needs cleaning is cleaned this much at a time.
constexpr std::size_t kCleanPieceBytes = 16 * 1024;

// Groups whose bytes are appended but that the pump has not heard of yet.
// It hears of them in one call once a block's worth has gathered, and of
// the rest when decoding ends, before the final cut: so a count-taking pump
// costs one call per block, however the groups were decoded and however
// the text was cut into pieces, and input is still handled every few
// kilobytes.
struct Reporter {
  Groups& state;
  PumpPendingEvents pump;

  void Add(std::size_t groups) const {
    state.unreported += groups;
    if (state.unreported >= kGroupsPerBlock) Report();
  }
  void Report() const {
    if (state.unreported == 0) return;
    const std::size_t groups = state.unreported;
    state.unreported = 0;
    pump.AfterGroups(groups);
  }
};

// Decodes the whole groups of alphabet characters from `at` on, block by
// block through the fastest kernel. Stops at the first group that holds
// anything else, or at a last group cut short by the end, and returns where
// it stopped. The state is left as the exact rule would leave it: a group of
// four alphabet characters fills all four slots and runs through. Inlined
// into each caller: for short texts the call alone is a measurable share.
[[gnu::always_inline]] inline std::size_t DecodeAlphabetRun(std::string_view source, std::size_t at,
                                                            Groups& state, ByteBuffer& out,
                                                            const Reporter& unreported) {
  std::size_t wholeGroups = (source.size() - at) / 4;
  if (wholeGroups == 0) return at;
  for (std::size_t k = 0; k < 4; ++k) {
    // A group outside the alphabet right away (such as a padded last group)
    // goes straight to the exact rule.
    if (kDecodeValue[static_cast<std::uint8_t>(source[at + k])] == kNotInAlphabet) return at;
  }
  const base64_detail::DecodeKernel decode = base64_detail::ActiveKernels().decode;
  const std::size_t start = at;
  while (wholeGroups > 0) {
    const std::size_t block = std::min(wholeGroups, kGroupsPerBlock);
    const std::size_t written = out.size();
    out.resize(written + block * 3 + base64_detail::kDecodeOverrun);
    const std::size_t decoded = decode(source.data() + at, block, out.data() + written);
    out.resize(written + decoded * 3);
    unreported.Add(decoded);
    at += decoded * 4;
    wholeGroups -= decoded;
    if (decoded < block) break;
  }
  if (at > start) {
    for (std::size_t k = 0; k < 4; ++k) {
      state.slotValues[k] =
          static_cast<std::uint8_t>(kDecodeValue[static_cast<std::uint8_t>(source[at - 4 + k])]);
    }
    state.stopSlot = 5;
  }
  return at;
}

// Every group from `at` to the end: runs of alphabet groups through the
// kernels, anything else through the exact rule.
void DecodeRest(std::string_view source, std::size_t at, Groups& state, ByteBuffer& out,
                const Reporter& unreported) {
  while (at < source.size()) {
    at = DecodeAlphabetRun(source, at, state, out, unreported);
    if (at >= source.size()) return;
    DecodeGroup(source, at, state, out);
    unreported.Add(1);
    at += 4;
  }
}

}  // namespace

Base64LenientDecoder::Base64LenientDecoder(PumpPendingEvents pump) : pump_(pump) {}

// A text that needs no cleaning from `at` on is decoded straight from the
// piece, without a copy: the run of alphabet groups through the kernel,
// then the whole groups before the next byte that needs cleaning. Returns
// where it stopped; fewer than four characters are left before that byte.
[[gnu::always_inline]] inline std::size_t Base64LenientDecoder::DecodeStraight(
    std::string_view piece, std::size_t at, ByteBuffer& out) {
  const Reporter reporter{groups_, pump_};
  at = DecodeAlphabetRun(piece, at, groups_, out, reporter);
  const std::size_t clean =
      base64_detail::ActiveKernels().scan(piece.data() + at, piece.size() - at);
  const std::size_t whole = clean / 4 * 4;
  DecodeRest(piece.substr(at, whole), 0, groups_, out, reporter);
  return at + whole;
}

// Decodes the whole groups of what has been cleaned; the rest waits.
[[gnu::always_inline]] inline void Base64LenientDecoder::DecodeCleaned(ByteBuffer& out) {
  const std::size_t whole = cleaned_.size() / 4 * 4;
  DecodeRest(std::string_view(cleaned_).substr(0, whole), 0, groups_, out,
             Reporter{groups_, pump_});
  cleaned_.erase(0, whole);
}

// The final cut takes at most four bytes, so all but the last four are
// handed on; those come first the next time.
void Base64LenientDecoder::HoldBack(std::size_t appended, ByteBuffer& out) {
  heldCount_ = std::min<std::size_t>(4, appended);
  std::copy(out.end() - static_cast<std::ptrdiff_t>(heldCount_), out.end(), held_.begin());
  out.resize(out.size() - heldCount_);
}

[[gnu::always_inline]] inline void Base64LenientDecoder::Feed(std::string_view piece,
                                                              ByteBuffer& out) {
  std::size_t at = 0;
  while (at < piece.size()) {
    if (cleaned_.empty() && cleaner_.Idle()) {
      at = DecodeStraight(piece, at, out);
      if (at == piece.size()) break;
    }
    // Cleaned a block at a time, so no copy of a long text is made and what
    // is decoded is still in cache.
    const std::size_t end = std::min(piece.size(), at + kCleanPieceBytes);
    cleaner_.Clean(piece.substr(at, end - at), cleaned_);
    at = end;
    DecodeCleaned(out);
  }
}

[[gnu::always_inline]] inline void Base64LenientDecoder::FinishFeed(ByteBuffer& out) {
  cleaner_.Finish(cleaned_);
  // The last group may be cut short by the end: its missing characters read
  // as zero bytes.
  const Reporter reporter{groups_, pump_};
  if (!cleaned_.empty()) {
    DecodeRest(cleaned_, 0, groups_, out, reporter);
    cleaned_.clear();
  }
  reporter.Report();
  ApplyFinalCut(groups_, out);
}

void Base64LenientDecoder::Add(std::string_view piece, ByteBuffer& out) {
  const std::size_t before = out.size();
  out.insert(out.end(), held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldCount_));
  Feed(piece, out);
  HoldBack(out.size() - before, out);
}

void Base64LenientDecoder::Finish(ByteBuffer& out) {
  out.insert(out.end(), held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(heldCount_));
  heldCount_ = 0;
  FinishFeed(out);
}

ByteBuffer Base64DecodeLenient(const Text& text, PumpPendingEvents pump) {
  ByteBuffer result;
  // Cleaning only ever shortens the text, so this is the most we append.
  ReserveFresh(result, (text.size() + 3) / 4 * 3 + base64_detail::kDecodeOverrun);
  Base64LenientDecoder decoder(pump);
  decoder.Feed(text, result);
  decoder.FinishFeed(result);
  return result;
}

}  // namespace cipher
