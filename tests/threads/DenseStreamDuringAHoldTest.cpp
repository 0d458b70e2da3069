// A MIDI program change that waits a long while (the host keeps its program bracket open) with a
// dense stream behind it, rendered in real time: pitch bend every 64 frames and a note every
// 20 ms, far more events than the MIDI ring holds. Every note reaches the keyboard with its own
// velocity once the change is applied, and every key is let go; so does every note of a stream
// that goes on after the change is applied, and a chord behind thousands of values of three
// controllers interleaved. The arpeggiator waits behind a held change as the notes do (this
// program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Keyboard.h"
#include "engine/MIDI.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {
constexpr int kDenseBlock = 512;
constexpr int kFirstKey = 40;
constexpr int kNotes = 40;
constexpr int kNoteFrames = 882; // 20 ms
constexpr int kBendFrames = 64;

// Renders blocks, a millisecond apart, until no MIDI program change waits to be applied (twenty
// seconds at most).
void RenderUntilApplied(TestSynth& rig)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rig.Synth().ProgramChangePending() && std::chrono::steady_clock::now() < deadline) {
        rig.RenderBlock(kDenseBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// How many of `count` notes from firstKey, sent with velocities from firstVelocity up, never
// reached the keyboard with their own velocity.
int LostNotes(const CKeyboard& keys, int firstKey, int firstVelocity, int count)
{
    int lost = 0;
    for (int n = 0; n < count; ++n)
        if (keys.GetVelocity(0, firstKey + n) != firstVelocity + n)
            ++lost;
    return lost;
}

} // namespace

TEST(HeldEvents, ADenseStreamBehindALongHoldLosesNoNote)
{
    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, kDenseBlock, &RealTimeThreadHost));
    rig.RenderBlock(kDenseBlock);
    CVSTSynth& synth = rig.Synth();
    const CKeyboard& keys = synth.GetMIDI()->GetKeyboard();

    // Inside the bracket no MIDI program change is applied: the change below holds the stream
    // until the bracket ends (the host chose no program in it).
    rig.Dispatch(effBeginSetProgram);
    rig.SendMidi({{0xC0, 20, 0}});
    rig.RenderBlock(kDenseBlock);
    ASSERT_TRUE(synth.ProgramChangePending());
    long frame = 0;
    const long end = static_cast<long>(kNotes) * kNoteFrames;
    const auto start = std::chrono::steady_clock::now();
    std::vector<TestSynth::Midi> events;
    while (frame < end) {
        events.clear();
        for (long f = frame; f < frame + kDenseBlock; ++f) {
            const int delta = static_cast<int>(f - frame);
            if (f % kBendFrames == 0)
                events.push_back({0xE0, static_cast<int>(f / kBendFrames) & 0x7F, 64, delta});
            if (f % kNoteFrames == 0 && f < end) {
                const int n = static_cast<int>(f / kNoteFrames);
                events.push_back({0x90, kFirstKey + n, 1 + n, delta});
                events.push_back({0x80, kFirstKey + n, 0,
                                  delta + kNoteFrames / 2 < kDenseBlock ? delta + kNoteFrames / 2
                                                                        : kDenseBlock - 1});
            }
        }
        rig.SendMidi(events);
        rig.RenderBlock(kDenseBlock);
        frame += kDenseBlock;
        // Paced as an audio interface paces the host.
        std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 44100));
    }
    rig.Dispatch(effEndSetProgram);
    // The worker applies the change; the held stream then plays out.
    RenderUntilApplied(rig);
    for (int b = 0; b < 400; ++b)
        rig.RenderBlock(kDenseBlock);
    EXPECT_EQ(rig.Dispatch(effGetProgram), 20);

    EXPECT_EQ(LostNotes(keys, kFirstKey, 1, kNotes), 0)
        << "of " << kNotes << " notes never reached the keyboard";
    EXPECT_EQ(keys.CountHeld(0), 0) << "keys left held";
}

