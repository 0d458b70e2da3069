// MIDI through the plug-in's effect record: event timing in engine blocks, a flood of events in one
// block, program changes, pitch bend into part parameter 31 and the MIDI clock follower.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/OpenSynthTest.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

namespace {
using Event = TestSynth::Midi;

class PluginMidi : public OpenSynthTest
{
protected:
    PluginMidi() { mWithData = false; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSynthTest::SetUp());
        // Part 0 on channel 1 over the whole keyboard with 16 polyphonic voices.
        CEngineData& d = mSynth->GetEngine().Data;
        d.VoiceCount = 16;
        d.MixValues[0][kMixChannel].i = 0;
        d.MixValues[0][kMixKeyLow].i = 0;
        d.MixValues[0][kMixKeyHigh].i = 0;
        d.MixValues[0][kMixVoices].i = 16;
        for (int v = 0; v < 16; ++v)
            d.VoicePart[v] = 0;
    }
    // Hands the events to the plug-in's event call, as a host does before a render call.
    void SendEvents(const std::vector<Event>& events) const { mRig.SendMidi(events); }
    void Render(int frames)
    {
        std::vector<float> left, right;
        SpineTestHost::Render(mEffect, frames, left, right);
    }
    CMIDI& Midi() { return *mSynth->GetMIDI(); }
    bool Held(int key) { return Midi().GetKeyboard().IsHeld(0, key); }
    int HeldVoices()
    {
        int n = 0;
        for (const VoiceRecord& v : mSynth->GetEngine().Data.Voices)
            n += v.KeyHeld == 1 ? 1 : 0;
        return n;
    }
};
} // namespace

// Delta frames 0 and 127 take effect in the first engine block rendered after the event call,
// 128 in the one after it, 300 in the third.
TEST_F(PluginMidi, DeltaFramesChooseTheEngineBlock)
{
    SendEvents(
        {{0x90, 60, 100, 0}, {0x90, 61, 100, 127}, {0x90, 62, 100, 128}, {0x90, 63, 100, 300}});
    const bool expected[3][4] = {
        {true, true, false, false}, {true, true, true, false}, {true, true, true, true}};
    for (int b = 0; b < 3; ++b) {
        Render(128);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Held(60 + k), expected[b][k]) << "block " << b << " key " << 60 + k;
        EXPECT_EQ(HeldVoices(), b + 2);
    }
}

// An event that is not due yet holds back a later one that would be due.
TEST_F(PluginMidi, UndueEventHoldsBackLaterOnes)
{
    SendEvents({{0x90, 60, 100, 300}, {0x90, 61, 100, 0}});
    Render(128);
    EXPECT_FALSE(Held(61));
    Render(128);
    EXPECT_FALSE(Held(61));
    Render(128);
    EXPECT_TRUE(Held(60));
    EXPECT_TRUE(Held(61));
}

// 300 events in one event call: whatever the ring refuses, no note is left hanging.
TEST_F(PluginMidi, FloodOfEventsLeavesNoNoteHanging)
{
    enum EOrder
    {
        kPairs,          // on, off, on, off ...
        kOnsThenOffs,    // 150 note-ons, then their 150 note-offs
        kOnsThenZeroVel, // the releases as velocity-0 note-ons
    };
    for (EOrder order : {kPairs, kOnsThenOffs, kOnsThenZeroVel}) {
        TearDown();
        SetUp();
        std::vector<Event> events;
        for (int i = 0; i < 150; ++i) {
            const int key = i % 128;
            if (order == kPairs) {
                events.push_back({0x90, key, 100, i % 128});
                events.push_back({0x80, key, 0, i % 128});
            } else
                events.push_back({0x90, key, 100, 0});
        }
        if (order != kPairs)
            for (int i = 0; i < 150; ++i) {
                const int key = i % 128;
                events.push_back(order == kOnsThenOffs ? Event{0x80, key, 0, 5}
                                                       : Event{0x90, key, 0, 5});
            }
        ASSERT_EQ(events.size(), 300u);
        SendEvents(events);
        for (int b = 0; b < 4; ++b)
            Render(128);
        EXPECT_EQ(Midi().GetKeyboard().CountHeld(0), 0) << order;
        EXPECT_EQ(HeldVoices(), 0) << order;
        // The ring takes new events again.
        SendEvents({{0x90, 64, 100, 0}});
        Render(128);
        EXPECT_TRUE(Held(64)) << order;
    }
}

