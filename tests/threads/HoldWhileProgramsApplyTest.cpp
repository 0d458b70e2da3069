// MIDI program changes that come due while the change before them is being applied, by the
// plug-in's worker, the host's idle calls from another thread or the open editor's tick, or while
// the host restores bank and program chunks on its user-interface thread: the audio thread keeps
// the events behind them and posts the changes without reading what the application writes (this
// program also runs under ThreadSanitizer), and the part ends on the last change received.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kApplyCall = 256;
constexpr int kApplyCalls = 320;
constexpr int kTailCalls = 64;
constexpr double kApplyRate = 44100.0;

struct ApplyCase
{
    const char* name;
    audioMasterCallback host;
    int changeEvery;       // calls between two changes (each with a note)
    bool idleThread;       // the host calls effIdle from another thread meanwhile
    bool editorOpen;       // the editor is open and ticked from another thread
    bool paced;            // the calls keep real time (else back to back, as an export)
    bool writesParameters; // the render thread writes host parameters between its calls
};

void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

const ApplyCase kApplyCases[] = {
    {"IdleCallsAndTheWorkerWhileTheRenderThreadWrites", &WindowThreadHost, 2, true, false, false,
     true},
    {"TheWorkerAlone", &WindowThreadHost, 2, false, false, false, false},
    {"TheOpenEditorsTick", &WindowThreadHost, 8, false, true, false, false},
    {"TheWorkerInRealTime", &RealTimeThreadHost, 1, false, false, true, true},
    {"IdleCallsOffline", &OfflineThreadHost, 1, true, false, false, false},
};

class HoldWhileProgramsApply : public ::testing::TestWithParam<ApplyCase>
{ };

using Clock = std::chrono::steady_clock;

// Waits (five seconds at most) until no change waits to be applied.
void WaitUntilApplied(CVSTSynth& synth)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (synth.ProgramChangePending() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST_P(HoldWhileProgramsApply, NothingRacesAndThePartEndsOnTheLastChange)
{
    const ApplyCase& c = GetParam();
    TestSynth rig;
    ASSERT_TRUE(rig.Build(c.host));
    rig.Start(static_cast<float>(kApplyRate), kApplyCall);
    rig.Resume();
    if (c.editorOpen) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    }
    CVSTSynth& synth = rig.Synth();

    std::atomic<bool> done{false};
    int lastProgram = -1;
    std::thread audio([&] {
        const Clock::duration call = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kApplyCall / kApplyRate));
        Clock::time_point next = Clock::now();
        for (int k = 0; k < kApplyCalls; ++k) {
            if (k % c.changeEvery == 0) {
                // Two changes with a note between them in one engine block: the second comes
                // due while the first is being applied.
                const int n = k / c.changeEvery;
                const int key = 48 + n % 24;
                const int at = 7 * (k % 5);
                lastProgram = (2 * n + 1) % 16;
                rig.SendMidi({{0xC0, (2 * n) % 16, 0, at},
                              {0x90, key, 100, at + 1},
                              {0xC0, lastProgram, 0, at + 2},
                              {0x90, key + 4, 100, at + 3},
                              {0x80, key, 0, 200},
                              {0x80, key + 4, 0, 201}});
            }
            if (c.writesParameters)
                rig.SetParameter(k % 100, static_cast<float>(k % 7) / 7.0f);
            rig.RenderBlock(kApplyCall);
            if (c.paced) {
                next += call;
                std::this_thread::sleep_until(next);
            }
        }
        // The host plays on, as after any stream: what the last changes hold back, or the
        // catch-up line places later, plays.
        for (int k = 0; k < kTailCalls || (synth.ProgramChangePending() && k < 20 * kTailCalls);
             ++k) {
            rig.RenderBlock(kApplyCall);
            if (c.paced) {
                next += call;
                std::this_thread::sleep_until(next);
            }
        }
        done.store(true);
    });
    while (!done.load()) {
        if (c.idleThread)
            rig.Dispatch(effIdle);
        if (c.editorOpen)
            rig.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::microseconds(c.editorOpen ? 5000 : 300));
    }
    audio.join();
    WaitUntilApplied(synth);
    EXPECT_FALSE(synth.ProgramChangePending());
    EXPECT_EQ(rig.Dispatch(effGetProgram), lastProgram);
    if (c.editorOpen)
        rig.Dispatch(effEditClose);
}

INSTANTIATE_TEST_SUITE_P(Servers, HoldWhileProgramsApply, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) {
                             return std::string(info.param.name);
                         });

// Three instances, each rendered on a thread of its own in real time in 64-frame calls, with two
// program changes and a note every call, while the host's user-interface thread restores bank and program chunks into
// them in turn: the chunks' programs are applied while the audio threads hold and merge changes,
// and nothing the audio threads read is written meanwhile.
TEST(HoldWhileChunksApply, NothingRaces)
{
    constexpr int kInstances = 3;
    constexpr int kCall = 64;
    constexpr int kCalls = 1000;
    std::vector<std::unique_ptr<TestSynth>> rigs;
    std::vector<std::vector<uint8_t>> banks;
    std::vector<std::vector<uint8_t>> programs;
    for (int i = 0; i < kInstances; ++i) {
        rigs.push_back(std::make_unique<TestSynth>());
        ASSERT_TRUE(rigs.back()->Build(&WindowThreadHost));
        rigs.back()->Start(static_cast<float>(kApplyRate), kCall);
        rigs.back()->Resume();
        void* data = nullptr;
        const VstIntPtr bank = rigs.back()->Dispatch(effGetChunk, 0, 0, &data);
        ASSERT_GT(bank, 0);
        banks.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bank);
        const VstIntPtr program = rigs.back()->Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(program, 0);
        programs.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + program);
    }
    std::atomic<int> running{kInstances};
    std::vector<std::thread> audio;
    for (int i = 0; i < kInstances; ++i) {
        audio.emplace_back([&, i] {
            TestSynth& rig = *rigs[static_cast<size_t>(i)];
            const Clock::duration call = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(kCall / kApplyRate));
            Clock::time_point next = Clock::now();
            for (int k = 0; k < kCalls; ++k) {
                const int key = 48 + k % 24;
                rig.SendMidi({{0xC0, (k + i) % 16, 0, 0},
                              {0x90, key, 100, 1},
                              {0xC0, (k + i + 1) % 16, 0, 2},
                              {0x80, key, 0, 40}});
                rig.RenderBlock(kCall);
                next += call;
                std::this_thread::sleep_until(next);
            }
            running.fetch_sub(1);
        });
    }
    for (int round = 0; running.load() > 0; ++round) {
        const size_t i = static_cast<size_t>(round % kInstances);
        const bool bank = round % 2 == 0;
        std::vector<uint8_t>& chunk = bank ? banks[i] : programs[i];
        rigs[i]->Dispatch(effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(chunk.size()),
                          chunk.data());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (std::thread& t : audio)
        t.join();
    for (const auto& rig : rigs) {
        WaitUntilApplied(rig->Synth());
        EXPECT_FALSE(rig->Synth().ProgramChangePending());
    }
}
