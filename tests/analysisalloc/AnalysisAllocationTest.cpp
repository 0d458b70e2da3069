// The sample analysis takes its frames' storage once per analysis: a sound four times as long
// makes no more heap allocations (beyond a small constant) while it is analysed.
#include "analysis/SMSAnalyzer.h"
#include "support/HarmonicTone.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/WavWriter.h"
#include "support/alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {
constexpr int kToneRate = 44100;

// A 16-bit WAV of a steady harmonic tone: eight harmonics of 220 Hz at 1/k amplitude, so that
// every frame finds the same peaks whatever the sound's length.
std::string WriteTone(const std::string& folder, int seconds)
{
    const std::string path = folder + "/tone" + std::to_string(seconds) + "s.wav";
    const std::vector<float> samples = HarmonicTone(220.0, 8, 0.35, seconds, kToneRate);
    return WritePcm16WavFile(path, samples, kToneRate) ? path : std::string();
}

struct PassAllocations
{
    bool finished = false;
    int frames = 0;
    std::size_t allocations = 0;
};

// Starts the analyser on the file (reading it is not counted), then counts the allocations of
// every slice to the end, the second pass included for the two-pass sound types.
PassAllocations Analyse(int soundType, const std::string& path)
{
    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(path);
    CSMSAnalyzer analyzer;
    analyzer.SetSoundType(soundType);
    PassAllocations result;
    if (!analyzer.Start(10))
        return result;
    {
        ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
        while (analyzer.ProcessSlice()) { }
        if (analyzer.StartSecondPass(10))
            while (analyzer.ProcessSlice()) { }
        result.allocations = count.Stop();
    }
    result.finished = analyzer.IsFinished();
    result.frames = analyzer.GetFrameCount();
    return result;
}

class AnalysisAllocations : public ::testing::TestWithParam<int>
{ };
} // namespace

TEST_P(AnalysisAllocations, LongerSoundAllocatesNoMore)
{
    TempDataFolder folder;
    const PassAllocations shortTone = Analyse(GetParam(), WriteTone(folder.Root(), 2));
    const PassAllocations longTone = Analyse(GetParam(), WriteTone(folder.Root(), 8));
    ASSERT_TRUE(shortTone.finished);
    ASSERT_TRUE(longTone.finished);
    // About 345 and 1380 frames: one allocation a frame would show as a thousand more.
    ASSERT_GT(longTone.frames, 3 * shortTone.frames);
    EXPECT_LE(longTone.allocations, shortTone.allocations + 16)
        << "2 s: " << shortTone.allocations << ", 8 s: " << longTone.allocations;
}

// Harmonic I, Complex, Noise, Harmonic II (two passes), Wavetable (two passes).
INSTANTIATE_TEST_SUITE_P(SoundTypes, AnalysisAllocations, ::testing::Values(1, 2, 3, 5, 6));
