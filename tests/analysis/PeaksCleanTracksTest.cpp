// Track cleaning over a segment: short tracks removed, numbering made dense, untracked peaks
// left alone, repeated runs stable, and the join of linked tracks.
#include "analysis/CleanTracks.h"

#include "odsp/SimplifyTracksConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ODSP;

struct P
{
    TIndex id;
    float freq;
};

using FrameDef = std::vector<P>;

// A segment with one frame per description; each peak's magnitude is -10 - frame, its bin position
// its frequency / 10.
Segment MakeSegment(const std::vector<FrameDef>& frames)
{
    Segment segment;
    for (std::size_t j = 0; j < frames.size(); ++j) {
        Frame frame;
        frame.AddSpectralPeakArray();
        frame.UpdateLayout();
        frame.SetCenterTime(static_cast<TData>(j));
        SpectralPeakArray& peaks = frame.GetSpectralPeakArray();
        peaks.AddIndexArray();
        peaks.UpdateLayout();
        peaks.SetnMaxPeaks(16);
        for (const P& p : frames[j]) {
            SpectralPeak peak;
            peaks.MatchPeakAttributes(peak);
            peak.SetFreq(p.freq);
            peak.SetMag(-10.0f - static_cast<float>(j));
            peak.SetBinPos(p.freq / 10);
            peak.SetPhase(0);
            peak.SetBinWidth(2);
            peaks.AddPeak(peak, true, p.id);
        }
        segment.AddFrame(frame);
    }
    return segment;
}

// The (index, frequency) pairs of every frame.
std::vector<FrameDef> Contents(Segment& segment)
{
    std::vector<FrameDef> out;
    for (TIndex j = 0; j < segment.GetFrameCount(); ++j) {
        SpectralPeakArray& peaks = segment.GetFrame(j).GetSpectralPeakArray();
        FrameDef frame;
        for (TIndex i = 0; i < peaks.GetPeakCount(); ++i)
            frame.push_back(
                {peaks.HasIndexArray() ? peaks.GetIndexArray()[i] : -2, peaks.GetFreqBuffer()[i]});
        out.push_back(frame);
    }
    return out;
}

void ExpectContents(Segment& segment, const std::vector<FrameDef>& expected, const char* name)
{
    const std::vector<FrameDef> got = Contents(segment);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t j = 0; j < got.size(); ++j) {
        ASSERT_EQ(got[j].size(), expected[j].size()) << name << " frame " << j;
        for (std::size_t i = 0; i < got[j].size(); ++i) {
            EXPECT_EQ(got[j][i].id, expected[j][i].id) << name << " frame " << j << " peak " << i;
            EXPECT_EQ(got[j][i].freq, expected[j][i].freq)
                << name << " frame " << j << " peak " << i;
        }
    }
}

CleanTracksConfig MinLength(TSize n)
{
    CleanTracksConfig cfg;
    cfg.SetMinLength(n);
    return cfg;
}

TEST(CleanTracks, ConfigurationDefaultsAndSimplifyConfig)
{
    // Both configuration classes default to 3, 3, 20, 44100, 22050; the cleaner takes the
    // values of either.
    SimplifyTracksConfig simplify;
    EXPECT_EQ(simplify.GetMaxDropOut(), 3);
    EXPECT_EQ(simplify.GetMinLength(), 3);
    EXPECT_EQ(simplify.GetFreqDev(), 20.0f);
    EXPECT_EQ(simplify.GetSamplingRate(), 44100.0f);
    EXPECT_EQ(simplify.GetSpecSize(), 22050);

    CleanTracks cleaner;
    EXPECT_STREQ(cleaner.GetClassName(), "CleanTracks");
    EXPECT_EQ(cleaner.GetExecState(), Processing::Ready);
    EXPECT_FALSE(cleaner.Do());
    const auto& defaults = dynamic_cast<const CleanTracksConfig&>(cleaner.GetConfig());
    EXPECT_EQ(defaults.GetMinLength(), 3);
    EXPECT_EQ(defaults.GetSpecSize(), 22050);

    simplify.SetMaxDropOut(2);
    simplify.SetMinLength(4);
    simplify.SetSamplingRate(48000);
    simplify.SetSpecSize(2049);
    EXPECT_TRUE(cleaner.Configure(simplify));
    const auto& taken = dynamic_cast<const CleanTracksConfig&>(cleaner.GetConfig());
    EXPECT_EQ(taken.GetMaxDropOut(), 2);
    EXPECT_EQ(taken.GetMinLength(), 4);
    EXPECT_EQ(taken.GetFreqDev(), 20.0f);
    EXPECT_EQ(taken.GetSamplingRate(), 48000.0f);
    EXPECT_EQ(taken.GetSpecSize(), 2049);
    EXPECT_EQ(cleaner.GetTrajectories().GetCapacity(), 100);
}

