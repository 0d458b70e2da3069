// Monotonic performance counter.
#include "platform/Clock.h"

#include <time.h>

namespace platform {

int64_t PerformanceCounter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds scaled to nanoseconds plus the remainder: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(ts.tv_sec) * kPerformanceFrequency + ts.tv_nsec;
}

} // namespace platform
