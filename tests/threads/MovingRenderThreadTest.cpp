// A host that renders one instance on three threads in turn, block by block, as Ardour does once a
// session has two tracks, and plays automation on whichever thread renders, reading each value
// back, while its user-interface thread changes programs (its own program call, chunks, MIDI
// program changes served by the worker) and ticks an open editor: no rendering thread ever
// waits for the plug-in's user-interface section, and every read-back answers the value just
// written (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/UserInterfaceSection.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kMovingBlock = 256;
constexpr int kRenderThreads = 3;
constexpr long kMovingBlocks = 1500;

// Parameters a host automates whose stored value is the host value scaled (no rounding, no
// neighbour that clamps them), so a read-back answers exactly what a quiet instance answers.
const int kAutomated[] = {kParamCutoff,     kParamResonance,  kParamEG1Attack, kParamEG1Decay,
                          kParamEG1Sustain, kParamEG1Release, kParamLFO1Rate,  kParamVolume};

unsigned NextMovingState(unsigned state)
{
    return state * 1664525u + 1013904223u;
}

} // namespace

TEST(MovingRenderThread, NoRenderingThreadWaitsAndEveryReadBackIsTheValueWritten)
{
    TestSynth rig;
    ASSERT_TRUE(rig.Build(&RealTimeThreadHost));
    rig.Start(44100.0f, kMovingBlock);
    rig.Resume();
    AEffect* effect = rig.Effect();
    CVSTSynth& synth = rig.Synth();
    // What a quiet instance reads back after the same write.
    TestSynth quiet;
    ASSERT_TRUE(quiet.Build(&RealTimeThreadHost));
    quiet.Start(44100.0f, kMovingBlock);
    quiet.Resume();

    // The chunks the host restores now and then.
    void* data = nullptr;
    const auto programSize = rig.Dispatch(effGetChunk, 1, 0, &data);
    ASSERT_GT(programSize, 0);
    const std::vector<uint8_t> programChunk(static_cast<const uint8_t*>(data),
                                            static_cast<const uint8_t*>(data) + programSize);
    const auto bankSize = rig.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(bankSize, 0);
    const std::vector<uint8_t> bankChunk(static_cast<const uint8_t*>(data),
                                         static_cast<const uint8_t*>(data) + bankSize);

    std::atomic<long> turn{0};
    std::atomic<int> mismatches{0};
    std::atomic<int> readBacks{0};
    uint32_t waits[kRenderThreads] = {};
    std::vector<std::thread> renderers;
    for (int t = 0; t < kRenderThreads; ++t) {
        renderers.emplace_back([&, t] {
            std::vector<float> left(kMovingBlock), right(kMovingBlock);
            float* outputs[2] = {left.data(), right.data()};
            unsigned state = 100u + static_cast<unsigned>(t);
            for (;;) {
                long n = turn.load();
                while (n < kMovingBlocks && n % kRenderThreads != t) {
                    std::this_thread::yield();
                    n = turn.load();
                }
                if (n >= kMovingBlocks)
                    break;
                // A MIDI program change every eighth block, with a note it cuts short.
                if (n % 8 == 0)
                    rig.SendMidi({{0xC0, static_cast<int>((n / 8) % 16), 0},
                                  {0x90, 60 + static_cast<int>(n % 12), 100, 10},
                                  {0x80, 60 + static_cast<int>(n % 12), 0, 200}});
                for (int i = 0; i < 4; ++i) {
                    state = NextMovingState(state);
                    const int k = kAutomated[(state >> 16) % std::size(kAutomated)];
                    const float v = static_cast<float>((state >> 8) & 1023u) / 1023.0f;
                    quiet.SetParameter(k, v);
                    const float expected = quiet.GetParameter(k);
                    const uint32_t before = synth.ValuesReplaced();
                    effect->setParameter(effect, k, v);
                    const float read = effect->getParameter(effect, k);
                    // A program change that replaced the values in between answers its own.
                    if (synth.ValuesReplaced() != before)
                        continue;
                    readBacks.fetch_add(1);
                    if (read != expected)
                        mismatches.fetch_add(1);
                }
                effect->processReplacing(effect, nullptr, outputs, kMovingBlock);
                turn.store(n + 1);
            }
            waits[t] = CUserInterfaceSection::WaitsOnThisThread();
        });
    }

    // The host's user-interface thread: an editor open and ticked, program calls and chunks;
    // now and then the editor closes for a while, and the worker serves the MIDI changes.
    ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    bool editorOpen = true;
    for (int round = 0; turn.load() < kMovingBlocks; ++round) {
        switch (round % 6) {
        case 0: rig.SetProgram(round % 24); break;
        case 2:
            rig.Dispatch(effSetChunk, 1, programSize, const_cast<uint8_t*>(programChunk.data()));
            break;
        case 4:
            if (round % 60 == 4)
                rig.Dispatch(effSetChunk, 0, bankSize, const_cast<uint8_t*>(bankChunk.data()));
            break;
        default: break;
        }
        if (round % 40 == 20) {
            rig.Dispatch(editorOpen ? effEditClose : effEditOpen);
            editorOpen = !editorOpen;
        }
        if (editorOpen)
            rig.Dispatch(effEditIdle);
        (void)rig.Dispatch(effGetProgram);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    for (std::thread& r : renderers)
        r.join();
    if (editorOpen)
        rig.Dispatch(effEditClose);

    for (int t = 0; t < kRenderThreads; ++t)
        EXPECT_EQ(waits[t], 0u) << "rendering thread " << t << " waited for the section";
    EXPECT_EQ(mismatches.load(), 0) << "of " << readBacks.load() << " read-backs";
    EXPECT_GT(readBacks.load(), static_cast<int>(kMovingBlocks));
}
