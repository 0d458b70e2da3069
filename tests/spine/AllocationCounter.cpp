// A counting global operator new for the real-time tests.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Counting is gated by this flag; Allocate and AllocateAligned read it relaxed, while Arm and
// Disarm store it with the default sequentially consistent order.
std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_count{0};

// Counts the request before allocating, so an armed allocation counts even if malloc fails. A
// zero-byte request becomes one byte, so the call gets a distinct pointer of its own rather than
// the null that malloc(0) may return.
void* Allocate(std::size_t size)
{
    if (g_armed.load(std::memory_order_relaxed))
        g_count.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (g_armed.load(std::memory_order_relaxed))
        g_count.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc needs a size that is a whole multiple of the alignment. For size 10 and
    // alignment 16: (10 + 15) / 16 * 16 = 16. Size 0 also yields 16.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}
}  // namespace

// The count is zeroed before the flag is raised, so nothing counted before this call leaks into
// the new window.
void AllocationCounter::Arm()
{
    g_count.store(0);
    g_armed.store(true);
}

// Lowering the flag first stops further counting before the total is read.
std::size_t AllocationCounter::Disarm()
{
    g_armed.store(false);
    return g_count.load();
}

// The throwing forms turn a null result into std::bad_alloc. The nothrow forms below return the
// null as it is.
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

// Each delete form calls free, which releases memory from both malloc and aligned_alloc. The size
// and alignment arguments are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
