// Streams that keep events waiting from one MIDI program change to the next (a chord or a note held
// to the bar line, a legato line, bank select and change pairs, polyphonic aftertouch, another
// channel's notes, continuous pedal values) through 32 changes: a note after the last change plays
// as late as after that change alone, within one hold, and the release of a note a hold moved
// never carries that move into the next bar. Of two changes a few milliseconds apart with a note
// between them the second moves what follows it by one hold, not by both. The holds are made
// exact (the host applies each change through its idle call a fixed number of render calls after
// the change reached the plug-in) or left to the plug-in's worker with the host paced in real
// time (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Keyboard.h"
#include "engine/MIDI.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTSynth.h"
#include "TimedMidi.h"
#include "WindowThreadHost.h"
#include "support/TestSynth.h"

namespace {
// The suite's names live apart: the files of this program are compiled together in batches.
namespace moves {

constexpr int kRate = 44100;
constexpr int kChanges = 32;
constexpr long kBar = 4410; // a change every 100 ms
constexpr long kFirstChange = 4410;
constexpr long kProbeAfter = 441; // the probe note, 10 ms after the last change
constexpr int kProbeKey = 96;
constexpr int kProgramA = 44;
constexpr int kProgramB = 100;

enum class EPattern
{
    ChordToTheNextChange,        // released on the next change's tick, before the change
    ChordReleasedAfterTheChange, // released on the next change's tick, after the change
    ChordEndingBeforeTheChange,  // released 50 ms before the next change
    NoteToTheNextChange,         // one note, held 100 ms to the next change
    LegatoLine,                  // a note every 50 ms held to the next one
    BankSelectPairs,             // bank select and change every 25 ms, nothing else
    PolyAftertouch,              // a short note on each change, aftertouch every 256 frames
    OtherChannelNotes,           // a short note on each change, channel 2 notes every 1024 frames
    HalfPedal,                   // a short note on each change, pedal values every 256 frames
    TwoChangesAFewMsApart        // a change, a note 2 ms later, a change 4 ms after the first
};

struct MoveCase
{
    const char* name;
    EPattern pattern;
    int call; // frames per render call
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name << "/" << c.call;
}

struct Stream
{
    std::vector<TimedMidi> events;
    long lastChange = 0;
    long probe = 0;
};

int Program(int n)
{
    return n % 2 == 0 ? kProgramA : kProgramB;
}

void Add(Stream& s, long frame, int status, int data1, int data2)
{
    s.events.push_back({frame, {status, data1, data2}});
}

// Changes every `spacing` frames, each preceded at its frame by what `before` adds and followed by
// what `after` adds; nothing but the change itself at the last one.
template <typename Before, typename After>
void Changes(Stream& s, int count, long spacing, Before before, After after)
{
    for (int n = 0; n < count; ++n) {
        const long at = kFirstChange + n * spacing;
        before(n, at);
        Add(s, at, 0xC0, Program(n), 0);
        if (n + 1 < count)
            after(n, at);
        s.lastChange = at;
    }
}

void Chord(Stream& s, long at, int n, int status, int velocity)
{
    for (const int interval : {0, 4, 7})
        Add(s, at, status, 48 + n % 12 + interval, velocity);
}

// A stream that goes on behind every change until the last: `every` frames apart.
template <typename Event> void Behind(Stream& s, long every, Event event)
{
    for (long f = kFirstChange; f < s.lastChange; f += every)
        event(f);
}

Stream MakeStream(EPattern pattern)
{
    Stream s;
    const auto none = [](int, long) {};
    const auto shortNote = [&s](int n, long at) {
        Add(s, at, 0x90, 60 + n % 12, 90);
        Add(s, at + 220, 0x80, 60 + n % 12, 0);
    };
    switch (pattern) {
    case EPattern::ChordToTheNextChange:
        Changes(
            s, kChanges, kBar,
            [&s](int n, long at) {
                if (n > 0)
                    Chord(s, at, n - 1, 0x80, 0);
            },
            [&s](int n, long at) { Chord(s, at, n, 0x90, 90); });
        break;
    case EPattern::ChordReleasedAfterTheChange:
        Changes(s, kChanges, kBar, none, [&s](int n, long at) {
            if (n > 0)
                Chord(s, at, n - 1, 0x80, 0);
            Chord(s, at, n, 0x90, 90);
        });
        // The last change's releases come after it too.
        Chord(s, s.lastChange, kChanges - 2, 0x80, 0);
        break;
    case EPattern::ChordEndingBeforeTheChange:
        Changes(s, kChanges, kBar, none, [&s](int n, long at) {
            Chord(s, at, n, 0x90, 90);
            Chord(s, at + kBar - 2205, n, 0x80, 0);
        });
        break;
    case EPattern::NoteToTheNextChange:
        Changes(
            s, kChanges, kBar,
            [&s](int n, long at) {
                if (n > 0)
                    Add(s, at, 0x80, 60 + (n - 1) % 12, 0);
            },
            [&s](int n, long at) { Add(s, at, 0x90, 60 + n % 12, 90); });
        break;
    case EPattern::LegatoLine:
        Changes(
            s, kChanges, kBar,
            [&s](int n, long at) {
                if (n > 0)
                    Add(s, at, 0x80, 72 - (2 * n - 1) % 12, 0);
            },
            [&s](int n, long at) {
                Add(s, at, 0x90, 72 - (2 * n) % 12, 90);
                Add(s, at + kBar / 2, 0x80, 72 - (2 * n) % 12, 0);
                Add(s, at + kBar / 2, 0x90, 72 - (2 * n + 1) % 12, 90);
            });
        break;
    case EPattern::BankSelectPairs:
        Changes(
            s, kChanges, 1102, [&s](int n, long at) { Add(s, at, 0xB0, 0, n % 2); }, none);
        break;
    case EPattern::PolyAftertouch:
        Changes(s, kChanges, kBar, none, shortNote);
        Behind(s, 256, [&s](long f) { Add(s, f, 0xA0, 60 + (f / 256) % 12, (f / 256) % 128); });
        break;
    case EPattern::OtherChannelNotes:
        Changes(s, kChanges, kBar, none, shortNote);
        Behind(s, 1024, [&s](long f) {
            Add(s, f, 0x91, 40 + (f / 1024) % 12, 80);
            Add(s, f + 1023, 0x81, 40 + (f / 1024) % 12, 0);
        });
        break;
    case EPattern::HalfPedal:
        Changes(s, kChanges, kBar, none, shortNote);
        Behind(s, 256, [&s](long f) { Add(s, f, 0xB0, 64, 70 + (f / 256) % 58); });
        // Let go at the last change.
        Add(s, s.lastChange, 0xB0, 64, 0);
        break;
    case EPattern::TwoChangesAFewMsApart:
        Add(s, kFirstChange, 0xC0, kProgramB, 0);
        Add(s, kFirstChange + 88, 0x90, 60, 90);
        Add(s, kFirstChange + 176, 0xC0, kProgramA, 0);
        Add(s, kFirstChange + 176 + 220, 0x80, 60, 0);
        s.lastChange = kFirstChange + 176;
        break;
    }
    s.probe = s.lastChange + kProbeAfter;
    Add(s, s.probe, 0x90, kProbeKey, 100);
    SortByFrame(s.events);
    return s;
}

// Only the last change and the probe, at their frames; or only the probe, the last change's
// program chosen by the host beforehand.
Stream LastChangeAlone(const Stream& full, bool withChange)
{
    Stream s;
    s.lastChange = full.lastChange;
    s.probe = full.probe;
    for (const TimedMidi& e : full.events)
        if (e.frame == full.lastChange && e.midi.status == 0xC0 && withChange)
            s.events.push_back(e);
    Add(s, s.probe, 0x90, kProbeKey, 100);
    return s;
}

int LastProgram(const Stream& s)
{
    int program = 0;
    for (const TimedMidi& e : s.events)
        if (e.midi.status == 0xC0)
            program = e.midi.data1;
    return program;
}

enum class EServe
{
    // The host applies each change through its idle call `calls` render calls after the call
    // that reached it: every hold lasts exactly so long. The host says it renders in real time.
    AfterCalls,
    // The plug-in's worker applies them; the host is paced in real time and says so.
    Worker
};

// Renders the stream in calls of `call` frames to a little past the probe; the frame at the end of
// the call in which the probe's key went down (-1 when it never did). With `longestHold`, the
// longest a change was pending, counted in whole calls from the one that brought it.
long ProbeDown(const Stream& s, int call, EServe serve, int holdCalls, int firstProgram,
               long* longestHold = nullptr)
{
    TestSynth rig;
    EXPECT_TRUE(rig.Open(static_cast<float>(kRate), call, &RealTimeThreadHost));
    if (serve == EServe::AfterCalls)
        rig.Synth().GetProgramWorker()->Stop();
    rig.SetProgram(firstProgram);
    const CKeyboard& keys = rig.Synth().GetMIDI()->GetKeyboard();
    const long end = s.probe + kRate / 2;
    size_t next = 0;
    int pendingCalls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < end; f += call) {
        SendFrames(rig, s.events, next, f, call);
        rig.RenderBlock(call);
        if (keys.IsKeyDown(0, kProbeKey))
            return f + call;
        pendingCalls = rig.Synth().ProgramChangePending() ? pendingCalls + 1 : 0;
        if (longestHold != nullptr)
            *longestHold = std::max(*longestHold, static_cast<long>(pendingCalls) * call);
        if (serve == EServe::AfterCalls) {
            if (pendingCalls == holdCalls) {
                rig.Dispatch(effIdle);
                pendingCalls = 0;
            }
        } else {
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds((f + call) * 1000000 / kRate));
        }
    }
    return -1;
}

