// The ring of time-stamped MIDI events.
#include "engine/MIDIQueue.h"

#include <cstring>

#include "common/sys/GlobalData.h"
#include "engine/EngineData.h"
#include "engine/TLParameter.h"

namespace {
constexpr int32_t Next(int32_t i)
{
    return (i + 1) & (CMIDIQueue::kSize - 1);
}
} // namespace

bool CMIDIQueue::IsNoteRelease(int32_t message)
{
    const int status = message & 0xF0;
    const int data2 = (message >> 16) & 0xFF;
    return status == 0x80 || (status == 0x90 && data2 == 0);
}

bool MIDIOverflowRecord::Any() const
{
    if (SustainUp != 0 || AllNotesOff != 0)
        return true;
    for (const uint16_t program : Program)
        if (program != 0)
            return true;
    for (const auto& channel : NoteOff)
        for (uint32_t word : channel)
            if (word != 0)
                return true;
    return false;
}

CMIDIQueue::CMIDIQueue()
{
    Clear();
}

void CMIDIQueue::Clear()
{
    std::memset(mMessage, 0, sizeof(mMessage));
    std::memset(mAuxiliary, 0, sizeof(mAuxiliary));
    std::memset(mDue, 0, sizeof(mDue));
    std::memset(mTime, 0, sizeof(mTime));
    std::memset(mOption, 0, sizeof(mOption));
    mRefBlock = 0;
    mRefTime = 0;
    mWrite.store(0, std::memory_order_relaxed);
    mRead.store(0, std::memory_order_relaxed);
    mLookAhead = 0;
    mPushed.store(0, std::memory_order_relaxed);
    mPopped = 0;
    for (auto& channel : mKeptNoteOff)
        for (auto& word : channel)
            word.store(0, std::memory_order_relaxed);
    mKeptChannel.store(0, std::memory_order_relaxed);
    for (auto& program : mKeptProgram)
        program.store(0, std::memory_order_relaxed);
    mOverflow.store(false, std::memory_order_release);
}

bool CMIDIQueue::Store(int32_t message, int32_t auxiliary, int32_t due, int32_t time,
                       uint8_t option1, uint8_t option2)
{
    const int32_t w = mWrite.load(std::memory_order_relaxed);
    if (mOverflow.load(std::memory_order_acquire) ||
        Next(w) == mRead.load(std::memory_order_acquire)) {
        // Full, or still draining an earlier overflow: the newest event is dropped, but a release
        // among them is kept so that no note is left hanging, and a program change so that the
        // part ends on the last one received.
        KeepRelease(message);
        return false;
    }
    mMessage[w] = message;
    mAuxiliary[w] = auxiliary;
    mDue[w] = due;
    mTime[w] = time;
    mOption[w][0] = option1;
    mOption[w][1] = option2;
    mWrite.store(Next(w), std::memory_order_release);
    mPushed.fetch_add(1, std::memory_order_release);
    return true;
}

void CMIDIQueue::KeepRelease(int32_t message)
{
    const int channel = message & 0x0F;
    const int status = message & 0xF0;
    const int data1 = (message >> 8) & 0xFF;
    const int data2 = (message >> 16) & 0xFF;
    if (IsNoteRelease(message)) {
        const int key = data1 & 0x7F;
        mKeptNoteOff[channel][key >> 5].fetch_or(1u << (key & 31), std::memory_order_relaxed);
    } else if (status == 0xB0 && data1 == 64 && data2 < 64) {
        mKeptChannel.fetch_or(1u << channel, std::memory_order_relaxed);
    } else if (status == 0xB0 && data1 == 123) {
        mKeptChannel.fetch_or(1u << (16 + channel), std::memory_order_relaxed);
    } else if (status == 0xC0) {
        // The newest program change in the place of an older one: a flood of changes ends on the
        // last. It counts as pushed, so the events after it are numbered after it.
        const uint64_t sequence = mPushed.fetch_add(1, std::memory_order_acq_rel);
        mKeptProgram[channel].store((sequence << 16) | 0x100u | static_cast<uint64_t>(data1 & 0x7F),
                                    std::memory_order_relaxed);
    }
    // The kept bits are written before the flag, so a consumer that sees the flag sees them.
    mOverflow.store(true, std::memory_order_release);
}

float CMIDIQueue::MsPerBlock() const
{
    return mClock != nullptr ? mClock->MsPerBlock() : GlobalData().GetMsPerBlock();
}

