// What the stages after the analysis passes take on the heap at their most, against what the
// analysis's memory budget counts for them: the track cleaning, and each import (harmonic, rebuilt,
// complex, the partial tracker's) with the part's new data set and its written file.
#include "analysis/AnalysisBudget.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/CleanTracks.h"
#include "analysis/SMSAnalyzer.h"
#include "engine/ResynatorFile.h"
#include "support/HarmonicTone.h"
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

// Twelve harmonics of 110 Hz: a harmonic import of a hundred partials and more.
std::vector<float> StageTone(double seconds)
{
    return HarmonicTone(110.0, 12, 0.3, seconds, kStageRate);
}

// Beyond what the budget counts for an import, the file is written through one piece and a few
// small records live a moment (the stream's buffer, a residual's copy, the slot tables read
// back): the fixed part of the budget holds them.
constexpr std::size_t kImportExtraBytes = CResynatorFile::kBodyPieceBytes + (64u << 10);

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
// than the working bytes the budget counts for it, and cleans: the short tracks go.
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

    ODSP::CleanTracks cleaner;
    mAnalyzer.ConfigureTrackCleaner(cleaner);
    ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
    cleaner.Do(segment);
    count.Stop();
    const std::uint64_t counted =
        ODSP::CleanTracks::WorkingBytes(static_cast<std::uint64_t>(segment.GetFrameCount()),
                                        indexed, static_cast<std::uint64_t>(highest) + 1);
    EXPECT_LE(count.PeakBytes(), counted);
    EXPECT_LT(static_cast<ODSP::TIndex>(cleaner.GetTrajectories().Size()), highest + 1);
}

// Each import holds on the heap, beside the file's piece and a few small records, no more than
// the need it reports to the analysis's budget: the part's new layers, a rebuild's scratch set,
// the complex import's lists.
TEST_F(AnalysisStageMemory, ImportsTakeAtMostWhatTheyCount)
{
    const struct
    {
        int type;
        bool noise;
    } cases[] = {{CSMSAnalyzer::kHarmonicI, false},
                 {CSMSAnalyzer::kHarmonicII, false},
                 {CSMSAnalyzer::kWavetable, false},
                 {CSMSAnalyzer::kComplex, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(Analyse(c.type, c.noise ? StageNoise(0.5) : StageTone(0.5), "import.wav"));
        // The part without layers: the import's new ones are all it adds.
        Part().Clear();
        CPIBase::ImportMemory memory;
        const float frameDuration = 256.0f / kStageRate;
        ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
        if (c.type == CSMSAnalyzer::kComplex)
            mPi->ImportComplexAnalysis(mAnalyzer.GetSegment(), 0, frameDuration, "User\\import.ord",
                                       &memory);
        else
            mPi->ImportAnalysis(c.type, mAnalyzer.GetSegment(), 0, frameDuration,
                                "User\\import.ord", &memory);
        count.Stop();
        ASSERT_FALSE(memory.refused);
        EXPECT_GT(Part().GetPartialCount(), 100);
        EXPECT_LE(count.PeakBytes(), memory.bytes + kImportExtraBytes)
            << "counted " << memory.bytes;
    }

    // The partial tracker's import, through the analyser: its peak grows by the import's need.
    ASSERT_TRUE(Analyse(CSMSAnalyzer::kPartialTracks, StageTone(1.0), "tracks.wav"));
    const std::uint64_t before = mAnalyzer.GetPeakBytes();
    Part().Clear();
    ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
    mAnalyzer.ImportResult(*mPi, 0);
    count.Stop();
    ASSERT_TRUE(Part().HasData());
    EXPECT_LE(count.PeakBytes(), mAnalyzer.GetPeakBytes() - before + kImportExtraBytes);
}
