// The streams that keep events waiting from one program change to the next, and their host.
#include "support/ChangeStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Keyboard.h"
#include "engine/MIDI.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTSynth.h"
#include "support/WindowThreadHost.h"

namespace changestreams {

namespace {

// Events are appended unsorted; MakeStream sorts the whole stream by frame at the end.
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
        // With kBar spacing, the changes fall at 4410, 8820, … and the 32nd (n=31) at 141120. With
        // 1102 spacing, the last falls at 38572.
        const long at = kFirstChange + n * spacing;
        before(n, at);
        Add(s, at, 0xC0, Program(n), 0);
        // The last change gets no `after` events, so nothing this helper adds is still held past
        // it.
        if (n + 1 < count)
            after(n, at);
        // After the loop this holds the frame of the final change; Behind and the probe depend on
        // it.
        s.lastChange = at;
    }
}

void Chord(Stream& s, long at, int n, int status, int velocity)
{
    // A major triad on 48 + n%12, e.g. n=13 gives keys 49, 53 and 56.
    for (const int interval : {0, 4, 7})
        Add(s, at, status, 48 + n % 12 + interval, velocity);
}

// A stream that goes on behind every change until the last: `every` frames apart.
template <typename Event> void Behind(Stream& s, long every, Event event)
{
    // Call this only after Changes, which sets lastChange. Its events stop short of the last
    // change.
    for (long f = kFirstChange; f < s.lastChange; f += every)
        event(f);
}

} // namespace

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.name << "/" << c.call;
}

int Program(int n)
{
    // Even changes ask for kProgramA and odd ones for kProgramB, so with 32 changes the last asks
    // for B.
    return n % 2 == 0 ? kProgramA : kProgramB;
}

Stream MakeStream(EPattern pattern)
{
    Stream s;
    const auto none = [](int, long) {};
    // Each short note goes down at the change and up 220 frames (5 ms) later, on key 60 + n%12.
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
            // Released 2205 frames (50 ms) before the next change's frame.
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
        // Every 256 frames, pressure (f/256)%128 is sent on key 60 + (f/256)%12.
        Behind(s, 256, [&s](long f) { Add(s, f, 0xA0, 60 + (f / 256) % 12, (f / 256) % 128); });
        break;
    case EPattern::OtherChannelNotes:
        Changes(s, kChanges, kBar, none, shortNote);
        Behind(s, 1024, [&s](long f) {
            Add(s, f, 0x91, 40 + (f / 1024) % 12, 80);
            // Each channel-2 note ends 1023 frames after it starts, one frame before the next
            // begins.
            Add(s, f + 1023, 0x81, 40 + (f / 1024) % 12, 0);
        });
        break;
    case EPattern::HalfPedal:
        Changes(s, kChanges, kBar, none, shortNote);
        // Values run from 70 to 127 ((f/256)%58 is 0..57), so the pedal stays above 63 until the
        // release at the last change.
        Behind(s, 256, [&s](long f) { Add(s, f, 0xB0, 64, 70 + (f / 256) % 58); });
        // Let go at the last change.
        Add(s, s.lastChange, 0xB0, 64, 0);
        break;
    case EPattern::TwoChangesAFewMsApart:
        // Program B at kFirstChange, a note 88 frames (2 ms) later, then program A at +176 frames
        // (4 ms). A is the program the stream ends on.
        Add(s, kFirstChange, 0xC0, kProgramB, 0);
        Add(s, kFirstChange + 88, 0x90, 60, 90);
        Add(s, kFirstChange + 176, 0xC0, kProgramA, 0);
        Add(s, kFirstChange + 176 + 220, 0x80, 60, 0);
        s.lastChange = kFirstChange + 176;
        break;
    }
    s.probe = s.lastChange + kProbeAfter;
    Add(s, s.probe, 0x90, kProbeKey, 100);
    // Sorting is needed because Behind's events, the extra releases and the probe were appended
    // after later frames.
    SortByFrame(s.events);
    return s;
}

