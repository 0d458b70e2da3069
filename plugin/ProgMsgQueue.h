// The program-change ring: MIDI program changes travel from the audio thread (the MIDI handler)
// to the user-interface side, where the host's idle call, the editor's idle tick or the plug-in's
// program-change worker applies them.
//
// Threads: one producer (audio thread, Push) and one consumer at a time (Pop, PopOfPart, on
// the user-interface thread or the worker, always with the instance's user-interface lock held).
// The entry is written before the write index is published (release) and read before the read
// index is published, so neither side sees a half-written entry. A push into a full ring (255
// unread entries) keeps the change as its part's newest in a slot of the part (parts 0..15) in the
// place of the one it held, which the consumer takes once the ring is empty; while a part's slot
// holds a change, the part's next changes go there too, so a part's changes come out in order and
// however many come, the newest is never lost. Nothing here allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstdint>

class CProgMsgQueue
{
public:
    static constexpr int kSize = 256;
    static constexpr int kSlotParts = 16;

    // What became of a push.
    enum class EPush
    {
        Queued,   // a new entry (in the ring or the part's slot)
        Replaced, // the part's slot held an older change, which this one replaced
        Refused   // the ring was full and the part has no slot
    };

    CProgMsgQueue();
    virtual ~CProgMsgQueue() = default;

    CProgMsgQueue(const CProgMsgQueue&) = delete;
    CProgMsgQueue& operator=(const CProgMsgQueue&) = delete;

    // message: the part; value: the program number.
    EPush Push(int32_t message, int32_t value);
    // The next entry: the ring's, else the lowest part's slot. False when there is none.
    bool Pop(int32_t& message, int32_t& value);
    // The next entry when it belongs to the part (consumer side); false, taking nothing, when the
    // next entry is another part's or there is none.
    bool PopOfPart(int32_t message, int32_t& value);
    bool IsEmpty() const;

private:
    static constexpr uint64_t kHeld = uint64_t{1} << 32;
    bool RingEmpty() const
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }
    // The lowest part whose slot holds a change, -1 when none does.
    int FirstSlot() const;

    int32_t mMessages[kSize] = {};
    int32_t mValues[kSize] = {};
    std::atomic<int32_t> mWrite{0};
    std::atomic<int32_t> mRead{0};
    // Per part: 0, or kHeld | the program number's 32 bits.
    std::atomic<uint64_t> mSlots[kSlotParts];
};