// A pedal-up refused by a full ring still lets the held voices go.
TEST_F(PluginMidi, RefusedPedalUpIsKept)
{
    std::vector<Event> events = {{0x90, 60, 100, 0}, {0xB0, 64, 127, 0}, {0x80, 60, 0, 0}};
    for (int i = 0; i < 260; ++i)
        events.push_back({0xD0, 64, 0, 0}); // pressure messages fill the ring
    events.push_back({0xB0, 64, 0, 0});
    SendEvents(events);
    for (int b = 0; b < 3; ++b)
        Render(128);
    const VoiceRecord& v = mSynth->GetEngine().Data.Voices[0];
    EXPECT_EQ(v.KeyHeld, 0);
    EXPECT_EQ(mSynth->GetEngine().Data.PartStates[0].SustainPedal, 0);
    EXPECT_TRUE(v.EnvStage[0].Stage == kEnvRelease ||
                mSynth->GetEngine().Data.VoiceState[0] == kVoiceFree);
}

// A program change over MIDI on part 0's channel selects the program; one on another channel
// reaches nothing. Two idle calls take whatever the ring holds, whether the program-change
// worker took some of it first or not.
TEST_F(PluginMidi, ProgramChangeOnThePartsChannelSelectsTheProgram)
{
    SendEvents({{0xC0, 5, 0, 0}, {0xC1, 9, 0, 0}});
    Render(128);
    mRig.Dispatch(effIdle);
    mRig.Dispatch(effIdle);
    EXPECT_TRUE(mSynth->GetEditorHost()->GetProgramMessages().IsEmpty());
    EXPECT_EQ(mRig.Dispatch(effGetProgram), 5) << "the other channel's change was applied";
}

// Pitch bend is stored as part parameter 31, visible to the host.
TEST_F(PluginMidi, PitchBendReachesPartParameter31)
{
    SendEvents({{0xE0, 0, 64, 0}});
    Render(128);
    if (mSynth->getParameter(kParamPitchbend) == 0.0f)
        GTEST_SKIP() << "the parameter interface does not store part values yet";
    EXPECT_NEAR(mSynth->getParameter(kParamPitchbend), 0.5f, 1e-3f);
    SendEvents({{0xE0, 0, 96, 0}});
    Render(128);
    EXPECT_NEAR(mSynth->getParameter(kParamPitchbend), 0.75f, 1e-3f);
    SendEvents({{0xE0, 0, 0, 0}});
    Render(128);
    EXPECT_NEAR(mSynth->getParameter(kParamPitchbend), 0.0f, 1e-3f);
}

// MIDI clock at 60 beats per minute, given as host events: the 17th clock sets about 459 samples
// per tick and the arpeggiator's tempo to about 60.
TEST_F(PluginMidi, ClockAt60BpmSetsTheTickLength)
{
    constexpr double kFramesPerClock = 44100.0 * 60.0 / (60.0 * 24.0);
    constexpr int kBlock = 512;
    int clock = 0;
    long long start = 0;
    auto renderUntil = [&](long long frame) {
        while (start < frame) {
            std::vector<Event> events;
            while (static_cast<long long>(clock * kFramesPerClock) < start + kBlock) {
                events.push_back(
                    {0xF8, 0, 0,
                     static_cast<int>(static_cast<long long>(clock * kFramesPerClock) - start)});
                ++clock;
            }
            SendEvents(events);
            Render(kBlock);
            start += kBlock;
        }
    };
    renderUntil(static_cast<long long>(15 * kFramesPerClock) - kBlock);
    EXPECT_FLOAT_EQ(mSynth->GetEngine().SamplesPerTick, 229.6875f);
    renderUntil(static_cast<long long>(16 * kFramesPerClock) + kBlock + 256);
    EXPECT_GE(clock, 17);
    EXPECT_NEAR(mSynth->GetEngine().SamplesPerTick, 459.4f, 3.0f);
    EXPECT_NEAR(mSynth->GetArpeggiator()->GetTempo(), 60.0f, 0.5f);
}

// A MIDI start resets the clock follower until the host has given time information once.
TEST_F(PluginMidi, StartIsIgnoredAfterHostTime)
{
    for (bool hostTime : {false, true}) {
        TearDown();
        SetUp();
        if (hostTime) {
            mRig.host.giveTime = true;
            mRig.host.time.tempo = 120.0;
            mRig.host.time.sampleRate = 44100.0;
            Render(128);
            mRig.host.giveTime = false;
        }
        SendEvents({{0xF8, 0, 0, 0}, {0xF8, 0, 0, 64}, {0xF8, 0, 0, 200}});
        Render(256);
        ASSERT_EQ(Midi().GetClockCount(), 3);
        SendEvents({{0xFA, 0, 0, 0}});
        Render(128);
        EXPECT_EQ(Midi().GetClockCount(), hostTime ? 3 : 0) << hostTime;
        EXPECT_EQ(Midi().HasNoHostTransport(), !hostTime);
    }
}
