// A host paced by an audio interface that fills each 2048-frame period with eight render calls of
// 256 frames back to back (hosts that split their period at automation points do so), a program
// change and a chord every fourth period, the editor open on the host's user-interface thread:
// no render call waits for the change, whether the host says it renders in real time or says
// nothing, for its stream keeps the interface's pace (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kPeriod = 2048;
constexpr int kCall = 256;
constexpr int kPeriods = 40;
constexpr double kRate = 44100.0;

std::atomic<VstInt32> g_processLevel{kVstProcessLevelUnknown};

// A host that keeps no state but the level it says it renders at.
VstIntPtr BurstHostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                            VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    return AnswerAsStatelessHost(opcode, ptr, g_processLevel.load());
}

struct BurstCase
{
    const char* name;
    VstInt32 level;   // what the host answers when asked how it renders
    bool editorTicks; // the host calls the editor's idle every 50 ms (else never)
};

void PrintTo(const BurstCase& c, std::ostream* os)
{
    *os << c.name;
}

const BurstCase kBurstCases[] = {
    {"RealTimeEditorTicked", kVstProcessLevelRealtime, true},
    {"RealTimeEditorNeverTicked", kVstProcessLevelRealtime, false},
    {"SaysNothingEditorTicked", kVstProcessLevelUnknown, true},
    {"SaysNothingEditorNeverTicked", kVstProcessLevelUnknown, false},
};

class BurstHost : public ::testing::TestWithParam<BurstCase>
{ };

using Clock = std::chrono::steady_clock;

} // namespace

TEST_P(BurstHost, NoRenderCallWaits)
{
    const BurstCase& c = GetParam();
    g_processLevel.store(c.level);
    TestSynth rig;
    ASSERT_TRUE(rig.Build(&BurstHostCallback));
    rig.Start(44100.0f, kPeriod);
    rig.Resume();
    ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    CVSTSynth& synth = rig.Synth();

    std::atomic<bool> done{false};
    int waitingCalls = 0;
    std::thread audio([&] {
        std::vector<float> left(kCall), right(kCall);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kPeriod / kRate));
        Clock::time_point next = Clock::now();
        for (int p = 0; p < kPeriods; ++p) {
            // The interface asks for the period when the one before has begun to play; one
            // that ends late is followed at once by the next, and the periods it missed are
            // dropped, not rendered in a burst.
            std::this_thread::sleep_until(next);
            for (int k = 0; k < kPeriod / kCall; ++k) {
                if (p % 4 == 1 && k == 0)
                    rig.SendMidi({{0xC0, (p / 4) % 16, 0},
                                  {0x90, 60, 100},
                                  {0x90, 64, 100},
                                  {0x90, 67, 100}});
                if (p % 4 == 3 && k == 0)
                    rig.SendMidi({{0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0}});
                const uint32_t waitsBefore = synth.RenderWaits();
                effect->processReplacing(effect, nullptr, outputs, kCall);
                if (synth.RenderWaits() != waitsBefore)
                    ++waitingCalls;
            }
            next = std::max(next + period, Clock::now());
        }
        done.store(true);
    });
    while (!done.load()) {
        if (c.editorTicks)
            rig.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    audio.join();
    rig.Dispatch(effEditClose);

    EXPECT_EQ(waitingCalls, 0) << "render calls waited for a change";
}

INSTANTIATE_TEST_SUITE_P(Hosts, BurstHost, ::testing::ValuesIn(kBurstCases),
                         [](const ::testing::TestParamInfo<BurstCase>& info) {
                             return std::string(info.param.name);
                         });