const MoveCase kMoveCases[] = {
    {"ChordToTheNextChange", EPattern::ChordToTheNextChange, 256},
    {"ChordToTheNextChange", EPattern::ChordToTheNextChange, 2048},
    {"ChordReleasedAfterTheChange", EPattern::ChordReleasedAfterTheChange, 256},
    {"ChordReleasedAfterTheChange", EPattern::ChordReleasedAfterTheChange, 2048},
    {"ChordEndingBeforeTheChange", EPattern::ChordEndingBeforeTheChange, 256},
    {"ChordEndingBeforeTheChange", EPattern::ChordEndingBeforeTheChange, 2048},
    {"NoteToTheNextChange", EPattern::NoteToTheNextChange, 256},
    {"NoteToTheNextChange", EPattern::NoteToTheNextChange, 2048},
    {"LegatoLine", EPattern::LegatoLine, 256},
    {"LegatoLine", EPattern::LegatoLine, 2048},
    {"BankSelectPairs", EPattern::BankSelectPairs, 256},
    {"BankSelectPairs", EPattern::BankSelectPairs, 2048},
    {"PolyAftertouch", EPattern::PolyAftertouch, 256},
    {"PolyAftertouch", EPattern::PolyAftertouch, 2048},
    {"OtherChannelNotes", EPattern::OtherChannelNotes, 256},
    {"OtherChannelNotes", EPattern::OtherChannelNotes, 2048},
    {"HalfPedal", EPattern::HalfPedal, 256},
    {"HalfPedal", EPattern::HalfPedal, 2048},
    {"TwoChangesAFewMsApart", EPattern::TwoChangesAFewMsApart, 256},
};

} // namespace moves

