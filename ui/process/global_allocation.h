// What the program's allocation functions (global_allocation.cpp) offer
// beside the C and C++ functions they replace: a seam for tests that fail
// requests for storage on purpose, and whether they are the ones in use.
#pragma once

#include <cstddef>

namespace ui {

// Asked before every request that the program's allocation functions serve
// (malloc and its family, operator new in every form), on whatever thread
// it comes. A request the gate refuses is treated exactly as one that the
// system could not serve. It must take no memory and no lock. No gate is
// set in the program: every request goes to the system.
using AllocationGate = bool (*)(std::size_t bytes) noexcept;
void SetAllocationGate(AllocationGate gate) noexcept;

// False in builds whose sanitizer brings its own allocator, where the
// program replaces no allocation function and so has no gate to ask.
bool ProgramOwnsTheAllocator() noexcept;

}  // namespace ui
