// The host library against an in-process probe plug-in: what the host answers, what it logs,
// how it delivers events and time for regular and irregular block sizes, and how it handles a
// plug-in that refuses to be built.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "host/VstHost.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEntry.h"

namespace {

// A probe instrument: asks the host what a synth asks, records the events and time it gets,
// and outputs a ramp so the host's placement of frames can be checked.
class ProbeSynth : public AudioEffectX
{
public:
    struct Received
    {
        int64_t blockStart; // frames rendered before this block
        VstInt32 delta;
        uint8_t status, data1, data2;
    };
    static inline ProbeSynth* last = nullptr;
    static inline int destroyed = 0;

    explicit ProbeSynth(audioMasterCallback host) : AudioEffectX(host, 2, 3)
    {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing();
        isSynth();
        setUniqueID(VstFourCC('P', 'r', 'b', 'e'));
        getHostVendorString(vendor);
        getHostProductString(product);
        hostVersion = getMasterVersion();
        last = this;
    }
    ~ProbeSynth() override { ++destroyed; }

    VstInt32 processEvents(VstEvents* events) override
    {
        ++eventCalls;
        VstEvent* const* list = &events->events[0]; // the host allocates more than two entries
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
            const auto* m = reinterpret_cast<const VstMidiEvent*>(list[i]);
            received.push_back({rendered, m->deltaFrames, uint8_t(m->midiData[0]),
                                uint8_t(m->midiData[1]), uint8_t(m->midiData[2])});
        }
        return 1;
    }
    void processReplacing(float** /*in*/, float** out, VstInt32 frames) override
    {
        VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying);
        times.push_back(time ? *time : VstTimeInfo{});
        timeGiven.push_back(time != nullptr);
        blockSizes.push_back(frames);
        blockStarts.push_back(std::chrono::steady_clock::now());
        for (VstInt32 i = 0; i < frames; ++i) {
            out[0][i] = static_cast<float>(rendered + i);
            out[1][i] = -static_cast<float>(rendered + i);
        }
        rendered += frames;
        if (automateInProcess) {
            setParameterAutomated(1, 0.75f);
        }
    }
    VstInt32 fxIdle() override
    {
        idleAfter.push_back(rendered);
        return 1;
    }
    void setParameter(VstInt32 index, float value) override { params[index] = value; }
    float getParameter(VstInt32 index) override { return params[index]; }
    void getParameterName(VstInt32 index, char* text) override
    {
        VstCopyText(text, index == 0 ? "Cutoff" : "Other", kVstMaxParamStrLen);
    }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        *data = chunk;
        return isPreset ? 2 : static_cast<VstInt32>(sizeof(chunk));
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool /*isPreset*/) override
    {
        loaded.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        return size;
    }

    char vendor[64] = {};
    char product[64] = {};
    VstInt32 hostVersion = 0;
    int64_t rendered = 0;
    int eventCalls = 0;
    bool automateInProcess = false;
    std::vector<Received> received;
    std::vector<VstTimeInfo> times;
    std::vector<bool> timeGiven;
    std::vector<VstInt32> blockSizes;
    std::vector<std::chrono::steady_clock::time_point> blockStarts;
    std::vector<int64_t> idleAfter; // frames rendered when each effIdle came
    float params[3] = {0.1f, 0.2f, 0.3f};
    uint8_t chunk[6] = {9, 8, 7, 6, 5, 4};
    std::vector<uint8_t> loaded;
};

AudioEffect* MakeProbe(audioMasterCallback host)
{
    return new ProbeSynth(host);
}

AEffect* ProbeEntry(audioMasterCallback host)
{
    return VstPluginEntry(host, MakeProbe);
}

class HostWithProbe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mHost.SetVendorString("Steinberg");
        mHost.SetProductString("Cubase VST");
        ASSERT_TRUE(mHost.LoadEntry(ProbeEntry, error)) << error;
        mProbe = ProbeSynth::last;
        mHost.Open();
        mHost.Resume();
    }
    CVstHost mHost;
    ProbeSynth* mProbe = nullptr;
};

} // namespace

