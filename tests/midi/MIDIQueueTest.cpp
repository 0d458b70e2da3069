// The event rings: due blocks from delta frames and posted times, strict order, refused pushes
// into a full ring with the releases kept, and the program-change ring.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/MIDIQueue.h"
#include "engine/TLParameter.h"
#include "plugin/ProgMsgQueue.h"

namespace {
int32_t Note(int status, int key, int velocity)
{
    return status | (key << 8) | (velocity << 16);
}
} // namespace

// Delta frames map onto engine blocks by whole blocks of 128 frames.
TEST(MIDIQueue, DeltaFramesGiveTheDueBlock)
{
    struct Case
    {
        int32_t delta;
        int32_t blocksLater;
    };
    const Case cases[] = {{0, 0},   {1, 0},   {127, 0}, {128, 1},
                          {255, 1}, {256, 2}, {300, 2}, {-5, 0}};
    for (const Case& c : cases) {
        CMIDIQueue q;
        ASSERT_TRUE(q.Push(1000, 0x90, c.delta, -1, 0, 0));
        MIDIQueueEvent e;
        if (c.blocksLater > 0) {
            EXPECT_FALSE(q.Pop(1000 + c.blocksLater - 1, e)) << c.delta;
        }
        ASSERT_TRUE(q.Pop(1000 + c.blocksLater, e)) << c.delta;
        EXPECT_EQ(e.DueBlock, 1000 + c.blocksLater);
        EXPECT_EQ(e.Auxiliary, -1);
        EXPECT_FALSE(q.HasEvents());
    }
}

// An event that is not yet due holds back every event behind it, even due ones.
TEST(MIDIQueue, UndueEventHoldsBackLaterOnes)
{
    CMIDIQueue q;
    q.Push(10, Note(0x90, 60, 100), 300, -1, 0, 0); // due 12
    q.Push(10, Note(0x90, 61, 100), 0, -1, 0, 0);   // due 10, behind it
    MIDIQueueEvent e;
    int32_t m = 0;
    EXPECT_FALSE(q.Pop(10, e));
    EXPECT_FALSE(q.PeekDue(11, m));
    ASSERT_TRUE(q.Pop(12, e));
    EXPECT_EQ(e.Message, Note(0x90, 60, 100));
    ASSERT_TRUE(q.Pop(12, e));
    EXPECT_EQ(e.Message, Note(0x90, 61, 100));
}

// The look-ahead sees the due events once and never passes the write index; a pop of an entry
// the look-ahead has not seen moves it on.
TEST(MIDIQueue, LookAheadFollowsTheRing)
{
    CMIDIQueue q;
    int32_t m = 0;
    q.Push(5, 1, 0, -1, 0, 0);
    q.Push(5, 2, 0, -1, 0, 0);
    ASSERT_TRUE(q.PeekDue(5, m));
    EXPECT_EQ(m, 1);
    ASSERT_TRUE(q.PeekDue(5, m));
    EXPECT_EQ(m, 2);
    EXPECT_FALSE(q.PeekDue(5, m));
    MIDIQueueEvent e;
    ASSERT_TRUE(q.Pop(5, e));
    ASSERT_TRUE(q.Pop(5, e));
    q.Push(5, 3, 0, -1, 0, 0);
    ASSERT_TRUE(q.Pop(5, e)); // taken before the look-ahead saw it
    q.Push(5, 4, 0, -1, 0, 0);
    ASSERT_TRUE(q.PeekDue(5, m));
    EXPECT_EQ(m, 4);
}

