// The arpeggiator inside the plug-in, driven by our host with scripted time: held keys reach it
// through the host's events (and no longer start voices of their own), its notes start voices on
// the song position's tick grid while the transport plays, and after a stop it runs on freely.
// Onsets are read from the engine's voice starts after every 128-frame host block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
constexpr double kRate = 44100.0;
constexpr double kSamplesPerQuarter = kRate * 60.0 / 120.0;   // 22,050 at 120 BPM
constexpr double kSamplesPerTick = kSamplesPerQuarter / 96.0; // 229.6875
constexpr double kSixteenth = 24.0 * kSamplesPerTick;         // 5,512.5
constexpr int kVoices = 8;

// A note start seen in the engine: the host frame of the block it happened in, and its key.
struct Onset
{
    int64_t frame;
    int key;
};

class ArpInHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mHost.SetVendorString("Steinberg");
        mHost.SetSampleRate(kRate);
        mHost.SetBlockSize(128);
        ASSERT_TRUE(TestSynth::OpenIn(mHost, error)) << error;
        mSynth = &TestSynth::SynthOf(mHost.Effect());
        ASSERT_NE(mSynth->GetArpeggiator(), nullptr);
        // Part 0 on channel 1 over the whole keyboard with a few polyphonic voices.
        CEngineData& d = mSynth->GetEngine().Data;
        d.VoiceCount = kVoices;
        d.MixValues[0][kMixChannel].i = 0;
        d.MixValues[0][kMixKeyLow].i = 0;
        d.MixValues[0][kMixKeyHigh].i = 0;
        d.MixValues[0][kMixVoices].i = kVoices;
        for (int v = 0; v < kVoices; ++v)
            d.VoicePart[v] = 0;
    }

    // Sets part parameter `index` to its stored value through the host's parameter call.
    void SetStored(int index, int stored)
    {
        const ParamInfo* info = mSynth->GetParameterInterface().GetPartInfo(index);
        ASSERT_NE(info, nullptr);
        mHost.SetParameter(index, static_cast<float>(stored) / info->scale);
        // Stored at once; the engine converts it at the start of the next block, before the
        // arpeggiator's step.
        ASSERT_EQ(mSynth->GetProgramBank().GetParams(0)[index], static_cast<float>(stored))
            << "parameter " << index;
    }

    // Renders 128-frame blocks up to `frames`, noting every voice start (a voice whose key is
    // newly held) at the frame of the block it happened in.
    void RenderAndWatch(int64_t frames)
    {
        std::vector<float> left(128), right(128);
        float* outputs[2] = {left.data(), right.data()};
        const CEngineData& d = mSynth->GetEngine().Data;
        while (mHost.Position() < frames) {
            const int64_t frame = mHost.Position();
            mHost.Process(outputs, 128);
            for (int v = 0; v < kVoices; ++v) {
                const bool held = d.Voices[v].KeyHeld == 1;
                if (held && !mWasHeld[v])
                    mOnsets.push_back({frame, d.Voices[v].Key});
                mWasHeld[v] = held;
            }
        }
    }

    CVstHost mHost;
    CVSTSynth* mSynth = nullptr;
    std::vector<Onset> mOnsets;
    bool mWasHeld[kVoices] = {};
};
} // namespace

