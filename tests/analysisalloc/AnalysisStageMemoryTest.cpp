// What the stages after the analysis passes take on the heap at their most, against what they
// declare they take: the track cleaning.
#include "analysis/AnalysisFixture.h"
#include "analysis/CleanTracks.h"
#include "analysis/SMSAnalyzer.h"
#include "odsp/SimplifyTracksConfig.h"
#include "support/alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {
constexpr int kStageRate = 44100;

// White noise at half scale from a fixed generator: free tracking finds hundreds of short
// tracks in every frame.
std::vector<float> StageNoise(double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kStageRate));
    std::uint32_t state = 2024;
    for (float& x : out) {
        state = state * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

class AnalysisStageMemory : public analysistest::PartFixture
{
protected:
    // The whole analysis of the sound (both passes of the two-pass types); true when finished.
    bool Analyse(int type, const std::vector<float>& samples, const char* name)
    {
        const std::string path = mSounds + name;
        analysistest::WriteWav(path, samples, 1, SF_FORMAT_PCM_16);
        mDialogs.QueueChoice(path);
        mAnalyzer.SetSoundType(type);
        if (!mAnalyzer.Start(10))
            return false;
        while (mAnalyzer.ProcessSlice()) { }
        if (mAnalyzer.StartSecondPass(10))
            while (mAnalyzer.ProcessSlice()) { }
        return mAnalyzer.IsFinished();
    }

    CSMSAnalyzer mAnalyzer;
};
} // namespace

// The cleaning of free tracks in noise (thousands of tracks, most of them short) holds no more
// than its working bytes, and cleans: the short tracks go.
TEST_F(AnalysisStageMemory, CleaningTakesAtMostItsWorkingBytes)
{
    // Sound type 3 leaves its tracks uncleaned.
    ASSERT_TRUE(Analyse(CSMSAnalyzer::kNoise, StageNoise(1.0), "noise.wav"));
    ODSP::Segment& segment = mAnalyzer.GetSegment();
    std::uint64_t indexed = 0;
    ODSP::TIndex highest = -1;
    for (ODSP::TIndex f = 0; f < segment.GetFrameCount(); ++f) {
        const ODSP::SpectralPeakArray& peaks = segment.GetFrame(f).GetSpectralPeakArray();
        const ODSP::IndexArray& index = peaks.GetIndexArray();
        for (ODSP::TIndex i = 0; i < std::min(index.Size(), peaks.GetPeakCount()); ++i)
            if (index[i] != -1) {
                ++indexed;
                highest = std::max(highest, index[i]);
            }
    }
    ASSERT_GT(highest, 1000);

    ODSP::SimplifyTracksConfig config;
    config.SetSamplingRate(kStageRate);
    config.SetSpecSize(2049);
    config.SetFreqDev(20);
    config.SetMaxDropOut(2);
    config.SetMinLength(4);
    ODSP::CleanTracks cleaner;
    cleaner.Configure(config);
    cleaner.Start();
    ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
    cleaner.Do(segment);
    count.Stop();
    const std::uint64_t counted =
        ODSP::CleanTracks::WorkingBytes(static_cast<std::uint64_t>(segment.GetFrameCount()),
                                        indexed, static_cast<std::uint64_t>(highest) + 1);
    EXPECT_LE(count.PeakBytes(), counted);
    EXPECT_LT(static_cast<ODSP::TIndex>(cleaner.GetTrajectories().Size()), highest + 1);
}
