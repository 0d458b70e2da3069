// The program-change ring and the slots that keep each part's newest change when it is full.
#include "plugin/ProgMsgQueue.h"

CProgMsgQueue::CProgMsgQueue()
{
    for (auto& slot : mSlots)
        slot.store(0, std::memory_order_relaxed);
}

CProgMsgQueue::EPush CProgMsgQueue::Push(int32_t message, int32_t value)
{
    const bool slotted = message >= 0 && message < kSlotParts;
    // A part whose slot holds a change keeps its order there: the ring's entries of the part are
    // older, and the consumer takes the slot only once the ring is empty.
    if (!slotted || (mSlots[message].load(std::memory_order_acquire) & kHeld) == 0) {
        const int32_t w = mWrite.load(std::memory_order_relaxed);
        const int32_t next = (w + 1) & (kSize - 1);
        if (next != mRead.load(std::memory_order_acquire)) {
            mMessages[w] = message;
            mValues[w] = value;
            mWrite.store(next, std::memory_order_release);
            return EPush::Queued;
        }
    }
    if (!slotted)
        return EPush::Refused;
    const uint64_t old =
        mSlots[message].exchange(kHeld | static_cast<uint32_t>(value), std::memory_order_acq_rel);
    return (old & kHeld) != 0 ? EPush::Replaced : EPush::Queued;
}

int CProgMsgQueue::FirstSlot() const
{
    for (int part = 0; part < kSlotParts; ++part)
        if ((mSlots[part].load(std::memory_order_acquire) & kHeld) != 0)
            return part;
    return -1;
}

bool CProgMsgQueue::Pop(int32_t& message, int32_t& value)
{
    const int32_t r = mRead.load(std::memory_order_relaxed);
    if (r != mWrite.load(std::memory_order_acquire)) {
        message = mMessages[r];
        value = mValues[r];
        mRead.store((r + 1) & (kSize - 1), std::memory_order_release);
        return true;
    }
    const int part = FirstSlot();
    if (part < 0)
        return false;
    // Only the consumer empties a slot: the exchange gives the newest change the producer put there.
    const uint64_t held = mSlots[part].exchange(0, std::memory_order_acq_rel);
    message = part;
    value = static_cast<int32_t>(static_cast<uint32_t>(held));
    return true;
}

bool CProgMsgQueue::PopOfPart(int32_t message, int32_t& value)
{
    const int32_t r = mRead.load(std::memory_order_relaxed);
    if (r != mWrite.load(std::memory_order_acquire)) {
        if (mMessages[r] != message)
            return false;
        value = mValues[r];
        mRead.store((r + 1) & (kSize - 1), std::memory_order_release);
        return true;
    }
    // The ring is empty: the part's own slot, whatever other parts' slots hold.
    if (message < 0 || message >= kSlotParts ||
        (mSlots[message].load(std::memory_order_acquire) & kHeld) == 0)
        return false;
    value = static_cast<int32_t>(
        static_cast<uint32_t>(mSlots[message].exchange(0, std::memory_order_acq_rel)));
    return true;
}

bool CProgMsgQueue::IsEmpty() const
{
    return RingEmpty() && FirstSlot() < 0;
}
