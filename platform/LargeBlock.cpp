// Large blocks mapped on huge-page boundaries with huge pages advised.
#include "platform/LargeBlock.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform {

void* AllocateLargeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Map one alignment more than asked and unmap the ends, so the block starts on a huge-page
    // boundary (the system backs only aligned 2 MiB ranges with huge pages).
    const std::size_t span = bytes + kLargeBlockBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = span - head - bytes;
    if (head > 0)
        munmap(mapped, head);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Advice only: without huge pages the block is an ordinary mapping.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (block != nullptr && bytes > 0)
        munmap(block, bytes);
}

} // namespace platform