TEST_F(HostWithProbe, AnswersVersionVendorAndProductDuringConstruction)
{
    // The plug-in's constructor already reaches the host, before the host knows its record.
    EXPECT_STREQ(mProbe->vendor, "Steinberg");
    EXPECT_STREQ(mProbe->product, "Cubase VST");
    EXPECT_EQ(mProbe->hostVersion, 2400);
    ASSERT_FALSE(mHost.Calls().empty());
    EXPECT_EQ(mHost.Calls()[0].opcode, audioMasterVersion);
    EXPECT_FALSE(mHost.Calls()[0].withEffect); // the entry's query comes without a record
    EXPECT_EQ(mHost.CountCalls(audioMasterGetVendorString), 1);
    EXPECT_EQ(mHost.CountCalls(audioMasterWantMidi), 1); // resume of a synth
}

TEST_F(HostWithProbe, DeliversEventsWithOffsetsForAnyBlockSizes)
{
    // Each event arrives once, in the block that holds its frame, at its offset in that block.
    const std::vector<int64_t> frames = {0, 1, 6, 7, 127, 128, 129, 1000, 4095, 4096, 5000};
    for (size_t i = 0; i < frames.size(); ++i) {
        mHost.ScheduleMidi(frames[i], 0x90, uint8_t(40 + i), 100);
    }
    std::vector<float> left, right;
    mHost.Render(6000, {1, 7, 128, 4096, 3}, left, right);
    ASSERT_EQ(mProbe->received.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& r = mProbe->received[i];
        EXPECT_EQ(r.blockStart + r.delta, frames[i]) << i;
        EXPECT_EQ(r.data1, 40 + i);
    }
    // One events call before every process call, even for blocks without events.
    EXPECT_EQ(mProbe->eventCalls, static_cast<int>(mProbe->blockSizes.size()));
    // The blocks cycle through the sizes given; the last one is cut to the length.
    ASSERT_GE(mProbe->blockSizes.size(), 6u);
    const std::vector<VstInt32> first(mProbe->blockSizes.begin(), mProbe->blockSizes.begin() + 6);
    EXPECT_EQ(first, (std::vector<VstInt32>{1, 7, 128, 4096, 3, 1}));
    // Every frame lands where it belongs.
    ASSERT_EQ(left.size(), 6000u);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i], static_cast<float>(i));
        ASSERT_EQ(right[i], -static_cast<float>(i));
    }
}

TEST_F(HostWithProbe, EventsAtTheSameFrameKeepTheirOrder)
{
    // Events scheduled for one frame arrive in the order they were scheduled, also when
    // scheduled out of time order; a frame already rendered goes out at the next block.
    mHost.ScheduleMidi(10, 0x90, 1, 1);
    mHost.ScheduleMidi(5, 0x90, 2, 1);
    mHost.ScheduleMidi(10, 0x80, 3, 0);
    mHost.ScheduleMidi(10, 0x90, 4, 1);
    std::vector<float> l, r;
    mHost.Render(64, {64}, l, r);
    mHost.ScheduleMidi(3, 0xB0, 5, 0); // in the past
    mHost.Render(64, {64}, l, r);
    ASSERT_EQ(mProbe->received.size(), 5u);
    const uint8_t order[] = {2, 1, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(mProbe->received[i].data1, order[i]);
    }
    EXPECT_EQ(mProbe->received[4].blockStart, 64);
    EXPECT_EQ(mProbe->received[4].delta, 0);
}

TEST_F(HostWithProbe, TimeFollowsTempoPositionAndTransport)
{
    // The built-in time: sample position, quarter notes at the tempo, playing and
    // transport-changed flags on the first block and on a change of the play state.
    mHost.SetTempo(90.0);
    mHost.SetPlaying(true);
    std::vector<float> l, r;
    mHost.Render(44100, {11025}, l, r);
    mHost.SetPlaying(false);
    mHost.Render(11025, {11025}, l, r);
    ASSERT_EQ(mProbe->times.size(), 5u);
    for (size_t b = 0; b < 5; ++b) {
        const VstTimeInfo& t = mProbe->times[b];
        EXPECT_TRUE(mProbe->timeGiven[b]);
        EXPECT_DOUBLE_EQ(t.samplePos, 11025.0 * double(b));
        EXPECT_DOUBLE_EQ(t.tempo, 90.0);
        EXPECT_DOUBLE_EQ(t.ppqPos, 0.25 * double(b) * 1.5);
        EXPECT_DOUBLE_EQ(t.sampleRate, 44100.0);
        EXPECT_EQ(t.flags & (kVstPpqPosValid | kVstTempoValid), kVstPpqPosValid | kVstTempoValid);
        EXPECT_EQ((t.flags & kVstTransportPlaying) != 0, b < 4) << b;
        EXPECT_EQ((t.flags & kVstTransportChanged) != 0, b == 0 || b == 4) << b;
    }
}

