// Automation lanes write the tempo-sync switches (LFO 1 sync, the delay's MIDI sync, the
// modulation effect's sync) with values between their steps. Whatever road a write takes (the
// thread that renders, between its render calls or inside one; another thread, with nobody else
// in the plug-in or while the host's user-interface thread is inside a call), such a value acts
// as the step the switch shows: the rate or delay time beside it converts, reads, saves, loads
// and sounds as it does after a write of the whole step (this program also runs under
// ThreadSanitizer, whose build makes no data: there no note sounds, and none is compared).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltData.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

struct SyncLaneCase
{
    const char* name;
    int sync;      // the switch
    float between; // a host value between two of its steps
    float whole;   // the host value of the step `between` shows
    int neighbour; // the rate or delay time the switch chooses the unit of
};

// Each switch towards the step that changes its neighbour's unit, and towards the other one.
const SyncLaneCase kSyncLaneCases[] = {
    {"LFO 1 sync 1 (1.28 stored)", kParamLFO1Sync, 0.01f, 1.0f / 128, kParamLFO1Rate},
    {"LFO 1 sync 4 (4.48 stored)", kParamLFO1Sync, 0.035f, 4.0f / 128, kParamLFO1Rate},
    {"LFO 1 sync 0 (0.38 stored)", kParamLFO1Sync, 0.003f, 0.0f, kParamLFO1Rate},
    {"delay MIDI off (0.256 stored)", kParamDelayMIDI, 0.002f, 0.0f, kParamDelay1},
    {"delay MIDI on (127.7 stored)", kParamDelayMIDI, 0.998f, 1.0f, kParamDelay1},
    {"modulation sync off (0.5 stored)", kParamMFxSync, 0.5f, 0.0f, kParamMFxRate},
    {"modulation sync on (0.6 stored)", kParamMFxSync, 0.6f, 1.0f, kParamMFxRate},
};

// The neighbour's value, written after the switch.
constexpr float kNeighbourValue = 0.3f;

enum class SyncLaneRoad
{
    BetweenRenderCalls, // the rendering thread, between its render calls
    InsideARenderCall,  // the rendering thread, answering the plug-in's time request
    AnotherThread,      // another thread, nobody else inside the plug-in
    WhileTheHostIsIn,   // another thread, while the user-interface thread is inside a call
};

const char* RoadName(SyncLaneRoad road)
{
    switch (road) {
    case SyncLaneRoad::BetweenRenderCalls: return "between render calls";
    case SyncLaneRoad::InsideARenderCall: return "inside a render call";
    case SyncLaneRoad::AnotherThread: return "another thread";
    case SyncLaneRoad::WhileTheHostIsIn: return "another thread while the host is inside";
    }
    return "";
}

// The writes the host's callback makes when the plug-in asks for the time (inside a render call)
// or for a display update (inside the chunk call of the user-interface thread).
struct LaneWrite
{
    int index = -1;
    float value = 0.0f;
};
struct LaneCallbackWrites
{
    AEffect* effect = nullptr;
    std::vector<LaneWrite> onTime;
    std::vector<LaneWrite> onDisplay;
};
LaneCallbackWrites g_laneWrites;

VstIntPtr SyncLaneHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                       VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    AEffect* effect = g_laneWrites.effect;
    if (opcode == audioMasterGetTime && effect != nullptr && !g_laneWrites.onTime.empty()) {
        for (const LaneWrite& w : g_laneWrites.onTime)
            effect->setParameter(effect, w.index, w.value);
        g_laneWrites.onTime.clear();
    }
    if (opcode == audioMasterUpdateDisplay && effect != nullptr &&
        !g_laneWrites.onDisplay.empty()) {
        // This thread is inside the plug-in's chunk call: another thread writes meanwhile.
        const std::vector<LaneWrite> writes = g_laneWrites.onDisplay;
        g_laneWrites.onDisplay.clear();
        std::thread([&] {
            for (const LaneWrite& w : writes)
                effect->setParameter(effect, w.index, w.value);
        }).join();
    }
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelUnknown);
}

std::string LaneText(const TestSynth& rig, int index)
{
    char text[64] = {};
    rig.Dispatch(effGetParamDisplay, index, 0, text);
    return text;
}

