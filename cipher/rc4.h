// Plain RC4: no keystream bytes dropped, no nonce. One keystream is one
// Rc4Cipher, used a piece at a time or all at once; Rc4Transform starts a
// fresh one for every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/types.h"

namespace cipher {

class Rc4Cipher {
 public:
  // Only the first 256 key bytes matter; an empty key leaves the state
  // unscheduled (the identity).
  explicit Rc4Cipher(std::string_view key);

  // dst[k] = src[k] XOR the next keystream byte, for `size` bytes. dst may
  // be src (in place), but the two may not overlap otherwise. Pieces XORed
  // in turn give what the bytes all at once would give.
  void XorKeyStream(std::uint8_t* dst, const std::uint8_t* src, std::size_t size);

  // Appends src XOR the keystream to `out` (a ByteBuffer or a Text), grown
  // a cache-sized step at a time so that zeroing it costs next to nothing.
  template <class Buffer>
  void AppendXored(const std::uint8_t* src, std::size_t size, Buffer& out);

  // AppendXored with a fresh keystream of key, for the one-shot callers: the
  // state then lives in a local that nothing else can point into, which
  // keeps the key schedule fast.
  template <class Buffer>
  static void AppendXoredOnce(std::string_view key, const std::uint8_t* src, std::size_t size,
                              Buffer& out);

 private:
  // S, i, j, and S[i] loaded ahead of the next step.
  std::array<std::uint8_t, 256> s_;
  unsigned i_ = 1;
  unsigned j_ = 0;
  unsigned si_ = 0;
};

// XORs input with the RC4 keystream of key, from a fresh state.
ByteBuffer Rc4Transform(const ByteBuffer& input, const Text& key);

// Made once, beside the keystream itself, for the two kinds of buffer.
extern template void Rc4Cipher::AppendXored(const std::uint8_t*, std::size_t, ByteBuffer&);
extern template void Rc4Cipher::AppendXored(const std::uint8_t*, std::size_t, Text&);
extern template void Rc4Cipher::AppendXoredOnce(std::string_view, const std::uint8_t*, std::size_t,
                                                ByteBuffer&);
extern template void Rc4Cipher::AppendXoredOnce(std::string_view, const std::uint8_t*, std::size_t,
                                                Text&);

}  // namespace cipher
