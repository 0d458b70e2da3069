// Host parameter calls on a second thread, and automation played on the audio thread itself,
// while MIDI program changes and notes stream in on the audio thread and are applied by the
// host's idle calls or by the plug-in's worker: no program change runs at the same time as a
// parameter call, no block reads engine state another thread is writing (this program also runs
// under ThreadSanitizer), and the values written last are the ones that sound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <ostream>
#include <vector>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {

struct ParameterRaceCase
{
    const char* name;
    bool idleCalls;      // the host sends effIdle from its user-interface thread
    bool audioAutomates; // the host plays automation on its audio thread as well
};

// The case by its name in GoogleTest's messages.
void PrintTo(const ParameterRaceCase& c, std::ostream* os)
{
    *os << c.name;
}

const ParameterRaceCase kParameterRaceCases[] = {
    {"IdleCalls", true, false},
    {"NoIdleCalls", false, false},
    {"AudioAutomationWithIdleCalls", true, true},
    {"AudioAutomationWithoutIdleCalls", false, true},
};

constexpr int kRaceHostParams = 120;  // the indexes both threads write and read
constexpr int kStreamedPrograms = 16; // the stream cycles through programs 0..15
constexpr int kUntouchedProgram = 30; // never current while values are written
constexpr int kRaceBlock = 256;

unsigned NextState(unsigned state)
{
    return state * 1664525u + 1013904223u;
}

float ValueOf(unsigned state)
{
    return static_cast<float>((state >> 8) & 1023u) / 1023.0f;
}

// The plug-in opened at 44.1 kHz with 256-frame blocks, answered by a host that is not measured.
struct RaceSynth : TestSynth
{
    RaceSynth()
    {
        host.vendor = "Other";
        opened = Open(44100.0f, kRaceBlock);
    }
    EngineWord Target(int k) { return Engine().Data.TargetRow[0][k]; }
    bool opened = false;
};

class ParameterCallsDuringProgramChanges : public ::testing::TestWithParam<ParameterRaceCase>
{ };

} // namespace

TEST_P(ParameterCallsDuringProgramChanges, NothingRacesAndTheLastValuesSound)
{
    const ParameterRaceCase& c = GetParam();
    RaceSynth rig;
    ASSERT_TRUE(rig.opened);
    AEffect* effect = rig.Effect();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(kRaceBlock), right(kRaceBlock);
        float* outputs[2] = {left.data(), right.data()};
        unsigned state = 12345;
        for (long b = 0; !stop.load(); ++b) {
            // A program change every second block, with a note it cuts short and a release.
            if (b % 2 == 0) {
                const int key = 60 + static_cast<int>(b % 12);
                rig.SendMidi({{0xC0, static_cast<int>((b / 2) % kStreamedPrograms), 0},
                              {0x90, key, 100, 10},
                              {0x80, key, 0, 200}});
            }
            if (c.audioAutomates) {
                for (int i = 0; i < 4; ++i) {
                    state = NextState(state);
                    const int k = static_cast<int>((state >> 20) % kRaceHostParams);
                    effect->setParameter(effect, k, ValueOf(state));
                    (void)effect->getParameter(effect, (k * 7) % kRaceHostParams);
                }
            }
            effect->processReplacing(effect, nullptr, outputs, kRaceBlock);
            blocks.fetch_add(1);
            // A little faster than real time (256 frames last 5.8 ms).
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // The render thread is the audio thread the plug-in knows before this thread calls it.
    while (blocks.load() == 0)
        std::this_thread::yield();

    // This thread is the host's user-interface thread: parameter writes and reads on indexes
    // 0..119 and, where the host sends them, idle calls.
    std::set<VstIntPtr> programsSeen;
    unsigned state = 777;
    for (int round = 0; round < 4000; ++round) {
        state = NextState(state);
        const int k = static_cast<int>((state >> 20) % kRaceHostParams);
        effect->setParameter(effect, k, ValueOf(state));
        (void)effect->getParameter(effect, (k * 13) % kRaceHostParams);
        if (c.idleCalls && round % 10 == 0)
            rig.Dispatch(effIdle);
        if (round % 100 == 99) {
            programsSeen.insert(rig.Dispatch(effGetProgram));
            // Writes and blocks interleave even when this thread runs far ahead.
            const long rendered = blocks.load();
            while (blocks.load() < rendered + 2)
                std::this_thread::yield();
        }
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(programsSeen.size(), 2u) << "the program changes were not applied meanwhile";

    // A last change to a program nobody wrote to, applied while this thread renders; then one
    // last value from a thread of the host's user interface and one from the audio thread.
    rig.SendMidi({{0xC0, kUntouchedProgram, 0}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rig.Dispatch(effGetProgram) != kUntouchedProgram &&
           std::chrono::steady_clock::now() < deadline) {
        rig.RenderBlock(kRaceBlock);
        if (c.idleCalls)
            rig.Dispatch(effIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(rig.Dispatch(effGetProgram), kUntouchedProgram);
    std::thread([&] { effect->setParameter(effect, kParamCutoff, 0.3f); }).join();
    effect->setParameter(effect, kParamResonance, 0.6f);
    rig.RenderBlock(kRaceBlock);
    rig.RenderBlock(kRaceBlock);

    RaceSynth reference;
    ASSERT_TRUE(reference.opened);
    reference.SetProgram(kUntouchedProgram);
    reference.SetParameter(kParamCutoff, 0.3f);
    reference.SetParameter(kParamResonance, 0.6f);
    reference.RenderBlock(kRaceBlock);
    reference.RenderBlock(kRaceBlock);
    for (int k = 0; k < kParamCount; ++k) {
        EXPECT_EQ(rig.GetParameter(k), reference.GetParameter(k)) << "stored value of " << k;
        EXPECT_EQ(rig.Target(k).i, reference.Target(k).i) << "engine target of " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ParameterCallsDuringProgramChanges,
                         ::testing::ValuesIn(kParameterRaceCases),
                         [](const ::testing::TestParamInfo<ParameterRaceCase>& info) {
                             return std::string(info.param.name);
                         });