bool CMIDIQueue::Push(int32_t block, int32_t message, int32_t deltaFrames, int32_t auxiliary,
                      uint8_t option1, uint8_t option2)
{
    const uint32_t delta = deltaFrames > 0 ? static_cast<uint32_t>(deltaFrames) : 0u;
    const int32_t due =
        static_cast<int32_t>(static_cast<uint32_t>(block) + delta / kEngineBlockSize);
    const int32_t time = static_cast<int32_t>(static_cast<float>(due) * MsPerBlock());
    return Store(message, auxiliary, due, time, option1, option2);
}

bool CMIDIQueue::PushTimed(int32_t block, int32_t message, int32_t time)
{
    int32_t due;
    if (mRefBlock == 0) {
        due = block + 1;
        mRefBlock = due;
        mRefTime = time;
    } else {
        const uint32_t elapsed = static_cast<uint32_t>(time) - static_cast<uint32_t>(mRefTime);
        due = mRefBlock + static_cast<int32_t>(static_cast<float>(elapsed) / MsPerBlock());
        if (due <= block) {
            due = block;
            mRefBlock = block;
            mRefTime = time;
        }
        if (due >= block + 16) {
            due = block + 16;
            mRefBlock = due;
            mRefTime = time;
        }
    }
    return Store(message, -1, due, time, 0, 0);
}

bool CMIDIQueue::HasEvents() const
{
    return mRead.load(std::memory_order_relaxed) != mWrite.load(std::memory_order_acquire);
}

int CMIDIQueue::Count() const
{
    const int32_t w = mWrite.load(std::memory_order_acquire);
    const int32_t r = mRead.load(std::memory_order_relaxed);
    return (w - r) & (kSize - 1);
}

bool CMIDIQueue::Pop(int32_t block, MIDIQueueEvent& event)
{
    const int32_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire) || !IsDue(mDue[r], block))
        return false;
    event.Message = mMessage[r];
    event.Auxiliary = mAuxiliary[r];
    event.DueBlock = mDue[r];
    event.Time = mTime[r];
    event.Option[0] = mOption[r][0];
    event.Option[1] = mOption[r][1];
    event.Sequence = mPopped++;
    // An entry pushed after the look-ahead ran may be taken here; the look-ahead then moves on
    // with the read index and never looks at a consumed entry.
    if (mLookAhead == r)
        mLookAhead = Next(r);
    mRead.store(Next(r), std::memory_order_release);
    return true;
}

bool CMIDIQueue::PeekDue(int32_t block, int32_t& message)
{
    const int32_t a = mLookAhead;
    if (a == mWrite.load(std::memory_order_acquire) || !IsDue(mDue[a], block))
        return false;
    message = mMessage[a];
    mLookAhead = Next(a);
    return true;
}

bool CMIDIQueue::PeekNext(int32_t block, int32_t& message, int offset) const
{
    const int32_t r = mRead.load(std::memory_order_relaxed);
    const int32_t w = mWrite.load(std::memory_order_acquire);
    if (offset < 0 || offset >= ((w - r) & (kSize - 1)))
        return false;
    const int32_t i = (r + offset) & (kSize - 1);
    if (!IsDue(mDue[i], block))
        return false;
    message = mMessage[i];
    return true;
}

bool CMIDIQueue::TakeOverflow(MIDIOverflowRecord& record)
{
    if (HasEvents() || !mOverflow.load(std::memory_order_acquire))
        return false;
    // The flag is cleared before the bits are taken: a release the producer keeps meanwhile sets
    // the flag again after its bit, and the next call takes it.
    mOverflow.store(false, std::memory_order_seq_cst);
    for (int c = 0; c < 16; ++c)
        for (int w = 0; w < 4; ++w)
            record.NoteOff[c][w] = mKeptNoteOff[c][w].exchange(0, std::memory_order_acq_rel);
    const uint32_t channel = mKeptChannel.exchange(0, std::memory_order_acq_rel);
    record.SustainUp = static_cast<uint16_t>(channel & 0xFFFFu);
    record.AllNotesOff = static_cast<uint16_t>(channel >> 16);
    for (int c = 0; c < 16; ++c) {
        const uint64_t kept = mKeptProgram[c].exchange(0, std::memory_order_acq_rel);
        record.Program[c] = static_cast<uint16_t>(kept & 0x1FFu);
        record.ProgramSequence[c] = static_cast<uint32_t>(kept >> 16);
        // The events queued after the overflow are numbered after every kept change.
        if (kept != 0 && static_cast<int32_t>(record.ProgramSequence[c] + 1u - mPopped) > 0)
            mPopped = record.ProgramSequence[c] + 1u;
    }
    return true;
}
