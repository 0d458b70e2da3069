// A host's generic editor asks for the parameters' texts on its user-interface thread while
// automation plays on the audio thread. The texts are built from the program's stored values, not
// from the engine rows the render converts into: they show a value as soon as it is written,
// they are read without a race (this program also runs under ThreadSanitizer), and they read as
// those of an instance given the same values at rest.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

// Parameters whose texts show what their conversion gives the engine, and the tempo-sync
// switches with the rates and times beside them.
const int kTextAutomated[] = {
    kParamEnsemble,      kParamMFxRate,    kParamMFxDelay,    kParamMFxFeedback, kParamMFxLevel,
    kParamDelayFeedback, kParamDelayLevel, kParamDelayCutoff, kParamDistCutoff,  kParamDistTone,
    kParamEGTime,        kParamEG1Sustain, kParamEG2Sustain,  kParamEG3Sustain,  kParamEG4Sustain,
    kParamMFxSync,       kParamDelayMIDI,  kParamDelay1,      kParamLFO1Sync,    kParamLFO1Rate,
};

// The value automation ends on for each automated parameter.
float TextFinalValue(size_t i)
{
    return 0.05f + 0.045f * static_cast<float>(i);
}

std::string HostText(const TestSynth& rig, int index)
{
    char text[64];
    std::memset(text, 0x7f, sizeof text);
    rig.Dispatch(effGetParamDisplay, index, 0, text);
    text[sizeof text - 1] = 0;
    return text;
}

// A host shows at most kVstMaxParamStrLen characters: printable, and something.
bool SaneHostText(const std::string& text)
{
    if (text.empty() || text.size() > static_cast<size_t>(kVstMaxParamStrLen))
        return false;
    for (char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

bool OpenTextInstance(TestSynth& rig)
{
    if (!rig.Build(&WindowThreadHost))
        return false;
    rig.Start(44100.0f, 256);
    rig.Resume();
    return true;
}

} // namespace

TEST(ParameterTextsWhileAutomating, ATextShowsTheValueWrittenBeforeTheRenderConvertsIt)
{
    // The render converts a write at its next block; the text the host asks for meanwhile
    // already shows the written value, as an instance that converted it at once does.
    TestSynth rig;
    TestSynth quiet;
    ASSERT_TRUE(OpenTextInstance(rig));
    ASSERT_TRUE(OpenTextInstance(quiet));
    rig.RenderBlock(256);
    for (size_t i = 0; i < std::size(kTextAutomated); ++i) {
        const int k = kTextAutomated[i];
        for (const float x : {TextFinalValue(i), 0.9f - TextFinalValue(i)}) {
            rig.SetParameter(k, x);
            quiet.SetParameter(k, x);
            EXPECT_EQ(HostText(rig, k), HostText(quiet, k)) << "parameter " << k << " at " << x;
            rig.RenderBlock(256);
        }
    }
}

TEST(ParameterTextsWhileAutomating, EveryTextIsSaneWhileTheAudioThreadAutomates)
{
    TestSynth rig;
    ASSERT_TRUE(OpenTextInstance(rig));
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        unsigned state = 5;
        while (!stop.load()) {
            for (const int k : kTextAutomated) {
                state = state * 1664525u + 1013904223u;
                effect->setParameter(effect, k, static_cast<float>(state >> 8) / 16777216.0f);
            }
            effect->processReplacing(effect, nullptr, outputs, 256);
            blocks.fetch_add(1);
        }
        // The automation ends on known values.
        for (size_t i = 0; i < std::size(kTextAutomated); ++i)
            effect->setParameter(effect, kTextAutomated[i], TextFinalValue(i));
        effect->processReplacing(effect, nullptr, outputs, 256);
    });

    // The host's generic editor reads every text, again and again, while blocks go on.
    int rounds = 0;
    int insane = 0;
    std::string firstInsane;
    const long target = 200;
    while (blocks.load() < target || rounds < 20) {
        for (int k = 0; k < kParamHostCount; ++k) {
            const std::string text = HostText(rig, k);
            if (!SaneHostText(text) && insane++ == 0)
                firstInsane = "parameter " + std::to_string(k) + ": \"" + text + "\"";
        }
        ++rounds;
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(insane, 0) << firstInsane;

    // Afterwards every text reads as in an instance that was given the final values at rest.
    TestSynth quiet;
    ASSERT_TRUE(OpenTextInstance(quiet));
    for (size_t i = 0; i < std::size(kTextAutomated); ++i)
        quiet.SetParameter(kTextAutomated[i], TextFinalValue(i));
    for (int k = 0; k < kParamHostCount; ++k)
        EXPECT_EQ(HostText(rig, k), HostText(quiet, k)) << "parameter " << k;
}
