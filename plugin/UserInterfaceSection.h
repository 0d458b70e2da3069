// The part of an instance's work that one thread at a time does: everything that reads or writes
// the programs, or the engine state a program change writes, from a thread other than the audio
// thread. The host's user-interface calls, its parameter calls from any thread but the audio
// thread, and the program-change worker enter it; so a program change, whoever applies it, never
// runs at the same time as another host call or parameter call.
//
// Threads: Enter and TryEnter from any thread but the audio thread; they may wait (for another
// thread inside, and for the end of a parameter write the audio thread is making). The audio
// thread never waits: TryEnterFromAudio answers at once whether it may touch the programs (no
// other thread inside) and, when it may, keeps every other thread out until LeaveFromAudio.
// Entering is recursive on one thread: a host call that calls the plug-in again from inside (or a
// host callback that calls back in) stays inside.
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

    // Audio thread: true when no other thread is inside; the caller may then read and write the
    // programs until LeaveFromAudio, which it must call soon (every other thread waits for it).
    // False: someone is inside; nothing is held.
    bool TryEnterFromAudio();
    void LeaveFromAudio();

    // A value unique to the calling thread.
    static const void* ThisThread();

private:
    // Called with the mutex just taken: marks the section taken and waits out a write the audio
    // thread began before it could see that.
    void TakeOver();

    std::mutex mMutex;
    std::atomic<const void*> mOwner{nullptr};
    int32_t mDepth = 0; // the owner's entries
    // Set while a thread other than the audio thread is inside; the audio thread's own flag while
    // it is. Each side sets its flag before it looks at the other's (both sequentially
    // consistent), so at most one of them goes on.
    std::atomic<uint8_t> mInside{0};
    std::atomic<uint8_t> mAudioInside{0};
};