// A full ring refuses the newest event and keeps the queued ones; it never reads as empty while
// it holds events; releases among the refused events are kept, and so is each channel's newest
// program change, numbered after the events queued before it and before those queued after the
// overflow; every push is refused until the ring has drained.
TEST(MIDIQueue, FullRingRefusesNewestAndKeepsReleases)
{
    CMIDIQueue q;
    for (int i = 0; i < CMIDIQueue::kCapacity; ++i) {
        ASSERT_TRUE(q.Push(0, Note(0x90, i & 0x7F, 1 + (i & 0x3F)), 0, -1, 0, 0)) << i;
        ASSERT_TRUE(q.HasEvents());
    }
    EXPECT_EQ(q.Count(), 255);
    EXPECT_FALSE(q.Push(0, Note(0x90, 5, 100), 0, -1, 0, 0));     // a note-on is lost
    EXPECT_FALSE(q.Push(0, Note(0x80 | 3, 70, 0), 0, -1, 0, 0));  // a note-off is kept
    EXPECT_FALSE(q.Push(0, Note(0x90 | 2, 71, 0), 0, -1, 0, 0));  // velocity 0 is a release
    EXPECT_FALSE(q.Push(0, Note(0xB0 | 1, 64, 0), 0, -1, 0, 0));  // pedal up
    EXPECT_FALSE(q.Push(0, Note(0xB0 | 4, 123, 0), 0, -1, 0, 0)); // all notes off
    EXPECT_FALSE(q.Push(0, Note(0xB0, 64, 127), 0, -1, 0, 0));    // pedal down is not kept
    EXPECT_FALSE(q.Push(0, Note(0xC0 | 6, 7, 0), 0, -1, 0, 0));   // a program change is kept,
    EXPECT_FALSE(q.Push(0, Note(0xC0 | 6, 9, 0), 0, -1, 0, 0));   // the newest of its channel
    EXPECT_TRUE(q.HasEvents());
    EXPECT_EQ(q.Count(), 255);
    EXPECT_TRUE(q.InOverflow());

    MIDIOverflowRecord kept;
    MIDIQueueEvent e;
    ASSERT_TRUE(q.Pop(0, e));
    EXPECT_EQ(e.Message, Note(0x90, 0, 1));
    EXPECT_FALSE(q.Push(0, Note(0x90, 9, 9), 0, -1, 0, 0)) << "refused until the ring has drained";
    EXPECT_FALSE(q.TakeOverflow(kept)) << "kept releases wait behind the queued events";
    int popped = 1;
    while (q.Pop(0, e))
        ++popped;
    EXPECT_EQ(popped, 255);
    ASSERT_TRUE(q.TakeOverflow(kept));
    EXPECT_FALSE(q.InOverflow());
    EXPECT_EQ((kept.NoteOff[3][70 >> 5] >> (70 & 31)) & 1u, 1u);
    EXPECT_EQ((kept.NoteOff[2][71 >> 5] >> (71 & 31)) & 1u, 1u);
    EXPECT_EQ((kept.NoteOff[0][5 >> 5] >> (5 & 31)) & 1u, 0u);
    EXPECT_EQ(kept.SustainUp, 1u << 1);
    EXPECT_EQ(kept.AllNotesOff, 1u << 4);
    EXPECT_EQ(kept.Program[6], 0x100 | 9);
    EXPECT_EQ(kept.Program[0], 0);
    EXPECT_GE(kept.ProgramSequence[6], 255u);
    EXPECT_LT(kept.ProgramSequence[6], q.Pushed());
    EXPECT_TRUE(q.Push(0, 42, 0, -1, 0, 0));
    ASSERT_TRUE(q.Pop(0, e));
    EXPECT_GT(e.Sequence, kept.ProgramSequence[6]);
    EXPECT_FALSE(q.TakeOverflow(kept));
}

// Posted events: the first ever is due in the next block; time 0 afterwards is due in the
// current block; a time far ahead is limited to 16 blocks.
TEST(MIDIQueue, PostedTimesMapOntoBlocks)
{
    CMIDIQueue q;
    MIDIQueueEvent e;
    ASSERT_TRUE(q.PushTimed(50, 1, 0));
    EXPECT_FALSE(q.Pop(50, e));
    ASSERT_TRUE(q.Pop(51, e));
    EXPECT_EQ(e.DueBlock, 51);
    ASSERT_TRUE(q.PushTimed(80, 2, 0));
    ASSERT_TRUE(q.Pop(80, e));
    EXPECT_EQ(e.DueBlock, 80);
    ASSERT_TRUE(q.PushTimed(90, 3, 100000));
    ASSERT_TRUE(q.Pop(106, e));
    EXPECT_EQ(e.DueBlock, 106);
    EXPECT_EQ(e.Time, 100000);
}

