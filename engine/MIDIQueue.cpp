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

// A release that must survive an overflow: note-off, note-on with velocity 0.
bool IsNoteRelease(int32_t message)
{
    const int status = message & 0xF0;
    const int data2 = (message >> 16) & 0xFF;
    return status == 0x80 || (status == 0x90 && data2 == 0);
}
} // namespace

bool MIDIOverflowRecord::Any() const
{
    if (SustainUp != 0 || AllNotesOff != 0)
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
    std::memset(m_message, 0, sizeof(m_message));
    std::memset(m_auxiliary, 0, sizeof(m_auxiliary));
    std::memset(m_due, 0, sizeof(m_due));
    std::memset(m_time, 0, sizeof(m_time));
    std::memset(m_option, 0, sizeof(m_option));
    m_refBlock = 0;
    m_refTime = 0;
    m_write.store(0, std::memory_order_relaxed);
    m_read.store(0, std::memory_order_relaxed);
    m_lookAhead = 0;
    for (auto& channel : m_keptNoteOff)
        for (auto& word : channel)
            word.store(0, std::memory_order_relaxed);
    m_keptChannel.store(0, std::memory_order_relaxed);
    m_overflow.store(false, std::memory_order_release);
}

bool CMIDIQueue::Store(int32_t message, int32_t auxiliary, int32_t due, int32_t time,
                       uint8_t option1, uint8_t option2)
{
    const int32_t w = m_write.load(std::memory_order_relaxed);
    if (m_overflow.load(std::memory_order_acquire) ||
        Next(w) == m_read.load(std::memory_order_acquire)) {
        // Full, or still draining an earlier overflow: the newest event is dropped, but a release
        // among them is kept so that no note is left hanging.
        KeepRelease(message);
        return false;
    }
    m_message[w] = message;
    m_auxiliary[w] = auxiliary;
    m_due[w] = due;
    m_time[w] = time;
    m_option[w][0] = option1;
    m_option[w][1] = option2;
    m_write.store(Next(w), std::memory_order_release);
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
        m_keptNoteOff[channel][key >> 5].fetch_or(1u << (key & 31), std::memory_order_relaxed);
    } else if (status == 0xB0 && data1 == 64 && data2 < 64) {
        m_keptChannel.fetch_or(1u << channel, std::memory_order_relaxed);
    } else if (status == 0xB0 && data1 == 123) {
        m_keptChannel.fetch_or(1u << (16 + channel), std::memory_order_relaxed);
    }
    // The kept bits are written before the flag, so a consumer that sees the flag sees them.
    m_overflow.store(true, std::memory_order_release);
}

float CMIDIQueue::MsPerBlock() const
{
    return m_clock != nullptr ? m_clock->MsPerBlock() : GlobalData().GetMsPerBlock();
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
    if (m_refBlock == 0) {
        due = block + 1;
        m_refBlock = due;
        m_refTime = time;
    } else {
        const uint32_t elapsed = static_cast<uint32_t>(time) - static_cast<uint32_t>(m_refTime);
        due = m_refBlock + static_cast<int32_t>(static_cast<float>(elapsed) / MsPerBlock());
        if (due <= block) {
            due = block;
            m_refBlock = block;
            m_refTime = time;
        }
        if (due >= block + 16) {
            due = block + 16;
            m_refBlock = due;
            m_refTime = time;
        }
    }
    return Store(message, -1, due, time, 0, 0);
}

bool CMIDIQueue::HasEvents() const
{
    return m_read.load(std::memory_order_relaxed) != m_write.load(std::memory_order_acquire);
}

int CMIDIQueue::Count() const
{
    const int32_t w = m_write.load(std::memory_order_acquire);
    const int32_t r = m_read.load(std::memory_order_relaxed);
    return (w - r) & (kSize - 1);
}

bool CMIDIQueue::Pop(int32_t block, MIDIQueueEvent& event)
{
    const int32_t r = m_read.load(std::memory_order_relaxed);
    if (r == m_write.load(std::memory_order_acquire) || !IsDue(m_due[r], block))
        return false;
    event.Message = m_message[r];
    event.Auxiliary = m_auxiliary[r];
    event.DueBlock = m_due[r];
    event.Time = m_time[r];
    event.Option[0] = m_option[r][0];
    event.Option[1] = m_option[r][1];
    // An entry pushed after the look-ahead ran may be taken here; the look-ahead then moves on
    // with the read index and never looks at a consumed entry.
    if (m_lookAhead == r)
        m_lookAhead = Next(r);
    m_read.store(Next(r), std::memory_order_release);
    return true;
}

bool CMIDIQueue::PeekDue(int32_t block, int32_t& message)
{
    const int32_t a = m_lookAhead;
    if (a == m_write.load(std::memory_order_acquire) || !IsDue(m_due[a], block))
        return false;
    message = m_message[a];
    m_lookAhead = Next(a);
    return true;
}

bool CMIDIQueue::TakeOverflow(MIDIOverflowRecord& record)
{
    if (HasEvents() || !m_overflow.load(std::memory_order_acquire))
        return false;
    // The flag is cleared before the bits are taken: a release the producer keeps meanwhile sets
    // the flag again after its bit, and the next call takes it.
    m_overflow.store(false, std::memory_order_seq_cst);
    for (int c = 0; c < 16; ++c)
        for (int w = 0; w < 4; ++w)
            record.NoteOff[c][w] = m_keptNoteOff[c][w].exchange(0, std::memory_order_acq_rel);
    const uint32_t channel = m_keptChannel.exchange(0, std::memory_order_acq_rel);
    record.SustainUp = static_cast<uint16_t>(channel & 0xFFFFu);
    record.AllNotesOff = static_cast<uint16_t>(channel >> 16);
    return true;
}
