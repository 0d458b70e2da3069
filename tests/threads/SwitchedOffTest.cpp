// A host that switches the plug-in off (effMainsChanged 0) and then chooses programs and sets the
// sample rate, as hosts do while they reconfigure: the plug-in stays silent until it is switched
// on again, and nothing the render reads is written meanwhile (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
constexpr int kOffBlock = 256;

float Peak(const TestSynth& rig, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(rig.Left()[static_cast<size_t>(i)]));
    return peak;
}
} // namespace

TEST(SwitchedOff, AProgramChangeLeavesThePluginSilentUntilSwitchedOn)
{
    // A steady tone fed into part 0 stands for what the part plays.
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, kOffBlock));
    auto tone = [](void*, float* mix, int frames) {
        for (int f = 0; f < frames; ++f)
            mix[f] = 0.25f;
    };
    auto peakOver = [&](int blocks) {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            rig.RenderBlock(kOffBlock);
            peak = std::max(peak, Peak(rig, kOffBlock));
        }
        return peak;
    };
    FeedPartZero(rig.Engine(), tone, nullptr);
    ASSERT_GT(peakOver(20), 0.01f) << "the tone does not reach the output";
    rig.Suspend();
    (void)peakOver(20); // the output fades out
    for (int program : {44, 45}) {
        rig.SetProgram(program);
        FeedPartZero(rig.Engine(), tone, nullptr);
        EXPECT_TRUE(rig.Synth().IsMuted()) << "program " << program;
        EXPECT_EQ(peakOver(20), 0.0f)
            << "the plug-in sounded while switched off, program " << program;
    }
    // Switched on, it plays.
    rig.Resume();
    EXPECT_FALSE(rig.Synth().IsMuted());
    EXPECT_GT(peakOver(20), 0.01f);
    FeedPartZero(rig.Engine(), nullptr, nullptr);
}

TEST(SwitchedOff, ProgramsAndSampleRatesChangedWhileTheRenderGoesOnDoNotRace)
{
    // Some hosts keep calling the render while the plug-in is switched off; their user-interface
    // thread meanwhile changes programs and the sample rate, which relies on the switch-off.
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, kOffBlock));
    rig.RenderBlock(kOffBlock);
    rig.Suspend();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(kOffBlock), right(kOffBlock);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        while (!stop.load()) {
            effect->processReplacing(effect, nullptr, outputs, kOffBlock);
            blocks.fetch_add(1);
        }
    });
    while (blocks.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 60; ++round) {
        rig.SetProgram(round % 8);
        rig.Dispatch(effSetSampleRate, 0, 0, nullptr, round % 2 == 0 ? 48000.0f : 44100.0f);
        const long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
        EXPECT_TRUE(rig.Synth().IsMuted());
    }
    stop.store(true);
    audio.join();
}
