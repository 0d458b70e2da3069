// The performance counter: a monotonic clock in nanoseconds.
//
// Never goes backwards and is not affected by changes of the wall-clock time. Cheap and
// allocation-free, callable from the audio thread.
#pragma once

#include <cstdint>

namespace platform {

// Counts per second of PerformanceCounter().
inline constexpr int64_t kPerformanceFrequency = 1'000'000'000;

// The current count (CLOCK_MONOTONIC, nanoseconds since an arbitrary start).
int64_t PerformanceCounter();

// kPerformanceFrequency, for code written against a counter/frequency pair.
inline int64_t PerformanceFrequency()
{
    return kPerformanceFrequency;
}

} // namespace platform