// At 120 BPM with the transport playing from a song position that is not a whole beat, every
// 1/16 note starts in the engine block where the song position crosses a tick, 24 ticks
// (5,512.5 samples) after the previous one; the keys held through the host play in order and
// start no voices of their own. After the host stops, the steps keep the tempo on the free clock.
TEST_F(ArpInHost, OnsetsFollowTheSongPositionThenRunFreely)
{
    SetStored(kParamArpeggio, 1); // on
    SetStored(kParamArpRange, 1); // one octave
    SetStored(kParamArpClock, 4); // 1/16
    SetStored(kParamArpMode, 0);  // up

    const double startQuarter = 17.3;
    const int64_t stopFrame = 6 * 44100;
    mHost.SetTimeScript([&](const HostBlockInfo& block, VstTimeInfo& time) {
        const bool playing = block.samplePos < stopFrame;
        time.tempo = 120.0;
        time.ppqPos = startQuarter + static_cast<double>(block.samplePos) / kSamplesPerQuarter;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
        if (playing)
            time.flags |= kVstTransportPlaying;
        if (block.blockIndex == 0 || block.samplePos == stopFrame)
            time.flags |= kVstTransportChanged;
        return true;
    });
    for (int key : {67, 60, 64})
        mHost.ScheduleMidi(1000, 0x90, static_cast<uint8_t>(key), 100);
    RenderAndWatch(12 * 44100);

    std::vector<Onset> playing, free;
    for (const Onset& o : mOnsets)
        (o.frame < stopFrame ? playing : free).push_back(o);
    ASSERT_GT(playing.size(), 40u);
    ASSERT_GT(free.size(), 40u);

    // Up over one octave, from the lowest key.
    const int expected[3] = {60, 64, 67};
    for (size_t i = 0; i < mOnsets.size(); ++i)
        ASSERT_EQ(mOnsets[i].key, expected[i % 3]) << "note " << i;

    // Song ticks at the start of each onset's block: each lies within one block after a tick of
    // the song's grid, and the grid ticks of consecutive onsets are 24 apart.
    std::vector<int64_t> gridTicks;
    for (const Onset& o : playing) {
        const double tick = startQuarter * 96.0 + static_cast<double>(o.frame) / kSamplesPerTick;
        const double grid = std::floor(tick);
        EXPECT_LT(tick - grid, 128.0 / kSamplesPerTick) << "onset at frame " << o.frame;
        gridTicks.push_back(static_cast<int64_t>(grid));
    }
    for (size_t i = 1; i < gridTicks.size(); ++i)
        EXPECT_EQ(gridTicks[i] - gridTicks[i - 1], 24)
            << "between onsets " << i - 1 << " and " << i;

    // Free-running: each step within a block of 5,512.5 samples, and on average exactly that.
    for (size_t i = 1; i < free.size(); ++i)
        EXPECT_NEAR(static_cast<double>(free[i].frame - free[i - 1].frame), kSixteenth, 128.0) << i;
    const double mean = static_cast<double>(free.back().frame - free.front().frame) /
                        static_cast<double>(free.size() - 1);
    EXPECT_NEAR(mean, kSixteenth, 3.0);
    // The free clock goes on from where the host left it: no gap and no rush at the stop.
    EXPECT_NEAR(static_cast<double>(free.front().frame - playing.back().frame), kSixteenth, 256.0);
}

// The host's tempo sets the arpeggiator's: at 90 BPM a 1/8 step lasts 48 ticks of 306.25 samples.
TEST_F(ArpInHost, HostTempoSetsTheStepLength)
{
    SetStored(kParamArpeggio, 1);
    SetStored(kParamArpRange, 2);
    SetStored(kParamArpClock, 7); // 1/8
    SetStored(kParamArpMode, 2);  // alt
    mHost.SetTempo(90.0);
    mHost.SetPlaying(true);
    for (int key : {60, 64, 67})
        mHost.ScheduleMidi(0, 0x90, static_cast<uint8_t>(key), 90);
    RenderAndWatch(8 * 44100);

    EXPECT_FLOAT_EQ(mSynth->GetArpeggiator()->GetTempo(), 90.0f);
    ASSERT_GT(mOnsets.size(), 20u);
    const double step = 48.0 * kRate * 60.0 / (90.0 * 96.0);
    for (size_t i = 1; i < mOnsets.size(); ++i)
        EXPECT_NEAR(static_cast<double>(mOnsets[i].frame - mOnsets[i - 1].frame), step, 128.0) << i;
    const std::vector<int> alt = {60, 64, 67, 72, 76, 79, 79, 76, 72, 67, 64, 60, 60, 64};
    for (size_t i = 0; i < alt.size(); ++i)
        EXPECT_EQ(mOnsets[i].key, alt[i]) << i;
}

// With the arpeggiator off the host's notes play directly; switched on, they only feed its key
// list; letting go of the keys ends its notes.
TEST_F(ArpInHost, HostNotesPlayDirectlyOnlyWhileOff)
{
    SetStored(kParamArpeggio, 0);
    mHost.ScheduleMidi(0, 0x90, 62, 100);
    RenderAndWatch(44100);
    ASSERT_EQ(mOnsets.size(), 1u);
    EXPECT_EQ(mOnsets[0].key, 62);
    mHost.ScheduleMidi(mHost.Position(), 0x80, 62, 0);
    RenderAndWatch(mHost.Position() + 4096);

    mOnsets.clear();
    SetStored(kParamArpeggio, 1);
    SetStored(kParamArpClock, 10); // 1/4
    mHost.ScheduleMidi(mHost.Position(), 0x90, 65, 100);
    RenderAndWatch(mHost.Position() + 2 * 44100);
    ASSERT_GE(mOnsets.size(), 3u);
    for (const Onset& o : mOnsets)
        EXPECT_EQ(o.key, 65);
    mHost.ScheduleMidi(mHost.Position(), 0x80, 65, 0);
    RenderAndWatch(mHost.Position() + 44100);
    int held = 0;
    for (int v = 0; v < kVoices; ++v)
        held += mSynth->GetEngine().Data.Voices[v].KeyHeld;
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(mSynth->GetArpeggiator()->IsSounding());
}