// One producer thread and one consumer thread: every accepted event arrives once, in order.
// Two rings with clocks at two rates stamp and map times by their own block length, whatever
// rate the process last set.
TEST(MIDIQueue, TimesFollowTheRingsOwnClock)
{
    struct Case
    {
        double rate;
        int32_t timeOfBlock750; // 750 blocks of 128 frames, in milliseconds
        int32_t blocksFor10ms;  // a posted time 10 ms after the reference
    };
    const Case cases[] = {{44100.0, 2176, 3}, {96000.0, 1000, 7}};
    for (const Case& c : cases) {
        CTLParameter clock;
        clock.Init(c.rate);
        CMIDIQueue q;
        q.SetClock(&clock);
        ASSERT_TRUE(q.Push(750, 0x90, 0, -1, 0, 0));
        MIDIQueueEvent e;
        ASSERT_TRUE(q.Pop(750, e));
        EXPECT_EQ(e.Time, c.timeOfBlock750) << c.rate;

        CMIDIQueue posted;
        posted.SetClock(&clock);
        ASSERT_TRUE(posted.PushTimed(10, 0x90, 5000));
        ASSERT_TRUE(posted.PushTimed(10, 0x80, 5010));
        ASSERT_TRUE(posted.Pop(11, e));
        EXPECT_FALSE(posted.Pop(11 + c.blocksFor10ms - 1, e)) << c.rate;
        ASSERT_TRUE(posted.Pop(11 + c.blocksFor10ms, e)) << c.rate;
    }
}

TEST(MIDIQueue, SingleProducerSingleConsumerLosesNothingAccepted)
{
    CMIDIQueue q;
    constexpr int kEvents = 20000;
    std::vector<int32_t> accepted;
    accepted.reserve(kEvents);
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int i = 1; i <= kEvents; ++i)
            if (q.Push(0, i, 0, -1, 0, 0))
                accepted.push_back(i);
        producerDone.store(true);
    });
    std::vector<int32_t> received;
    received.reserve(kEvents);
    MIDIQueueEvent e;
    MIDIOverflowRecord kept;
    for (;;) {
        const bool finished = producerDone.load();
        while (q.Pop(0, e))
            received.push_back(e.Message);
        q.TakeOverflow(kept);
        if (finished && !q.HasEvents())
            break;
    }
    producer.join();
    while (q.Pop(0, e))
        received.push_back(e.Message);
    EXPECT_EQ(received, accepted);
    EXPECT_FALSE(accepted.empty());
}

// The program-change ring: entries in order; a full ring keeps each part's newest change, in the
// place of the one before it, and gives it after the queued ones; a part with no slot is refused.
TEST(ProgMsgQueue, OrderAndTheNewestKeptWhenFull)
{
    CProgMsgQueue q;
    int32_t part = -1;
    int32_t program = -1;
    EXPECT_FALSE(q.Pop(part, program));
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(q.Push(0, i), CProgMsgQueue::EPush::Queued);
    EXPECT_EQ(q.Push(0, 998), CProgMsgQueue::EPush::Queued);
    EXPECT_EQ(q.Push(0, 999), CProgMsgQueue::EPush::Replaced);
    EXPECT_EQ(q.Push(CProgMsgQueue::kSlotParts, 5), CProgMsgQueue::EPush::Refused);
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(q.Pop(part, program));
        EXPECT_EQ(program, i);
    }
    // Room in the ring again, but the part's newest change still waits in its slot: a change
    // pushed now comes after it.
    EXPECT_EQ(q.Push(0, 1000), CProgMsgQueue::EPush::Replaced);
    ASSERT_TRUE(q.Pop(part, program));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(program, 1000);
    EXPECT_FALSE(q.Pop(part, program));
    EXPECT_TRUE(q.IsEmpty());
}

// PopOfPart takes the part's queued changes and stops at another part's.
TEST(ProgMsgQueue, PopOfPartStopsAtAnotherPart)
{
    CProgMsgQueue q;
    q.Push(0, 1);
    q.Push(0, 2);
    q.Push(1, 3);
    int32_t program = -1;
    ASSERT_TRUE(q.PopOfPart(0, program));
    EXPECT_EQ(program, 1);
    ASSERT_TRUE(q.PopOfPart(0, program));
    EXPECT_EQ(program, 2);
    EXPECT_FALSE(q.PopOfPart(0, program));
    ASSERT_TRUE(q.PopOfPart(1, program));
    EXPECT_EQ(program, 3);
    EXPECT_TRUE(q.IsEmpty());
}
