// A host that says nothing of how it renders, paced by an audio interface with 2048-frame periods,
// renders several instances one after another on one thread, each period filled with calls of 256
// or 64 frames; every instance changes over MIDI, with a chord, to a factory program that takes
// ten milliseconds or more to apply and back to a quicker one: no render call ever waits for a
// change, however many instances share the thread (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kPacedPeriod = 2048;
constexpr int kPacedPeriods = 64; // about three seconds
constexpr double kPacedRate = 44100.0;
// Finger Bass, among the factory programs that take longest to apply (10 ms here, 11-24 ms on a
// loaded two-core machine), and the first program, which takes a third of that.
constexpr int kPacedSlowProgram = 64;
constexpr int kPacedQuickProgram = 0;

struct PacedCase
{
    const char* name;
    int instances;
    int call; // frames per render call; a period is kPacedPeriod / call calls to each instance
};

void PrintTo(const PacedCase& c, std::ostream* os)
{
    *os << c.name;
}

const PacedCase kPacedCases[] = {
    {"EightInstancesIn256FrameCalls", 8, 256},
    {"ThreeInstancesIn64FrameCalls", 3, 64},
};

// The factory bank and its spectra installed, so that the programs take as long to apply as they
// do for a user. A build of the threaded tests alone (the ThreadSanitizer build) makes no data:
// its programs apply as built, in a millisecond or two, and the test looks for races.
class PacedInstances : public BuiltDataTest, public ::testing::WithParamInterface<PacedCase>
{
protected:
    PacedInstances() { mDataRequired = false; }
};

uint32_t WaitsOf(const std::vector<std::unique_ptr<TestSynth>>& rigs)
{
    uint32_t waits = 0;
    for (const auto& rig : rigs)
        waits += rig->Synth().RenderWaits();
    return waits;
}

} // namespace

TEST_P(PacedInstances, NoRenderCallWaitsForASlowProgram)
{
    const PacedCase& c = GetParam();
    std::vector<std::unique_ptr<TestSynth>> rigs;
    for (int i = 0; i < c.instances; ++i) {
        rigs.push_back(std::make_unique<TestSynth>());
        ASSERT_TRUE(rigs.back()->Build(&WindowThreadHost));
        rigs.back()->Start(static_cast<float>(kPacedRate), kPacedPeriod);
        rigs.back()->Resume();
    }

    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kPacedPeriod / kPacedRate));
    int overBudget = 0;
    int overBudgetWaited = 0; // periods over budget in which a render call waited
    int lastProgram = -1;
    std::thread audio([&] {
        Clock::time_point next = Clock::now();
        for (int p = 0; p < kPacedPeriods; ++p) {
            std::this_thread::sleep_until(next);
            const Clock::time_point begun = Clock::now();
            const uint32_t waitsBefore = WaitsOf(rigs);
            for (size_t i = 0; i < rigs.size(); ++i) {
                TestSynth& rig = *rigs[i];
                // Each instance changes every fourth period, the instances in turn; the slow
                // program every other time.
                const int phase = (p + static_cast<int>(i)) % 4;
                const int round = (p + static_cast<int>(i)) / 4;
                if (phase == 1) {
                    const int program = round % 2 == 0 ? kPacedSlowProgram : kPacedQuickProgram;
                    rig.SendMidi({{0xC0, program, 0}, {0x90, 60, 100}, {0x90, 64, 100}});
                    if (i == 0)
                        lastProgram = program;
                }
                if (phase == 3)
                    rig.SendMidi({{0x80, 60, 0}, {0x80, 64, 0}});
                for (int k = 0; k < kPacedPeriod / c.call; ++k)
                    rig.RenderBlock(c.call);
            }
            const bool over = Clock::now() - begun > period;
            overBudget += over ? 1 : 0;
            overBudgetWaited += over && WaitsOf(rigs) != waitsBefore ? 1 : 0;
            // The interface asks for the next period one period after the last one was due; a
            // period that ends late is followed at once by the next, and the periods it missed
            // are dropped, not rendered in a burst: a loaded machine never makes this host run
            // ahead of the wall clock.
            next = std::max(next + period, Clock::now());
        }
    });
    audio.join();

    EXPECT_EQ(WaitsOf(rigs), 0u) << "render calls waited for a change";
    // A period over budget only counts where a call waited: a slow machine may run over without
    // any wait, which is not the plug-in's doing.
    EXPECT_EQ(overBudgetWaited, 0) << "of " << overBudget << " periods over budget";
    std::printf("%d of %d periods over budget\n", overBudget, kPacedPeriods);
    // Every change was applied: the last one stands once the workers are done.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (rigs[0]->Synth().ProgramChangePending() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(rigs[0]->Dispatch(effGetProgram), lastProgram);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PacedInstances, ::testing::ValuesIn(kPacedCases),
                         [](const ::testing::TestParamInfo<PacedCase>& info) {
                             return std::string(info.param.name);
                         });