Stream LastChangeAlone(const Stream& full, bool withChange)
{
    Stream s;
    s.lastChange = full.lastChange;
    s.probe = full.probe;
    // Only program changes on the last change's frame are kept, so the bank selects that share
    // that frame are dropped. With withChange false, only the probe remains.
    for (const TimedMidi& e : full.events)
        if (e.frame == full.lastChange && e.midi.status == 0xC0 && withChange)
            s.events.push_back(e);
    Add(s, s.probe, 0x90, kProbeKey, 100);
    return s;
}

int LastProgram(const Stream& s)
{
    // The data byte of the last 0xC0 in event order wins. A stream without a change gives 0.
    int program = 0;
    for (const TimedMidi& e : s.events)
        if (e.midi.status == 0xC0)
            program = e.midi.data1;
    return program;
}

StreamHost::StreamHost(int call, EServe serve, int holdCalls, int muteAfter)
    : mCall(call), mServe(serve), mHoldCalls(holdCalls), mMuteAfter(muteAfter)
{
    EXPECT_TRUE(mRig.Open(static_cast<float>(kRate), call,
                          serve == EServe::Offline ? &OfflineThreadHost : &RealTimeThreadHost));
    // With the worker stopped, only the host's idle call (AfterCalls, MutedInCall) applies a
    // change, or nothing does (Nobody).
    if (serve == EServe::AfterCalls || serve == EServe::MutedInCall || serve == EServe::Nobody)
        mRig.Synth().GetProgramWorker()->Stop();
    // Tap runs on every engine block with this host as its context.
    mRig.Engine().SetTestSource(&StreamHost::Tap, this);
    mStart = std::chrono::steady_clock::now();
}

StreamHost::~StreamHost()
{
    // Unhooked here, in the destructor body, so the engine stops calling back before the host's
    // members, mRig among them, are destroyed.
    mRig.Engine().SetTestSource(nullptr, nullptr);
}

void StreamHost::Tap(void* context, float* /*mix*/, int /*frames*/)
{
    static_cast<StreamHost*>(context)->OnBlock();
}

void StreamHost::OnBlock()
{
    mNotes.Look(mRig.Engine());
    if (mServe != EServe::MutedInCall || !mRig.Synth().ProgramChangePending())
        return;
    // The worker takes the change a few blocks into the call and mutes the rest of it at once.
    if (mBlocksPending++ == mMuteAfter)
        mRig.Synth().Mute();
}

void StreamHost::PlayCall(const std::vector<TimedMidi>& events)
{
    SendFrames(mRig, events, mNext, mFrame, mCall);
    mRig.RenderBlock(mCall);
    mFrame += mCall;
    // Counts consecutive calls that end with a change waiting. With holdCalls 2, the call that
    // brought the change counts 1 and the next counts 2, which triggers the idle calls.
    mPendingCalls = mRig.Synth().ProgramChangePending() ? mPendingCalls + 1 : 0;
    const bool applies = mServe == EServe::AfterCalls || mServe == EServe::MutedInCall;
    if (applies && mPendingCalls >= mHoldCalls) {
        // One idle call applies every change that waits (only the last of them counts).
        while (mRig.Synth().ProgramChangePending())
            mRig.Dispatch(effIdle);
        mPendingCalls = 0;
        mBlocksPending = 0;
        ++mApplied;
    }
    if (mServe == EServe::Worker || mServe == EServe::Nobody)
        std::this_thread::sleep_until(mStart +
                                      std::chrono::microseconds(mFrame * 1000000LL / kRate));
}

long ProbeDown(const Stream& s, int call, EServe serve, int holdCalls, int firstProgram,
               long* longestHold)
{
    StreamHost host(call, serve, holdCalls);
    host.Rig().SetProgram(firstProgram);
    const CKeyboard& keys = host.Rig().Synth().GetMIDI()->GetKeyboard();
    // Rendering stops 22050 frames (half a second) past the probe.
    const long end = s.probe + kRate / 2;
    while (host.Frame() < end) {
        host.PlayCall(s.events);
        // The key is checked only after each call, so the answer is at the resolution of the call
        // size.
        if (keys.IsKeyDown(0, kProbeKey))
            return host.Frame();
        if (longestHold != nullptr)
            *longestHold = std::max(*longestHold, static_cast<long>(host.PendingCalls()) * call);
    }
    return -1;
}

} // namespace changestreams
