// The ring of time-stamped MIDI events, drained once per engine block.
//
// Threads: one producer and one consumer per ring. The host's events are pushed on the audio
// thread; the editor's notes go into a ring of their own from the user-interface thread; the MIDI
// dispatch (audio thread) is the only consumer. The write index is published after the entry is
// written and the read index after the entry was read (release/acquire), so the consumer never
// sees a half-written entry and the producer never overwrites an unread one.
//
// A ring holds at most 255 undispatched events. A push into a full ring is refused and the newest
// event is dropped; the queued events stay. So that a dropped release never leaves a note hanging,
// the ring then enters overflow: until the consumer has drained every queued event, every push is
// refused, and the releases among the refused messages (note-offs, velocity-0 note-ons, sustain
// pedal up, all-notes-off) and the newest program change of each channel are kept in a fixed
// per-channel record that the consumer takes over once the ring is empty (TakeOverflow), so a
// flood of program changes still ends on the last. Nothing here allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstdint>

class CTLParameter;

// One entry of the ring, as Pop hands it out.
struct MIDIQueueEvent
{
    int32_t Message = 0;    // status | data 1 << 8 | data 2 << 16
    int32_t Auxiliary = -1; // carried to the event filter, not acted on
    int32_t DueBlock = 0;   // engine block at which the event is dispatched
    int32_t Time = 0;       // milliseconds (read by the MIDI clock follower)
    uint8_t Option[2] = {0, 0};
    uint32_t Sequence = 0; // how many events the ring handed out before this one
};

// The releases refused while a ring was in overflow, per MIDI channel.
struct MIDIOverflowRecord
{
    uint32_t NoteOff[16][4] = {}; // bit k of word k/32: a release of key k
    uint16_t SustainUp = 0;       // bit c: controller 64 below 64 on channel c
    uint16_t AllNotesOff = 0;     // bit c: controller 123 on channel c
    // The newest program change refused on each channel: 0 for none, else 0x100 | program; and
    // how many events the ring had handed out before it (its Sequence).
    uint16_t Program[16] = {};
    uint32_t ProgramSequence[16] = {};
    bool Any() const;
    // The most events one record holds: a note-off for every key, a pedal release, an
    // all-notes-off and a program change on every channel.
    static constexpr int kMostEvents = 16 * 128 + 3 * 16;
};

class CMIDIQueue
{
public:
    static constexpr int kSize = 256;
    static constexpr int kCapacity = kSize - 1;

    CMIDIQueue();
    virtual ~CMIDIQueue() = default;

    CMIDIQueue(const CMIDIQueue&) = delete;
    CMIDIQueue& operator=(const CMIDIQueue&) = delete;

    // The instance's curves give the length of an engine block in milliseconds at its own rate;
    // without them the process-wide setting does (set before either side runs).
    void SetClock(const CTLParameter* curves) { mClock = curves; }
    float MsPerBlock() const;

    // Host events (producer): due block = block + delta frames / engine block size; the time
    // is the due block in milliseconds. A negative delta counts as 0. False when refused.
    bool Push(int32_t block, int32_t message, int32_t deltaFrames, int32_t auxiliary,
              uint8_t option1, uint8_t option2);
    // Posted events (producer): the millisecond time is mapped onto blocks through the posting
    // reference; time 0 from the editor makes a note due in the current block (the next block for
    // the first note ever posted). False when refused.
    bool PushTimed(int32_t block, int32_t message, int32_t time);

    // How many events the ring has taken (or kept, a program change, while in overflow) since it
    // was cleared (any thread): an event popped with a Sequence below it was received before this
    // call.
    uint32_t Pushed() const { return mPushed.load(std::memory_order_acquire); }

    // Whether the message releases a key: a note-off, or a note-on with velocity 0.
    static bool IsNoteRelease(int32_t message);

    // Whether an event due at block `due` is due by block `block` (the counter wraps).
    static bool IsDue(int32_t due, int32_t block)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(due) - static_cast<uint32_t>(block)) <= 0;
    }

    // Consumer side.
    bool HasEvents() const;
    int Count() const;
    // The entry at the read index when it is due at block b (the read index advances).
    bool Pop(int32_t block, MIDIQueueEvent& event);
    // The same through the look-ahead index, which never passes the write index.
    bool PeekDue(int32_t block, int32_t& message);
    // The message `offset` places past the read index when it is queued and due at block b;
    // nothing advances.
    bool PeekNext(int32_t block, int32_t& message, int offset = 0) const;
    // When the ring is empty and events were kept during an overflow, moves them into record
    // and ends the overflow: the producer may queue again.
    bool TakeOverflow(MIDIOverflowRecord& record);
    bool InOverflow() const { return mOverflow.load(std::memory_order_acquire); }
    // Every entry, index and the overflow record back to the constructed state. Only while
    // neither side runs (construction, tests).
    void Clear();

private:
    bool Store(int32_t message, int32_t auxiliary, int32_t due, int32_t time, uint8_t option1,
               uint8_t option2);
    void KeepRelease(int32_t message);

    int32_t mMessage[kSize];
    int32_t mAuxiliary[kSize];
    int32_t mDue[kSize];
    int32_t mTime[kSize];
    uint8_t mOption[kSize][2];

    const CTLParameter* mClock = nullptr;

    // Posting reference of PushTimed (producer only).
    int32_t mRefBlock = 0;
    int32_t mRefTime = 0;

    std::atomic<int32_t> mWrite{0};
    std::atomic<int32_t> mRead{0};
    int32_t mLookAhead = 0; // consumer only
    std::atomic<uint32_t> mPushed{0};
    uint32_t mPopped = 0; // consumer only

    std::atomic<bool> mOverflow{false};
    std::atomic<uint32_t> mKeptNoteOff[16][4];
    std::atomic<uint32_t> mKeptChannel{0}; // bits 0..15 sustain up, 16..31 all notes off
    // Per channel: 0, or the kept program change as (sequence << 16) | 0x100 | program. Its
    // sequence is taken from the pushed count, so that a program choice made after it was
    // received drops it (see Pushed) and one made before does not.
    std::atomic<uint64_t> mKeptProgram[16];
};
