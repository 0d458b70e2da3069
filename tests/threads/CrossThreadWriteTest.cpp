// Host writes from a second thread while the audio thread renders: every write is stored at once,
// its conversion reaches the engine by the next block, and no state a block reads is written
// meanwhile (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
// Parameters whose conversion reads a neighbour (delay mode, LFO sync), rebuilds multi-word
// effect state (reverb) or reallocates voices, plus two plain ones.
const int kHammered[] = {kParamDelayMIDI, kParamDelay1,     kParamLFO1Sync,
                         kParamLFO1Rate,  kParamReverbSize, kParamVoices,
                         kParamUnisono,   kParamEG1Sustain, kParamCutoff};
// Integer parameters store their rounded value once converted; the others store what is written.
bool Continuous(int k)
{
    return k != kParamDelayMIDI && k != kParamLFO1Sync && k != kParamVoices && k != kParamUnisono;
}
// The values every hammered parameter ends on.
float FinalValue(int i)
{
    return 0.1f + 0.08f * static_cast<float>(i);
}

// The plug-in opened at 44.1 kHz, answered by a host that is not measured (no CPU meter).
struct Synth : TestSynth
{
    Synth()
    {
        host.vendor = "Other";
        Open();
        effect = Effect();
        synth = &TestSynth::Synth();
    }
    EngineWord Value(int k) { return synth->GetEngine().Data.ValueRow[0][k]; }
    EngineWord Target(int k) { return synth->GetEngine().Data.TargetRow[0][k]; }
    AEffect* effect = nullptr;
    CVSTSynth* synth = nullptr;
};
} // namespace

TEST(CrossThreadWrites, HammeredWritesAndProgramChangesEndWhereASingleThreadEnds)
{
    Synth hammered;
    hammered.RenderBlock();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(300), right(300);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop.load()) {
            hammered.effect->processReplacing(hammered.effect, nullptr, outputs,
                                              100 + static_cast<int>(blocks % 200));
            blocks.fetch_add(1);
        }
    });

    // The render thread is the one that last rendered: wait for its first block, so that no
    // write from this thread is taken for a write from the render thread.
    while (blocks.load() == 0)
        std::this_thread::yield();

    unsigned state = 7;
    for (int round = 0; round < 3000; ++round) {
        state = state * 1664525u + 1013904223u;
        const int k = kHammered[state % std::size(kHammered)];
        const float x = static_cast<float>(state >> 8) / 16777216.0f;
        hammered.effect->setParameter(hammered.effect, k, x);
        // Stored at once: the write reads back before any block has run.
        if (Continuous(k)) {
            ASSERT_FLOAT_EQ(hammered.effect->getParameter(hammered.effect, k), x)
                << "parameter " << k;
        }
        if (round % 500 == 250)
            SpineTestHost::Dispatch(hammered.effect, effSetProgram, 0, (round / 500) % 4);
        // On a loaded machine the writes could all pass before the render thread runs: every
        // hundred writes wait for a block, so writes and blocks interleave.
        if (round % 100 == 99) {
            const long rendered = blocks.load();
            while (blocks.load() == rendered)
                std::this_thread::yield();
        }
    }
    SpineTestHost::Dispatch(hammered.effect, effSetProgram, 0, 2);
    for (size_t i = 0; i < std::size(kHammered); ++i)
        hammered.effect->setParameter(hammered.effect, kHammered[i],
                                      FinalValue(static_cast<int>(i)));
    const long seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 10);

    Synth reference;
    SpineTestHost::Dispatch(reference.effect, effSetProgram, 0, 2);
    for (size_t i = 0; i < std::size(kHammered); ++i)
        reference.effect->setParameter(reference.effect, kHammered[i],
                                       FinalValue(static_cast<int>(i)));

    for (size_t i = 0; i < std::size(kHammered); ++i) {
        const int k = kHammered[i];
        if (Continuous(k)) {
            EXPECT_FLOAT_EQ(hammered.effect->getParameter(hammered.effect, k),
                            FinalValue(static_cast<int>(i)));
        }
        if (k != kParamCutoff) {
            // Cutoff is smoothed: its value row moves on while blocks render.
            EXPECT_EQ(hammered.Value(k).i, reference.Value(k).i) << "value of parameter " << k;
        }
        EXPECT_EQ(hammered.Target(k).i, reference.Target(k).i) << "target of parameter " << k;
    }
    CEngineData& a = hammered.synth->GetEngine().Data;
    CEngineData& b = reference.synth->GetEngine().Data;
    EXPECT_EQ(a.VoiceCount, b.VoiceCount);
    EXPECT_EQ(a.GlobalValues[kGlobalReverbSize].i, b.GlobalValues[kGlobalReverbSize].i);
}

TEST(CrossThreadWrites, AWriteBeforeAnyRenderOrWhileMutedReachesTheEngineAtOnce)
{
    Synth synth;
    // No block has run: converted on the writing thread.
    synth.effect->setParameter(synth.effect, kParamUnisono, 0.5f);
    const int32_t unison = synth.Value(kParamUnisono).i;
    EXPECT_GT(unison, 1);
    // From another thread than the render thread, the write waits for the next block.
    synth.RenderBlock();
    std::thread([&] { synth.effect->setParameter(synth.effect, kParamUnisono, 0.1f); }).join();
    EXPECT_EQ(synth.Value(kParamUnisono).i, unison);
    synth.RenderBlock();
    EXPECT_NE(synth.Value(kParamUnisono).i, unison);
    // Suspended: nothing renders, so the other thread converts at once.
    SpineTestHost::Dispatch(synth.effect, effMainsChanged, 0, 0);
    std::thread([&] { synth.effect->setParameter(synth.effect, kParamUnisono, 0.5f); }).join();
    EXPECT_EQ(synth.Value(kParamUnisono).i, unison);
}
