/*
 * Holds one process-wide hook in an atomic pointer: SetFreshBufferHook replaces it, and Announce,
 * called by ReserveFresh, passes each reserved block to it whenever one is set.
 */
#include "cipher/fresh_buffers.h"

#include <atomic>

namespace cipher {
namespace {

std::atomic<FreshBufferHook> hook{nullptr};

}  // namespace

void SetFreshBufferHook(FreshBufferHook newHook) noexcept {
  hook.store(newHook);
}

namespace fresh_buffers_detail {

void Announce(void* data, std::size_t bytes) noexcept {
  if (const FreshBufferHook told = hook.load(std::memory_order_relaxed)) told(data, bytes);
}

}  // namespace fresh_buffers_detail
}  // namespace cipher