TEST(HeldEvents, ADenseStreamGoingOnAfterALongHoldLosesNoNote)
{
    // The stream goes on after the change is applied, while the events it held play moved by
    // the hold: the notes that come meanwhile wait with them, and none is lost.
    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, kDenseBlock, &RealTimeThreadHost));
    rig.RenderBlock(kDenseBlock);
    CVSTSynth& synth = rig.Synth();
    const CKeyboard& keys = synth.GetMIDI()->GetKeyboard();

    rig.Dispatch(effBeginSetProgram);
    rig.SendMidi({{0xC0, 20, 0}, {0x90, kFirstKey, 1}});
    long frame = 0;
    const long end = 2L * kNotes * kNoteFrames;
    const auto start = std::chrono::steady_clock::now();
    bool bracketOpen = true;
    std::vector<TestSynth::Midi> events;
    while (frame < end) {
        // Half way through, the host ends its bracket and the worker applies the change.
        if (bracketOpen && frame >= end / 2) {
            rig.Dispatch(effEndSetProgram);
            bracketOpen = false;
        }
        events.clear();
        for (long f = frame; f < frame + kDenseBlock; ++f) {
            const int delta = static_cast<int>(f - frame);
            if (f % kBendFrames == 0)
                events.push_back({0xE0, static_cast<int>(f / kBendFrames) & 0x7F, 64, delta});
            const long n = f / kNoteFrames - kNotes;
            if (n >= 0 && n < kNotes && f % kNoteFrames == 0) {
                const int key = kFirstKey + 1 + static_cast<int>(n);
                events.push_back({0x90, key, 2 + static_cast<int>(n), delta});
                events.push_back({0x80, key, 0, kDenseBlock - 1});
            }
        }
        rig.SendMidi(events);
        rig.RenderBlock(kDenseBlock);
        frame += kDenseBlock;
        std::this_thread::sleep_until(start + std::chrono::microseconds(frame * 1000000 / 44100));
    }
    for (int b = 0; b < 400; ++b)
        rig.RenderBlock(kDenseBlock);
    EXPECT_EQ(rig.Dispatch(effGetProgram), 20);

    EXPECT_EQ(LostNotes(keys, kFirstKey + 1, 2, kNotes), 0)
        << "of " << kNotes << " notes after the hold never reached the keyboard";
    EXPECT_EQ(keys.CountHeld(0), 1) << "only the key sent with the change stays held";
}

TEST(HeldEvents, ThreeControllersInterleavedBehindAHoldLeaveRoomForTheChordAfterThem)
{
    // Pitch bend, modulation and expression interleaved, far more values than the held events
    // hold, then a chord, all behind one change: each controller keeps its latest value, and the
    // chord plays once the change is applied.
    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, kDenseBlock, &RealTimeThreadHost));
    rig.RenderBlock(kDenseBlock);
    CVSTSynth& synth = rig.Synth();
    const CKeyboard& keys = synth.GetMIDI()->GetKeyboard();

    rig.Dispatch(effBeginSetProgram);
    rig.SendMidi({{0xC0, 20, 0}});
    rig.RenderBlock(kDenseBlock);
    int sent = 0;
    std::vector<TestSynth::Midi> events;
    // Not paced: the hold's second of wall-clock time spans many seconds of audio.
    while (sent < CMIDI::kHeldCapacity + 4000 && synth.ProgramChangePending()) {
        events.clear();
        for (int delta = 0; delta < kDenseBlock; delta += 8) {
            const int value = (sent / 3) & 0x7F;
            events.push_back({0xE0, value, 64, delta});
            events.push_back({0xB0, 1, value, delta});
            events.push_back({0xB0, 11, value, delta});
            sent += 3;
        }
        rig.SendMidi(events);
        rig.RenderBlock(kDenseBlock);
    }
    ASSERT_TRUE(synth.ProgramChangePending()) << "the hold ended before the stream was sent";
    rig.SendMidi({{0x90, 60, 91}, {0x90, 64, 92}, {0x90, 67, 93}});
    rig.RenderBlock(kDenseBlock);
    rig.Dispatch(effEndSetProgram);
    RenderUntilApplied(rig);
    for (int b = 0; b < 100; ++b)
        rig.RenderBlock(kDenseBlock);
    EXPECT_EQ(rig.Dispatch(effGetProgram), 20);
    EXPECT_TRUE(keys.IsKeyDown(0, 60) && keys.IsKeyDown(0, 64) && keys.IsKeyDown(0, 67))
        << "the chord after " << sent << " controller values was lost";
}

