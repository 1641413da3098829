// The two cleaners, and the one pass, fed in pieces, that the decoder uses
// in their place.
#include <string_view>

#include "cipher/base64.h"
#include "cipher/base64_cleaning.h"
#include "cipher/base64_kernels.h"
#include "cipher/base64_rules.h"

namespace cipher {

using base64_detail::IsHighByte;
using base64_detail::kCarriageReturn;
using base64_detail::kSpace;
using base64_detail::UnitLength;

Text RemoveAllSpaces(const Text& text) {
  Text out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const std::size_t unit = UnitLength(text, i);
    if (unit == 1 && IsHighByte(text[i])) break;  // nothing after it to make a unit: dropped
    // The full-width space of the tool's code page is the unit A1 A1.
    const bool space = unit == 1 ? text[i] == kSpace : text[i] == '\xA1' && text[i + 1] == '\xA1';
    if (!space) out.append(text, i, unit);
    i += unit;
  }
  return out;
}

Text RemoveAllCrLf(const Text& text) {
  Text out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (text[i] == kCarriageReturn && i + 1 < n && text[i + 1] == '\n') {
      i += 2;
      continue;
    }
    const std::size_t unit = UnitLength(text, i);
    out.append(text, i, unit);
    i += unit;
  }
  return out;
}

namespace base64_detail {

// Both passes walk the same units: the first keeps whole units, so the
// second meets them as they were. A CR is a unit of its own, so a CR LF
// pair is a CR unit and an LF unit with only space units (dropped by the
// first pass) between them in the text.
void PieceCleaner::KeepUnit(std::string_view unit, Text& out) {
  if (crWaiting_) {
    crWaiting_ = false;
    if (unit.size() == 1 && unit[0] == '\n') return;  // the pair goes
    out += kCarriageReturn;
  }
  if (unit.size() == 1 && unit[0] == kCarriageReturn) {
    crWaiting_ = true;
    return;
  }
  out.append(unit);
}

void PieceCleaner::Clean(std::string_view piece, Text& out) {
  const ScanKernel scan = ActiveKernels().scan;
  out.reserve(out.size() + piece.size() + 2);
  const std::size_t n = piece.size();
  std::size_t at = 0;
  if (lead_ >= 0 && n > 0) {
    const char unit[2] = {static_cast<char>(lead_), piece[0]};
    lead_ = -1;
    at = 1;
    // The full-width space of the tool's code page is the unit A1 A1.
    if (!(unit[0] == '\xA1' && unit[1] == '\xA1')) KeepUnit(std::string_view(unit, 2), out);
  }
  while (at < n) {
    // Bytes below 0x80 other than a space or a CR are units kept as they
    // are; the first of them settles a waiting CR.
    const std::size_t run = scan(piece.data() + at, n - at);
    if (run > 0) {
      std::size_t from = at;
      if (crWaiting_) {
        crWaiting_ = false;
        if (piece[at] == '\n') {
          ++from;  // the pair goes
        } else {
          out += kCarriageReturn;
        }
      }
      out.append(piece.data() + from, at + run - from);
      at += run;
      if (at == n) break;
    }
    const char c = piece[at];
    if (c == kSpace) {
      ++at;
    } else if (c == kCarriageReturn && !crWaiting_ && at + 1 < n && piece[at + 1] == '\n') {
      at += 2;  // the common line break, dropped at once
    } else if (!IsHighByte(c)) {
      KeepUnit(piece.substr(at, 1), out);  // a CR
      ++at;
    } else {
      // Two-byte units, one after the other without going back to the scan.
      for (; at + 1 < n && IsHighByte(piece[at]); at += 2) {
        if (!(piece[at] == '\xA1' && piece[at + 1] == '\xA1')) KeepUnit(piece.substr(at, 2), out);
      }
      if (at + 1 == n && IsHighByte(piece[at])) {
        lead_ = static_cast<std::uint8_t>(piece[at]);  // its second byte is in the next piece
        ++at;
      }
    }
  }
}

void PieceCleaner::Finish(Text& out) {
  lead_ = -1;  // nothing after it to make a unit: dropped
  if (crWaiting_) out += kCarriageReturn;
  crWaiting_ = false;
}

Text CleanForDecoding(std::string_view text) {
  Text cleaned;
  PieceCleaner cleaner;
  cleaner.Clean(text, cleaned);
  cleaner.Finish(cleaned);
  return cleaned;
}

}  // namespace base64_detail

}  // namespace cipher
