// Counts calls of the global operator new while armed, so that a test can prove that a stretch of
// audio-thread work allocates nothing. Linking any use of it into a test program replaces the
// program's global operator new and delete (they forward to malloc and free); it lives in this
// suite only, so the other test programs keep the sanitizer's own allocator checks.
#pragma once

#include <cstddef>

namespace AllocationCounter
{
// Starts counting from zero.
void Arm();
// Stops counting and answers how many allocations happened while armed.
std::size_t Disarm();
}  // namespace AllocationCounter

// Counts the allocations of one scope.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() { AllocationCounter::Arm(); }
    ~ScopedAllocationCount()
    {
        if (!m_done)
            AllocationCounter::Disarm();
    }
    std::size_t Stop()
    {
        m_done = true;
        return AllocationCounter::Disarm();
    }

private:
    bool m_done = false;
};
