// The part of an instance's work that one thread at a time does: everything that reads or writes
// the programs, or the engine state a program change writes. The host's user-interface calls, the
// program changes (whoever applies them) and the program-change worker enter it; so a program
// change never runs at the same time as another host call or an editor tick.
//
// Threads: Enter and TryEnter from threads that may wait (the host's user-interface thread, the
// worker); Enter waits for another thread inside, and both wait out a short program access in
// progress. Parameter calls never wait, whatever thread they come on (hosts render one instance
// on several real-time threads in turn and automate on whichever renders): TryEnterLight answers
// at once whether the caller may touch the programs (nobody inside, no other such access) and,
// when it may, keeps every other thread out until LeaveLight. Entering is recursive on one
// thread: a host call that calls the plug-in again from inside (or a host callback that calls
// back in) stays inside.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CUserInterfaceSection
{
public:
    CUserInterfaceSection() = default;
    CUserInterfaceSection(const CUserInterfaceSection&) = delete;
    CUserInterfaceSection& operator=(const CUserInterfaceSection&) = delete;

    // Enters, waiting for another thread inside to leave. True when this was the thread's
    // outermost entry.
    bool Enter();
    // Enters unless another thread is inside (then false, nothing held). outermost tells whether
    // this was the thread's outermost entry.
    bool TryEnter(bool& outermost);
    // Leaves one entry. True when it was the outermost one (the section is free again).
    bool Leave();
    // Whether the calling thread is inside.
    bool IsHeldByThisThread() const;

    // Any thread, never waits: true when nobody is inside and no other thread has such an access;
    // the caller may then read and write the programs until LeaveLight, which it must call soon
    // (a thread entering waits for it). False: nothing is held.
    bool TryEnterLight();
    void LeaveLight();

    // A value unique to the calling thread.
    static const void* ThisThread();
    // How often the calling thread, in its life, entered a section of any instance while another
    // thread was inside and so had to wait (tests: threads that render never wait).
    static uint32_t WaitsOnThisThread();

private:
    // Called with the mutex just taken: marks the section taken and waits out a program access
    // begun before it could see that.
    void TakeOver();

    std::mutex mMutex;
    std::atomic<const void*> mOwner{nullptr};
    int32_t mDepth = 0; // the owner's entries
    // Set while a thread is inside; the light access's own flag while one runs. Each side sets
    // its flag before it looks at the other's (both sequentially consistent), so at most one of
    // them goes on; light accesses exclude each other by the exchange of their flag.
    std::atomic<uint8_t> mInside{0};
    std::atomic<uint8_t> mLightInside{0};
};
