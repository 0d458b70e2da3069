// A host that says nothing of how it renders, paced by an audio interface with 2048- or 4096-frame
// periods, renders several instances one after another on one thread, each period filled with
// calls of 4096, 256 or 64 frames; every instance changes over MIDI, with a chord, to a factory
// program that takes ten milliseconds or more to apply and back to a quicker one: no render call
// of the paced stream ever waits for a change, however many instances share the thread, also when
// one period comes late and the periods due meanwhile are rendered back to back, when the host
// settles two periods further ahead, and one second after an export (this program also runs
// under ThreadSanitizer).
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

constexpr double kPacedRate = 44100.0;
constexpr double kPacedSeconds = 3.0;
constexpr double kExportSeconds = 3.0;
// Finger Bass, among the factory programs that take longest to apply (10 ms here, 11-24 ms on a
// loaded two-core machine), and the first program, which takes a third of that.
constexpr int kPacedSlowProgram = 64;
constexpr int kPacedQuickProgram = 0;
// When a disturbance comes: a second and more into the stream, with as long to go.
constexpr double kDisturbedSeconds = 1.2;

enum class EDisturbance
{
    None,
    OnePeriodLate,       // one period comes `late` seconds late; the missed ones follow at once
    TwoPeriodsAhead,     // the host renders two periods ahead once and stays so far ahead
    OneSecondAfterExport // an export (audio rendered back to back), a second's stop, then paced
};

struct PacedCase
{
    const char* name;
    int instances;
    int period;
    int call; // frames per render call; a period is period / call calls to each instance
    EDisturbance disturbance = EDisturbance::None;
    double late = 0.0;
};

void PrintTo(const PacedCase& c, std::ostream* os)
{
    *os << c.name;
}

const PacedCase kPacedCases[] = {
    {"EightInstancesIn256FrameCalls", 8, 2048, 256},
    {"ThreeInstancesIn64FrameCalls", 3, 2048, 64},
    {"EightInstancesOne4096FramePeriodLate", 8, 4096, 4096, EDisturbance::OnePeriodLate, 0.2},
    {"SixteenInstancesIn64FrameCallsOnePeriodLate", 16, 2048, 64, EDisturbance::OnePeriodLate,
     0.25},
    {"EightInstancesTwo4096FramePeriodsFurtherAhead", 8, 4096, 4096, EDisturbance::TwoPeriodsAhead},
    {"EightInstancesOneSecondAfterAnExport", 8, 2048, 256, EDisturbance::OneSecondAfterExport},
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
        rigs.back()->Start(static_cast<float>(kPacedRate), c.period);
        rigs.back()->Resume();
    }

    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(c.period / kPacedRate));
    int periods = static_cast<int>(kPacedSeconds * kPacedRate / c.period);
    const int disturbed = static_cast<int>(kDisturbedSeconds * kPacedRate / c.period);
    int overBudget = 0;
    int overBudgetWaited = 0; // periods over budget in which a render call waited
    int lastProgram = -1;
    uint32_t pacedWaits = 0; // waits while the stream was paced
    // Each instance changes every fourth period, the instances in turn; the slow program every
    // other time.
    const auto renderPeriod = [&](int p) {
        for (size_t i = 0; i < rigs.size(); ++i) {
            TestSynth& rig = *rigs[i];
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
            for (int k = 0; k < c.period / c.call; ++k)
                rig.RenderBlock(c.call);
        }
    };
    std::thread audio([&] {
        int p = 0;
        if (c.disturbance == EDisturbance::OneSecondAfterExport) {
            // The export: three seconds of audio as fast as they render; it may wait. Then a
            // second's stop, and the paced stream from there.
            const int exported = static_cast<int>(kExportSeconds * kPacedRate / c.period);
            for (; p < exported; ++p)
                renderPeriod(p);
            periods += p;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const uint32_t waitsBefore = WaitsOf(rigs);
        Clock::time_point next = Clock::now();
        for (; p < periods; ++p) {
            std::this_thread::sleep_until(next);
            const Clock::time_point begun = Clock::now();
            const uint32_t waitsThen = WaitsOf(rigs);
            int burst = 1;
            if (p == disturbed && c.disturbance == EDisturbance::OnePeriodLate) {
                // The period comes late; the ones due meanwhile follow at once.
                std::this_thread::sleep_for(std::chrono::duration<double>(c.late));
                burst += static_cast<int>(c.late * kPacedRate / c.period);
            }
            if (p == disturbed && c.disturbance == EDisturbance::TwoPeriodsAhead)
                burst += 2;
            for (int b = 0; b < burst && p < periods; ++b, ++p)
                renderPeriod(p);
            --p;
            const bool over = Clock::now() - begun > period * burst;
            overBudget += over ? 1 : 0;
            overBudgetWaited += over && WaitsOf(rigs) != waitsThen ? 1 : 0;
            // The interface asks for the next period one period after the last one was due; a
            // period that ends late is followed at once by the next, and the periods it missed
            // are dropped, not rendered in a burst: a loaded machine never makes this host run
            // ahead of the wall clock. A host two periods ahead stays so far ahead.
            const int rendered = c.disturbance == EDisturbance::TwoPeriodsAhead ? 1 : burst;
            next = std::max(next + period * rendered, Clock::now());
        }
        pacedWaits = WaitsOf(rigs) - waitsBefore;
    });
    audio.join();

    EXPECT_EQ(pacedWaits, 0u) << "render calls of the paced stream waited for a change";
    // A period over budget only counts where a call waited: a slow machine may run over without
    // any wait, which is not the plug-in's doing.
    EXPECT_EQ(overBudgetWaited, 0) << "of " << overBudget << " periods over budget";
    std::printf("%d of %d periods over budget\n", overBudget, periods);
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
