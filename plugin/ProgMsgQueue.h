// The program-change ring: MIDI program changes travel from the audio thread (the MIDI handler)
// to the editor's idle tick on the user-interface thread.
//
// Threads: one producer (audio thread, Push) and one consumer (user-interface thread, Pop). The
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
        const int32_t w = m_write.load(std::memory_order_relaxed);
        const int32_t next = (w + 1) & (kSize - 1);
        if (next == m_read.load(std::memory_order_acquire))
            return false;
        m_messages[w] = message;
        m_values[w] = value;
        m_write.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(int32_t& message, int32_t& value)
    {
        const int32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire))
            return false;
        message = m_messages[r];
        value = m_values[r];
        m_read.store((r + 1) & (kSize - 1), std::memory_order_release);
        return true;
    }

    bool IsEmpty() const
    {
        return m_read.load(std::memory_order_acquire) == m_write.load(std::memory_order_acquire);
    }

private:
    int32_t m_messages[kSize] = {};
    int32_t m_values[kSize] = {};
    std::atomic<int32_t> m_write{0};
    std::atomic<int32_t> m_read{0};
};
