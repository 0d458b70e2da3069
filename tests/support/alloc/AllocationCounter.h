// Counts calls of the global operator new while armed, so that a test can prove that a stretch of
// audio-thread work allocates nothing. Linking it into a test program replaces the program's global
// operator new and delete (they forward to malloc and free), so only the suites that count link it
// (tests/CMakeLists.txt) and the other test programs keep the sanitizer's own allocator checks.
// Every thread's allocations count while armed.
#pragma once

#include <cstddef>

namespace AllocationCounter {
// Starts counting from zero, every thread's allocations.
void Arm();
// Starts counting from zero, the calling thread's allocations only (the render thread's, while
// other threads go on doing what may allocate).
void ArmThisThread();
// Stops counting and answers how many allocations happened while armed.
std::size_t Disarm();
} // namespace AllocationCounter

// Counts the allocations of one scope.
class ScopedAllocationCount
{
public:
    enum Threads
    {
        kAllThreads,
        kThisThread
    };
    explicit ScopedAllocationCount(Threads threads = kAllThreads)
    {
        if (threads == kThisThread)
            AllocationCounter::ArmThisThread();
        else
            AllocationCounter::Arm();
    }
    ~ScopedAllocationCount()
    {
        if (!mDone)
            AllocationCounter::Disarm();
    }
    std::size_t Stop()
    {
        mDone = true;
        return AllocationCounter::Disarm();
    }

private:
    bool mDone = false;
};