class MovesBehindChanges : public ::testing::TestWithParam<moves::MoveCase>
{ };
class MovesBehindChangesInRealTime : public MovesBehindChanges
{ };

} // namespace

TEST_P(MovesBehindChanges, ANoteAfterTheLastChangeIsAsLateAsAfterThatChangeAlone)
{
    // Each change is held for two 256-frame calls, or one of 2048 frames: about as long as the
    // worker takes in real time.
    using namespace moves;
    const MoveCase& c = GetParam();
    const int holdCalls = c.call < 1024 ? 2 : 1;
    const long oneHold = static_cast<long>(holdCalls) * c.call;
    const Stream stream = MakeStream(c.pattern);
    const long own = ProbeDown(LastChangeAlone(stream, false), c.call, EServe::AfterCalls,
                               holdCalls, LastProgram(stream));
    const long alone =
        ProbeDown(LastChangeAlone(stream, true), c.call, EServe::AfterCalls, holdCalls, Program(1));
    const long after = ProbeDown(stream, c.call, EServe::AfterCalls, holdCalls, 0);
    ASSERT_GE(own, 0) << "the probe never plays";
    ASSERT_GE(alone, 0) << "the probe never plays after the last change alone";
    ASSERT_GE(after, 0) << "the probe never plays after the stream";
    ASSERT_LE(alone - own, oneHold) << "a change alone moves the probe by more than its hold";
    if (c.pattern == EPattern::TwoChangesAFewMsApart) {
        EXPECT_LE(after - own, oneHold)
            << "the probe plays " << (after - own) << " frames late; one hold is " << oneHold;
    } else {
        EXPECT_LE(after - alone, oneHold)
            << "the probe plays " << (after - own) << " frames late after " << kChanges
            << " changes, " << (alone - own) << " after the last change alone; one hold is "
            << oneHold;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, MovesBehindChanges, ::testing::ValuesIn(moves::kMoveCases),
                         [](const ::testing::TestParamInfo<moves::MoveCase>& info) {
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.call);
                         });

TEST_P(MovesBehindChangesInRealTime, ANoteAfterTheLastChangeIsLateByOneHoldAtMost)
{
    // The plug-in's worker applies the changes while the host renders paced as an audio interface
    // paces it: the probe is no later than the longest hold seen (counted in calls from the one
    // that brought a change until none is pending) and one call.
    using namespace moves;
    const MoveCase& c = GetParam();
    const Stream stream = MakeStream(c.pattern);
    const long own = ProbeDown(LastChangeAlone(stream, false), c.call, EServe::AfterCalls, 1,
                               LastProgram(stream));
    long longestHold = 0;
    const long after = ProbeDown(stream, c.call, EServe::Worker, 0, 0, &longestHold);
    ASSERT_GE(own, 0) << "the probe never plays";
    ASSERT_GE(after, 0) << "the probe never plays after the stream";
    EXPECT_LE(after - own, longestHold + c.call)
        << "the probe plays " << (after - own) << " frames late after " << kChanges
        << " changes; the longest hold lasted " << longestHold << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MovesBehindChangesInRealTime,
    ::testing::Values(
        moves::MoveCase{"ChordToTheNextChange", moves::EPattern::ChordToTheNextChange, 256},
        moves::MoveCase{"ChordToTheNextChange", moves::EPattern::ChordToTheNextChange, 2048},
        moves::MoveCase{"PolyAftertouch", moves::EPattern::PolyAftertouch, 256},
        moves::MoveCase{"LegatoLine", moves::EPattern::LegatoLine, 2048}),
    [](const ::testing::TestParamInfo<moves::MoveCase>& info) {
        return std::string(info.param.name) + "_" + std::to_string(info.param.call);
    });
