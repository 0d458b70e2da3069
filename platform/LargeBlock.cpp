// Large blocks mapped on huge-page boundaries with huge pages advised.
#include "platform/LargeBlock.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// The block's length as the system maps it: whole pages. The ends trimmed off its alignment span
// must start on a page boundary, or the system refuses to unmap them and they stay mapped.
std::size_t MappedLength(std::size_t bytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void* AllocateLargeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Map one alignment more than asked and unmap the ends, so the block starts on a huge-page
    // boundary (the system backs only aligned 2 MiB ranges with huge pages).
    const std::size_t length = MappedLength(bytes);
    const std::size_t span = length + kLargeBlockBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = span - head - length;
    // Cutting a mapping in two fails when the process has as many mappings as the system allows
    // (the new one may have joined a neighbour): that is out of memory too, and what is left of
    // the span goes back rather than stay mapped beside the block. Once the head is given back
    // it is no longer ours (another thread may have mapped it since): only the block and the
    // tail are then unmapped.
    if (head > 0 && munmap(mapped, head) != 0) {
        munmap(mapped, span);
        return nullptr;
    }
    if (tail > 0 && munmap(reinterpret_cast<void*>(aligned + length), tail) != 0) {
        munmap(reinterpret_cast<void*>(aligned), length + tail);
        return nullptr;
    }
    // Advice only: without huge pages the block is an ordinary mapping.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes)
{
    if (block != nullptr && bytes > 0)
        munmap(block, MappedLength(bytes));
}

} // namespace platform
