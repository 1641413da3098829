// The operations' big output buffers, told to whoever wants to prepare their
// memory (the window asks the system for huge pages) before a byte of them is
// written. The cipher itself makes no system call.
#pragma once

#include <cstddef>

namespace cipher {

// Called with each output buffer an operation has just reserved and not yet
// written: its first byte and its capacity in bytes. It must not throw. No
// hook is set unless a front end sets one.
using FreshBufferHook = void (*)(void* data, std::size_t bytes) noexcept;
void SetFreshBufferHook(FreshBufferHook hook) noexcept;

namespace fresh_buffers_detail {
void Announce(void* data, std::size_t bytes) noexcept;
}

// out.reserve(size), then the hook hears of the reserved block.
template <class Buffer>
void ReserveFresh(Buffer& out, std::size_t size) {
  out.reserve(size);
  fresh_buffers_detail::Announce(out.data(), out.capacity() * sizeof(*out.data()));
}

}  // namespace cipher