std::vector<uint8_t> LaneProgramChunk(const TestSynth& rig)
{
    void* data = nullptr;
    const auto size = rig.Dispatch(effGetChunk, 1, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return {static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
}

// What the instance holds and plays after the lane's writes.
struct LaneOutcome
{
    int32_t neighbourSlot = 0; // the engine's value slot of the neighbour
    std::string neighbourText;
    std::string switchText;
    float switchHostValue = 0.0f;
    std::vector<uint8_t> chunk; // the current program as the host saves it
    std::vector<float> played;  // a note and its tail, left channel
};

// The instance opened, made audible for the switch's neighbour (LFO 1 on the pitch, the delay
// and the modulation effect on), rendered once, then the switch and its neighbour written on the
// road; then a note played (when `play`).
LaneOutcome PlayLane(const SyncLaneCase& c, SyncLaneRoad road, float switchValue, bool play)
{
    LaneOutcome out;
    TestSynth rig;
    if (!rig.Build(&SyncLaneHost))
        return out;
    rig.Start(44100.0f, 256);
    rig.Resume();
    g_laneWrites.effect = rig.Effect();
    const LaneWrite setup[] = {
        {kParamSourcePitch, 10.0f / 128}, // LFO 1
        {kParamAmountPitch, 1.0f},
        {kParamLFO1Wave, 0.0f},
        {kParamLFO1Level, 0.0f},
        {kParamDelayOn, 1.0f},
        {kParamDelayLevel, 1.0f},
        {kParamDelayFeedback, 0.6f},
        {kParamMFxOn, 1.0f},
        {kParamMFxDepth, 1.0f},
        {kParamMFxLevel, 1.0f},
    };
    for (const LaneWrite& w : setup)
        rig.SetParameter(w.index, w.value);
    // From here on the render converts what is written.
    rig.RenderBlock(256);

    const LaneWrite switchWrite{c.sync, switchValue};
    const LaneWrite neighbourWrite{c.neighbour, kNeighbourValue};
    switch (road) {
    case SyncLaneRoad::BetweenRenderCalls:
        rig.SetParameter(switchWrite.index, switchWrite.value);
        rig.RenderBlock(256);
        rig.SetParameter(neighbourWrite.index, neighbourWrite.value);
        break;
    case SyncLaneRoad::InsideARenderCall:
        g_laneWrites.onTime = {switchWrite};
        rig.RenderBlock(256);
        g_laneWrites.onTime = {neighbourWrite};
        break;
    case SyncLaneRoad::AnotherThread:
        std::thread([&] { rig.SetParameter(switchWrite.index, switchWrite.value); }).join();
        rig.RenderBlock(256);
        std::thread([&] { rig.SetParameter(neighbourWrite.index, neighbourWrite.value); }).join();
        break;
    case SyncLaneRoad::WhileTheHostIsIn: {
        // The host restores the program it has (nothing changes) and answers the display update
        // that comes inside that call with the lane's writes from another thread.
        std::vector<uint8_t> chunk = LaneProgramChunk(rig);
        g_laneWrites.onDisplay = {switchWrite, neighbourWrite};
        rig.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        break;
    }
    }
    rig.RenderBlock(256);
    rig.RenderBlock(256);
    g_laneWrites = LaneCallbackWrites{};

    out.neighbourSlot = rig.Engine().Data.ValueRow[0][c.neighbour].i;
    out.neighbourText = LaneText(rig, c.neighbour);
    out.switchText = LaneText(rig, c.sync);
    out.switchHostValue = rig.GetParameter(c.sync);
    out.chunk = LaneProgramChunk(rig);

    // A short note, then its echoes.
    rig.SendNotes(0x90, {60});
    for (int b = 0; play && b < 60; ++b) {
        if (b == 12)
            rig.SendNotes(0x80, {60});
        rig.RenderBlock(512);
        out.played.insert(out.played.end(), rig.Left().begin(), rig.Left().begin() + 512);
    }
    return out;
}

float LanePeak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// The build's data installed where the build made it, so that the factory programs sound.
class SyncSwitchAutomation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        mSounds = InstallBuiltData(mFolder.DataFolder(), error);
    }

    TempDataFolder mFolder;
    bool mSounds = false;
};

} // namespace

TEST_F(SyncSwitchAutomation, AValueBetweenStepsActsAsTheStepTheSwitchShowsOnEveryRoad)
{
    const SyncLaneRoad roads[] = {SyncLaneRoad::BetweenRenderCalls, SyncLaneRoad::InsideARenderCall,
                                  SyncLaneRoad::AnotherThread, SyncLaneRoad::WhileTheHostIsIn};
    // The instance each saved program is loaded into, as a host reopening the session.
    TestSynth reloaded;
    ASSERT_TRUE(reloaded.Build(&WindowThreadHost));
    reloaded.Start(44100.0f, 256);
    reloaded.Resume();
    for (const SyncLaneRoad road : roads) {
        for (const SyncLaneCase& c : kSyncLaneCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + RoadName(road));
            const LaneOutcome between = PlayLane(c, road, c.between, mSounds);
            const LaneOutcome whole = PlayLane(c, road, c.whole, mSounds);
            ASSERT_FALSE(whole.chunk.empty());
            if (mSounds) {
                ASSERT_GT(LanePeak(whole.played), 0.01f) << "the note sounds";
            }
            // The switch shows its step, and the program keeps it.
            EXPECT_EQ(between.switchText, whole.switchText);
            EXPECT_EQ(between.switchHostValue, whole.switchHostValue);
            EXPECT_TRUE(between.chunk == whole.chunk) << "the saved program holds the step";
            // The neighbour follows the step in the engine, in its text and in what sounds.
            EXPECT_EQ(between.neighbourSlot, whole.neighbourSlot);
            EXPECT_EQ(between.neighbourText, whole.neighbourText);
            EXPECT_TRUE(between.played == whole.played) << "the note sounds as after the step";
            // The saved program, loaded again, converts and reads as the automation played.
            std::vector<uint8_t> chunk = between.chunk;
            reloaded.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
            EXPECT_EQ(reloaded.Engine().Data.ValueRow[0][c.neighbour].i, between.neighbourSlot);
            EXPECT_EQ(LaneText(reloaded, c.neighbour), between.neighbourText);
        }
    }
}