TEST(HeldEvents, TheArpeggiatorWaitsBehindAHeldChangeAsTheNotesDo)
{
    // The arpeggiator's steps would start notes that the change's reset cuts: while a change
    // holds the stream it plays none, and afterwards it goes on.
    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, kDenseBlock, &RealTimeThreadHost));
    CVSTSynth& synth = rig.Synth();
    const CPIBase& parameters = synth.GetParameterInterface();
    auto setStored = [&](int index, int stored) {
        rig.SetParameter(index, static_cast<float>(stored) / parameters.GetPartInfo(index)->scale);
    };
    setStored(kParamArpeggio, 1);
    setStored(kParamArpRange, 1);
    setStored(kParamArpClock, 4); // 1/16: eight steps a second at the arpeggiator's 120 BPM
    setStored(kParamArpMode, 0);
    rig.SendNotes(0x90, {60, 64, 67}, 100);
    const CEngineData& d = synth.GetEngine().Data;
    bool wasHeld[kEngineVoices] = {};
    auto renderCountingStarts = [&](int blocks) {
        int starts = 0;
        for (int b = 0; b < blocks; ++b) {
            rig.RenderBlock(kDenseBlock);
            for (int v = 0; v < kEngineVoices; ++v) {
                const bool held = d.Voices[v].KeyHeld == 1;
                starts += held && !wasHeld[v] ? 1 : 0;
                wasHeld[v] = held;
            }
        }
        return starts;
    };
    ASSERT_GT(renderCountingStarts(86), 0) << "the arpeggiator does not play";

    const int program = static_cast<int>(rig.Dispatch(effGetProgram));
    rig.Dispatch(effBeginSetProgram);
    rig.SendMidi({{0xC0, program, 0}});
    EXPECT_EQ(renderCountingStarts(43), 0) << "steps played behind the held change";
    rig.Dispatch(effEndSetProgram);
    RenderUntilApplied(rig);
    EXPECT_GT(renderCountingStarts(86), 0) << "the arpeggiator did not go on after the change";
}

TEST(HeldEvents, WithTheStoreAndTheRingFullNoNoteHangs)
{
    // Sixty keys behind a change held for 300 engine blocks, then polyphonic aftertouch every
    // 4 frames: the held events fill, then the ring, and the chord's releases come while both are
    // full. The stream goes on while the held events play out, moved by the hold, until it stops.
    // Events are lost once both are full, but every release is kept: no key and no voice stays
    // held.
    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, kDenseBlock, &RealTimeThreadHost));
    CVSTSynth& synth = rig.Synth();
    synth.GetProgramWorker()->Stop();
    const CKeyboard& keys = synth.GetMIDI()->GetKeyboard();
    std::vector<TestSynth::Midi> events;
    events.push_back({0xC0, 20, 0});
    for (int key = 40; key < 100; ++key)
        events.push_back({0x90, key, 100});
    rig.SendMidi(events);
    // Not paced: the change waits until the host's idle call applies it.
    for (int call = 0; call < 300; ++call) {
        events.clear();
        for (int delta = 0; delta < kDenseBlock; delta += 4)
            events.push_back({0xA0, 60, (call + delta) & 0x7F, delta});
        if (call == 70) {
            ASSERT_GE(synth.GetMIDI()->GetQueue().Count(), CMIDIQueue::kCapacity - 1)
                << "the ring is not full when the chord is let go";
            for (int key = 40; key < 100; ++key)
                events.push_back({0x80, key, 0, kDenseBlock - 1});
        }
        rig.SendMidi(events);
        rig.RenderBlock(kDenseBlock);
        if (call == 75) {
            ASSERT_TRUE(synth.ProgramChangePending());
            rig.Dispatch(effIdle);
        }
    }
    for (int b = 0; b < 400; ++b)
        rig.RenderBlock(kDenseBlock);
    EXPECT_FALSE(synth.ProgramChangePending());
    EXPECT_EQ(keys.CountHeld(0), 0) << "keys left held";
    const CEngineData& d = synth.GetEngine().Data;
    int held = 0;
    for (int v = 0; v < kEngineVoices; ++v)
        held += d.VoiceState[v] != kVoiceFree && d.Voices[v].KeyHeld == 1 ? 1 : 0;
    EXPECT_EQ(held, 0) << "voices left holding a key";
}
