// Counts calls of the global operator new while armed, so that a test can prove that a stretch of
// audio-thread work allocates nothing, and follows the bytes held, so that a test can bound what
// a stretch of work takes at its most. Linking it into a test program replaces the program's global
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
// The most the armed stretch held at once beyond what it started with: the bytes the allocator
// gave its blocks (at least the sizes asked), less what it freed of them or of older blocks.
// Valid after Disarm until the next Arm.
std::size_t PeakBytes();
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
    // After Stop: AllocationCounter::PeakBytes.
    std::size_t PeakBytes() const { return AllocationCounter::PeakBytes(); }

private:
    bool mDone = false;
};