TEST(CleanTracks, CleansSegments)
{
    // With MinLength 4: tracks present in fewer than four frames lose every peak (two short
    // ones side by side included), longer ones keep all; a track that disappears and comes
    // back under the same index counts all its peaks; the survivors are renumbered 0, 1, ...
    // in order of first appearance; untracked peaks (-1) stay as they are.
    struct Case
    {
        const char* name;
        std::vector<FrameDef> input;
        std::vector<FrameDef> expected;
    };
    const Case cases[] = {
        {"nothing tracked",
         {{{-1, 100}, {-1, 200}}, {{-1, 110}}, {}},
         {{{-1, 100}, {-1, 200}}, {{-1, 110}}, {}}},
        {"three frames removed, four kept",
         {{{5, 100}, {6, 200}}, {{5, 101}, {6, 201}}, {{5, 102}, {6, 202}}, {{6, 203}}},
         {{{0, 200}}, {{0, 201}}, {{0, 202}}, {{0, 203}}}},
        {"two short neighbours",
         {{{1, 100}, {2, 150}, {3, 200}, {4, 300}},
          {{1, 101}, {2, 151}, {3, 201}, {4, 301}},
          {{1, 102}, {4, 302}},
          {{1, 103}, {4, 303}}},
         {{{0, 100}, {1, 300}}, {{0, 101}, {1, 301}}, {{0, 102}, {1, 302}}, {{0, 103}, {1, 303}}}},
        {"gap under one index",
         {{{7, 100}}, {{7, 101}}, {}, {{7, 103}}, {{7, 104}}},
         {{{0, 100}}, {{0, 101}}, {}, {{0, 103}}, {{0, 104}}}},
        {"order of first appearance",
         {{{9, 500}}, {{9, 501}, {3, 50}}, {{9, 502}, {3, 51}}, {{9, 503}, {3, 52}}, {{3, 53}}},
         {{{0, 500}}, {{0, 501}, {1, 50}}, {{0, 502}, {1, 51}}, {{0, 503}, {1, 52}}, {{1, 53}}}},
        {"untracked peaks kept",
         {{{2, 100}, {-1, 150}}, {{2, 101}, {-1, 151}}, {{2, 102}, {-1, 152}}, {{2, 103}}},
         {{{0, 100}, {-1, 150}}, {{0, 101}, {-1, 151}}, {{0, 102}, {-1, 152}}, {{0, 103}}}},
        {"untracked peak before tracked ones",
         {{{-1, 50}, {2, 100}}, {{-1, 51}, {2, 101}, {5, 300}}, {{2, 102}}, {{2, 103}}},
         {{{-1, 50}, {0, 100}}, {{-1, 51}, {0, 101}}, {{0, 102}}, {{0, 103}}}},
    };
    for (const Case& c : cases) {
        Segment segment = MakeSegment(c.input);
        CleanTracks cleaner;
        cleaner.Configure(MinLength(4));
        EXPECT_TRUE(cleaner.Do(segment)) << c.name;
        ExpectContents(segment, c.expected, c.name);

        // Cleaning again removes nothing more and keeps the numbering.
        CleanTracks again;
        again.Configure(MinLength(4));
        EXPECT_TRUE(again.Do(segment)) << c.name;
        ExpectContents(segment, c.expected, c.name);
    }
}

TEST(CleanTracks, RemovedPeaksTakeEveryPropertyAlong)
{
    // Removing a peak keeps the five property buffers and the index array in step.
    Segment segment =
        MakeSegment({{{1, 100}, {2, 200}, {3, 300}}, {{1, 101}, {3, 301}}, {{1, 102}, {3, 302}}});
    CleanTracks cleaner;
    cleaner.Configure(MinLength(2));
    cleaner.Do(segment);
    SpectralPeakArray& peaks = segment.GetFrame(0).GetSpectralPeakArray();
    ASSERT_EQ(peaks.GetPeakCount(), 2);
    EXPECT_EQ(peaks.GetIndexArray().Size(), 2);
    EXPECT_EQ(peaks.GetBinPosBuffer()[1], 30.0f);
    EXPECT_EQ(peaks.GetMagBuffer()[1], -10.0f);
    EXPECT_EQ(peaks.GetBinWidthBuffer()[1], 2.0f);
    EXPECT_EQ(peaks.GetPhaseBuffer().Size(), 2);
    EXPECT_TRUE(peaks.IsIndexUpToDate());
}

// A cleaner that links one given trajectory to another, as a link search would.
class LinkingCleaner : public CleanTracks
{
public:
    LinkingCleaner(TIndex from, TIndex to) : mFrom(from), mTo(to) { }

protected:
    void LinkGaps() override
    {
        const TIndex k = FindTrack(mFrom);
        if (k >= 0)
            Trajectories()[k].link = mTo;
    }

private:
    TIndex mFrom;
    TIndex mTo;
};

TEST(CleanTracks, JoinFillsTheGapWithInterpolatedPeaks)
{
    // A track linked to one that starts two frames after it ends gets the missing frames
    // filled on a straight line in frequency and level, takes over the later track's peaks
    // and counts as one track.
    Segment segment = MakeSegment({{{4, 1000}}, {{4, 1010}}, {}, {}, {{8, 1040}}, {{8, 1050}}});
    LinkingCleaner cleaner(4, 8);
    CleanTracksConfig cfg = MinLength(6);
    cfg.SetSamplingRate(44100);
    cfg.SetSpecSize(2049);
    cleaner.Configure(cfg);
    cleaner.Do(segment);
    ExpectContents(segment,
                   {{{0, 1000}}, {{0, 1010}}, {{0, 1020}}, {{0, 1030}}, {{0, 1040}}, {{0, 1050}}},
                   "join");
    SpectralPeakArray& filled = segment.GetFrame(2).GetSpectralPeakArray();
    EXPECT_FLOAT_EQ(filled.GetMagBuffer()[0], -12.0f); // -11 dB at frame 1 to -14 dB at frame 4
    EXPECT_FLOAT_EQ(filled.GetBinPosBuffer()[0], 1020.0f * 2.0f * 2049.0f / 44100.0f);
    ASSERT_EQ(cleaner.GetTrajectories().Size(), 1);
    EXPECT_EQ(cleaner.GetTrajectories()[0].length, 6);
}

} // namespace
