// Large zeroed blocks of memory for data that grows a slab at a time (the partial tracker's
// series), taken straight from the system on huge-page boundaries.
//
// Any thread; each call maps or unmaps memory. The system is asked to back a block with huge
// pages: on a machine where every page fault is costly (virtual machines), filling a block then
// takes one fault per 2 MiB instead of one per 4 KiB. Where huge pages are off, the block is
// still a plain zeroed mapping.
#pragma once

#include <cstddef>

namespace platform {

// The size a large block should have (and a multiple of which it is best): one huge page.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// A zeroed block of `bytes` bytes, aligned to kLargeBlockBytes; null when out of memory.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block AllocateLargeBlock returned, with the same size; null does nothing.
void FreeLargeBlock(void* block, std::size_t bytes);

} // namespace platform