TEST_F(HostWithProbe, TransportStopsAtTheStopFrame)
{
    // With a stop frame, blocks from there on are not playing, and the first of them says the
    // transport changed.
    mHost.SetPlaying(true);
    mHost.SetStopFrame(250);
    std::vector<float> l, r;
    mHost.Render(500, {100}, l, r);
    ASSERT_EQ(mProbe->times.size(), 5u);
    const bool playing[] = {true, true, true, false, false};
    const bool changed[] = {true, false, false, true, false};
    for (size_t b = 0; b < 5; ++b) {
        EXPECT_EQ((mProbe->times[b].flags & kVstTransportPlaying) != 0, playing[b]) << b;
        EXPECT_EQ((mProbe->times[b].flags & kVstTransportChanged) != 0, changed[b]) << b;
    }
}

TEST_F(HostWithProbe, TimeScriptAndNoTime)
{
    // A script decides the time per block, including "none"; with time switched off the host
    // answers null.
    mHost.SetTimeScript([](const HostBlockInfo& block, VstTimeInfo& time) {
        if (block.blockIndex == 1) {
            return false;
        }
        time.tempo = 100.0 + double(block.blockIndex);
        time.flags = kVstTempoValid;
        return true;
    });
    std::vector<float> l, r;
    mHost.Render(300, {100}, l, r);
    ASSERT_EQ(mProbe->times.size(), 3u);
    EXPECT_TRUE(mProbe->timeGiven[0]);
    EXPECT_FALSE(mProbe->timeGiven[1]);
    EXPECT_TRUE(mProbe->timeGiven[2]);
    EXPECT_DOUBLE_EQ(mProbe->times[2].tempo, 102.0);
    EXPECT_DOUBLE_EQ(mProbe->times[2].samplePos, 200.0);

    mHost.SetTimeScript(nullptr);
    mHost.SetTimeInfoEnabled(false);
    mHost.Render(100, {100}, l, r);
    EXPECT_FALSE(mProbe->timeGiven.back());
}

TEST_F(HostWithProbe, LogsAutomationAndProcessContext)
{
    // Automation from inside the render is logged with index, value and the audio context.
    mProbe->automateInProcess = true;
    mHost.ClearCalls();
    std::vector<float> l, r;
    mHost.Render(10, {10}, l, r);
    EXPECT_EQ(mHost.CountCalls(audioMasterAutomate), 1);
    const HostCallRecord* automate = nullptr;
    for (const auto& c : mHost.Calls()) {
        if (c.opcode == audioMasterAutomate) {
            automate = &c;
        }
    }
    ASSERT_NE(automate, nullptr);
    EXPECT_EQ(automate->index, 1);
    EXPECT_FLOAT_EQ(automate->opt, 0.75f);
    EXPECT_TRUE(automate->duringProcess);
    EXPECT_FLOAT_EQ(mHost.GetParameter(1), 0.75f);
}

TEST_F(HostWithProbe, IdleCallsFollowTheAskUnlessWithheld)
{
    // No effIdle until the plug-in asks for idle calls; then one after every block, and none
    // while the host withholds them.
    std::vector<float> l, r;
    mHost.Render(200, {100}, l, r);
    EXPECT_TRUE(mProbe->idleAfter.empty());
    mProbe->needIdle();
    mHost.Render(300, {100}, l, r);
    EXPECT_EQ(mProbe->idleAfter, (std::vector<int64_t>{300, 400, 500}));
    mHost.SetIdleWithheld(true);
    mHost.Render(300, {100}, l, r);
    EXPECT_EQ(mProbe->idleAfter.size(), 3u);
}

