#include "cipher/rc4.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "cipher/fresh_buffers.h"

namespace cipher {
namespace {

using State = std::array<std::uint8_t, 256>;

// Where keystream byte b goes in a 64-bit word so that, stored in memory,
// it lines up with input byte b.
constexpr unsigned ByteShift(unsigned b) {
  return std::endian::native == std::endian::little ? 8 * b : 56 - 8 * b;
}

State ScheduleKey(std::string_view key) {
  State s;
  for (unsigned k = 0; k < 256; ++k) s[k] = static_cast<std::uint8_t>(k);
  if (key.empty()) return s;  // an empty key leaves the identity

  // K repeats the key; only its first 256 bytes can ever be reached.
  unsigned j = 0;
  std::size_t keyAt = 0;
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned si = s[i];
    j = (j + si + static_cast<std::uint8_t>(key[keyAt])) & 255u;
    if (++keyAt == key.size()) keyAt = 0;
    s[i] = s[j];
    s[j] = static_cast<std::uint8_t>(si);
  }
  return s;
}

}  // namespace

Rc4Cipher::Rc4Cipher(std::string_view key) : s_{ScheduleKey(key)} {
  si_ = s_[1];
}

// The state lives in locals for the whole run so that it stays in registers.
void Rc4Cipher::XorKeyStream(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  State& s = s_;
  unsigned i = i_, j = j_, si = si_;
  // S[i + 1] is loaded before this step's swap is stored, so the next step
  // never waits on the store; the swap can only have changed it when j was
  // i + 1, and then it now holds this step's S[i].
  const auto next = [&]() -> std::uint64_t {
    j = (j + si) & 255u;
    const unsigned sj = s[j];
    const unsigned nextI = (i + 1) & 255u;
    const unsigned nextSi = s[nextI];
    s[j] = static_cast<std::uint8_t>(si);
    s[i] = static_cast<std::uint8_t>(sj);
    const std::uint64_t keystream = s[(si + sj) & 255u];
    si = nextI == j ? si : nextSi;
    i = nextI;
    return keystream;
  };
  std::size_t p = 0;
  for (; p + 8 <= n; p += 8) {
    // Eight keystream bytes in memory order, then one wide XOR.
    std::uint64_t keystream = next() << ByteShift(0);
    keystream |= next() << ByteShift(1);
    keystream |= next() << ByteShift(2);
    keystream |= next() << ByteShift(3);
    keystream |= next() << ByteShift(4);
    keystream |= next() << ByteShift(5);
    keystream |= next() << ByteShift(6);
    keystream |= next() << ByteShift(7);
    std::uint64_t word;
    std::memcpy(&word, src + p, 8);
    word ^= keystream;
    std::memcpy(dst + p, &word, 8);
  }
  for (; p < n; ++p) dst[p] = static_cast<std::uint8_t>(src[p] ^ next());
  i_ = i;
  j_ = j;
  si_ = si;
}

template <class Buffer>
void Rc4Cipher::AppendXored(const std::uint8_t* src, std::size_t size, Buffer& out) {
  constexpr std::size_t kStepBytes = 16 * 1024;  // stays in the first-level cache
  ReserveFresh(out, out.size() + size);
  for (std::size_t done = 0; done < size;) {
    const std::size_t step = size - done < kStepBytes ? size - done : kStepBytes;
    const std::size_t at = out.size();
    out.resize(at + step);
    XorKeyStream(reinterpret_cast<std::uint8_t*>(out.data()) + at, src + done, step);
    done += step;
  }
}

template void Rc4Cipher::AppendXored(const std::uint8_t*, std::size_t, ByteBuffer&);
template void Rc4Cipher::AppendXored(const std::uint8_t*, std::size_t, Text&);

template <class Buffer>
void Rc4Cipher::AppendXoredOnce(std::string_view key, const std::uint8_t* src, std::size_t size,
                                Buffer& out) {
  Rc4Cipher(key).AppendXored(src, size, out);
}

template void Rc4Cipher::AppendXoredOnce(std::string_view, const std::uint8_t*, std::size_t,
                                         ByteBuffer&);
template void Rc4Cipher::AppendXoredOnce(std::string_view, const std::uint8_t*, std::size_t, Text&);

ByteBuffer Rc4Transform(const ByteBuffer& input, const Text& key) {
  ByteBuffer output;
  Rc4Cipher::AppendXoredOnce(key, input.data(), input.size(), output);
  return output;
}

}  // namespace cipher
