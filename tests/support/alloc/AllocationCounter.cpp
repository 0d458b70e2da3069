// A counting allocator for the real-time tests: every allocation of the process while armed, by
// operator new and by the C allocator (malloc, calloc, realloc, memalign, posix_memalign,
// aligned_alloc), so that allocations inside libraries (FFTW's execute among them) are seen too;
// and the bytes the armed stretch holds, each block at the size the allocator gave it, taken off
// when it is freed (free is replaced too).
//
// In the plain build the C allocator's entry points are defined here and forward to glibc's own
// (__libc_malloc and friends); under AddressSanitizer or ThreadSanitizer, whose allocator must stay
// in charge, the sanitizer's allocation hook counts instead. operator new forwards to malloc and so is counted
// there, once.
#include "support/alloc/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<bool> g_thisThreadOnly{false};
std::atomic<std::size_t> g_count{0};
// The bytes held since arming (below 0 when older blocks were freed) and their most.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};
// Set on the thread that armed the counter (a constant-initialised variable of the program, so
// reading it never allocates).
thread_local bool t_armingThread = false;

bool Armed()
{
    return g_armed.load(std::memory_order_relaxed) &&
           (!g_thisThreadOnly.load(std::memory_order_relaxed) || t_armingThread);
}

void Count()
{
    if (Armed())
        g_count.fetch_add(1, std::memory_order_relaxed);
}

// A block of `bytes` taken (positive) or given back (negative).
void Hold(long long bytes)
{
    if (!Armed() || bytes == 0)
        return;
    const long long held = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) { }
}
} // namespace

#if defined(__SANITIZE_THREAD__)
#define TESSARAN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSARAN_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TESSARAN_THREAD_SANITIZER)
#define TESSARAN_COUNT_BY_HOOK 1
#endif

#if defined(TESSARAN_COUNT_BY_HOOK)
#include <sanitizer/allocator_interface.h>

namespace {
void OnMalloc(const volatile void*, std::size_t size)
{
    Count();
    Hold(static_cast<long long>(size));
}
void OnFree(const volatile void* p)
{
    if (p != nullptr && Armed())
        Hold(-static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p))));
}
const int g_hooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace
#else
#include <malloc.h>

namespace {
// The block taken, counted with what the allocator gave it.
void* Taken(void* p)
{
    if (p != nullptr)
        Hold(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void Given(void* p)
{
    if (p != nullptr && Armed())
        Hold(-static_cast<long long>(malloc_usable_size(p)));
}
} // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    Count();
    return Taken(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size)
{
    Count();
    return Taken(__libc_calloc(count, size));
}
void* realloc(void* p, std::size_t size)
{
    Count();
    // The old block is given back only when the new one was taken (a failed realloc keeps it).
    const std::size_t old = p != nullptr ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, size);
    if (q != nullptr || size == 0) {
        if (old > 0 && Armed())
            Hold(-static_cast<long long>(old));
        Taken(q);
    }
    return q;
}
void* memalign(std::size_t alignment, std::size_t size)
{
    Count();
    return Taken(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Count();
    return Taken(__libc_memalign(alignment, size));
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    Count();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* q = Taken(__libc_memalign(alignment, size));
    if (q == nullptr)
        return ENOMEM;
    *p = q;
    return 0;
}
void free(void* p)
{
    Given(p);
    __libc_free(p);
}
}
#endif

void AllocationCounter::Arm()
{
    g_count.store(0);
    g_held.store(0);
    g_peak.store(0);
    g_thisThreadOnly.store(false);
    g_armed.store(true);
}

void AllocationCounter::ArmThisThread()
{
    g_count.store(0);
    g_held.store(0);
    g_peak.store(0);
    t_armingThread = true;
    g_thisThreadOnly.store(true);
    g_armed.store(true);
}

std::size_t AllocationCounter::PeakBytes()
{
    return static_cast<std::size_t>(g_peak.load());
}

std::size_t AllocationCounter::Disarm()
{
    g_armed.store(false);
    g_thisThreadOnly.store(false);
    t_armingThread = false;
    return g_count.load();
}

// ThreadSanitizer's runtime defines operator new and delete itself (through its allocator, whose
// hook counts); elsewhere they are replaced here.
#if !defined(TESSARAN_THREAD_SANITIZER)
namespace {
// operator new goes through malloc and aligned_alloc, which count.
void* Allocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}
} // namespace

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

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#endif