TEST_F(HostWithProbe, RealTimeBlocksStartNoEarlierThanTheirTime)
{
    // Paced in real time, each block starts at least its first frame's time after the render
    // was asked for (blocks of 10 ms at 44.1 kHz).
    mHost.SetRealTime(true);
    std::vector<float> l, r;
    const auto asked = std::chrono::steady_clock::now();
    mHost.Render(441 * 5, {441}, l, r);
    ASSERT_EQ(mProbe->blockStarts.size(), 5u);
    for (size_t b = 0; b < 5; ++b)
        EXPECT_GE(mProbe->blockStarts[b] - asked, std::chrono::milliseconds(10 * b)) << b;
}

TEST_F(HostWithProbe, ParametersAndChunksRoundTrip)
{
    // Parameter writes, names and chunks pass through the host unchanged.
    mHost.SetParameter(2, 0.625f);
    EXPECT_FLOAT_EQ(mHost.GetParameter(2), 0.625f);
    EXPECT_EQ(mHost.ParameterName(0), "Cutoff");
    EXPECT_EQ(mHost.GetChunk(false), (std::vector<uint8_t>{9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(mHost.GetChunk(true), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(mHost.SetChunk({1, 2, 3}, false), 3);
    EXPECT_EQ(mProbe->loaded, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(mHost.SetChunk({}, false), 0); // the base refuses an empty chunk
}

TEST(VstHost, CloseDestroysThePlugin)
{
    // Closing (also by the host's destruction) ends the plug-in object exactly once.
    ProbeSynth::destroyed = 0;
    {
        CVstHost host;
        std::string error;
        ASSERT_TRUE(host.LoadEntry(ProbeEntry, error));
        host.Open();
        host.Resume();
        host.Close();
        EXPECT_FALSE(host.IsLoaded());
        EXPECT_EQ(ProbeSynth::destroyed, 1);
    }
    {
        CVstHost host;
        std::string error;
        ASSERT_TRUE(host.LoadEntry(ProbeEntry, error));
    }
    EXPECT_EQ(ProbeSynth::destroyed, 2);
}

TEST(VstHost, VersionZeroHostGetsNoPlugin)
{
    // A host answering the version query with 0 is refused by the entry.
    CVstHost host;
    host.SetVstVersion(0);
    std::string error;
    EXPECT_FALSE(host.LoadEntry(ProbeEntry, error));
    EXPECT_NE(error.find("version query"), std::string::npos) << error;
    EXPECT_FALSE(host.IsLoaded());
}

TEST(VstHost, SeveralInstancesAnswerTheirOwnPlugins)
{
    // Two hosts in one process: each plug-in hears its own host's vendor string.
    CVstHost a, b;
    a.SetVendorString("Emagic");
    b.SetVendorString("Steinberg");
    std::string error;
    ASSERT_TRUE(a.LoadEntry(ProbeEntry, error));
    ProbeSynth* first = ProbeSynth::last;
    ASSERT_TRUE(b.LoadEntry(ProbeEntry, error));
    ProbeSynth* second = ProbeSynth::last;
    EXPECT_STREQ(first->vendor, "Emagic");
    EXPECT_STREQ(second->vendor, "Steinberg");
    a.ClearCalls();
    b.ClearCalls();
    first->updateDisplay();
    EXPECT_EQ(a.CountCalls(audioMasterUpdateDisplay), 1);
    EXPECT_EQ(b.CountCalls(audioMasterUpdateDisplay), 0);
}

TEST(VstHost, LoadFailuresExplainThemselves)
{
    // A missing file and a library without an entry give an error naming the cause.
    CVstHost host;
    std::string error;
    EXPECT_FALSE(host.Load("no-such-plugin.so", error));
    EXPECT_NE(error.find("no-such-plugin.so"), std::string::npos);
    CVstHost other;
    EXPECT_FALSE(other.Load("libm.so.6", error));
    EXPECT_NE(error.find("no VST entry point"), std::string::npos) << error;
}
