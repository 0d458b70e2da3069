// The program-change ring: MIDI program changes travel from the audio thread (the MIDI handler)
// to the user-interface side, where the host's idle call, the editor's idle tick or the plug-in's
// program-change worker applies them.
//
// Threads: one producer (audio thread, Push) and one consumer at a time (Pop, on the
// user-interface thread or the worker, always with the instance's user-interface lock held). The
// entry is written before the write index is published (release) and read before the read index
// is published, so neither side sees a half-written entry. A push into a full ring (255 unread
// entries) is refused: the newest message is dropped and the queued ones stay.
#pragma once

#include <atomic>
#include <cstdint>

class CProgMsgQueue
{
public:
    static constexpr int kSize = 256;

    CProgMsgQueue() = default;
    virtual ~CProgMsgQueue() = default;

    CProgMsgQueue(const CProgMsgQueue&) = delete;
    CProgMsgQueue& operator=(const CProgMsgQueue&) = delete;

    // message: the part; value: the program number. False when the ring was full.
    bool Push(int32_t message, int32_t value)
    {
        const int32_t w = mWrite.load(std::memory_order_relaxed);
        const int32_t next = (w + 1) & (kSize - 1);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mMessages[w] = message;
        mValues[w] = value;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(int32_t& message, int32_t& value)
    {
        const int32_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire))
            return false;
        message = mMessages[r];
        value = mValues[r];
        mRead.store((r + 1) & (kSize - 1), std::memory_order_release);
        return true;
    }

    // The entry Pop would give next, left in the ring (consumer side).
    bool Peek(int32_t& message, int32_t& value) const
    {
        const int32_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire))
            return false;
        message = mMessages[r];
        value = mValues[r];
        return true;
    }

    bool IsEmpty() const
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }

private:
    int32_t mMessages[kSize] = {};
    int32_t mValues[kSize] = {};
    std::atomic<int32_t> mWrite{0};
    std::atomic<int32_t> mRead{0};
};
