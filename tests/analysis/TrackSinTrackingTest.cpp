// Sinusoidal tracking: track numbers over frame sequences, the harmonic grid, mode switches.
#include "analysis/SinTracking.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ODSP;

namespace {

// Builds one frame with the peaks in the given order. Missing magnitudes default to -20 - i, so
// peak 0 gets -20 and peak 1 gets -21. That lets the harmonic cases tell which input peak filled a
// grid slot. Missing phases default to 0.1 * i. The bin position is the frequency over 43, so 200
// Hz gives about 4.65, and the bin width is 3.
SpectralPeakArray MakePeaksAt(const std::vector<float>& freqs, const std::vector<float>& mags = {},
                              const std::vector<float>& phases = {})
{
    SpectralPeakArray peaks;
    // The peak count is set before any buffer is written, so every index below stays inside the
    // buffers.
    peaks.SetPeakCount(static_cast<TSize>(freqs.size()));
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const TIndex p = static_cast<TIndex>(i);
        peaks.GetFreqBuffer()[p] = freqs[i];
        peaks.GetMagBuffer()[p] = i < mags.size() ? mags[i] : -20.0f - static_cast<float>(i);
        peaks.GetPhaseBuffer()[p] = i < phases.size() ? phases[i] : 0.1f * static_cast<float>(i);
        peaks.GetBinPosBuffer()[p] = freqs[i] / 43.0f;
        peaks.GetBinWidthBuffer()[p] = 3;
    }
    return peaks;
}

// The ASSERT inside this void helper returns only from the helper. A failed Configure marks the
// test as failed, but the caller goes on running with the tracker it has.
void ConfigureTracker(SinTracking& tracker, float threshold, TSize maxSines, bool harmonic)
{
    SinTrackingConfig config;
    config.SetThreshold(threshold);
    config.SetnMaxSines(maxSines);
    config.SetIsHarmonic(harmonic);
    ASSERT_TRUE(tracker.Configure(config));
}

// Lists the track identifier at each output position. The cases expect -1 at a position that holds
// no track.
std::vector<TIndex> Indices(const SpectralPeakArray& a)
{
    std::vector<TIndex> out;
    for (TIndex i = 0; i < a.GetIndexArray().Size(); ++i)
        out.push_back(a.GetIndexArray()[i]);
    return out;
}

// Reads only the first GetPeakCount entries, so extra capacity in the buffer is ignored.
std::vector<float> Freqs(const SpectralPeakArray& a)
{
    std::vector<float> out;
    for (TIndex i = 0; i < a.GetPeakCount(); ++i)
        out.push_back(a.GetFreqBuffer()[i]);
    return out;
}

} // namespace

// A new tracker holds the default configuration: 20 % threshold, 200 guides, free tracking.
TEST(SinTracking, DefaultsAndClassName)
{
    SinTracking tracker;
    EXPECT_STREQ(tracker.GetClassName(), "SinTracking");
    EXPECT_EQ(tracker.GetExecState(), Processing::Ready);
    // GetConfig returns the base type; the dynamic_cast throws if the stored config is not a
    // SinTrackingConfig.
    const auto& config = dynamic_cast<const SinTrackingConfig&>(tracker.GetConfig());
    EXPECT_FLOAT_EQ(config.GetThreshold(), 20.0f);
    EXPECT_EQ(config.GetnMaxSines(), 200);
    EXPECT_FALSE(config.GetIsHarmonic());
    // There is one guide per allowed sine, so the guide count follows nMaxSines.
    EXPECT_EQ(tracker.GetGuides().Size(), 200);
    EXPECT_EQ(tracker.GetInControls().Get("Fund Freq Value"), &tracker.GetFundFreqControl());
    EXPECT_EQ(tracker.GetInPorts().Get("Input"), &tracker.GetInput());
    EXPECT_EQ(tracker.GetOutPorts().Get("Output"), &tracker.GetOutput());
}

// Free tracking over a sequence of frames gives the expected track numbers in the last frame.
TEST(SinTracking, InharmonicTrackNumbers)
{
    // The frames are fed in order, and only the output of the last one is checked. nextId is the
    // identifier the next new track will get, which equals the number of tracks started so far.
    struct Case
    {
        const char* name;
        float threshold;
        TSize maxSines;
        std::vector<std::vector<float>> frames;
        std::vector<TIndex> lastIndices;
        TIndex nextId;
    };
    // Worked cases: 300 to 380 is a 26.7 % move, so the track gets new id 3. 100 to 120 is exactly
    // 20 %, so the comparison is strict. 103 lies 1 Hz from 104 and 3 Hz from 100, so it continues
    // track 1. With 20.5 % and one guide, 120.7 is 20.7 % away, so its position gets -1 while
    // track 0 keeps the only guide. An empty frame between two {100, 200} frames gives them ids 2
    // and 3.
    const Case cases[] = {
        {"first frame numbers every peak", 20, 200, {{100, 200, 300}}, {0, 1, 2}, 3},
        {"small moves continue", 20, 200, {{100, 200, 300}, {101, 199, 305}}, {0, 1, 2}, 3},
        {"a move of 20 % or more starts a new track",
         20,
         200,
         {{100, 200, 300}, {101, 199, 380}},
         {0, 1, 3},
         4},
        {"exactly 20 % ends the track", 20, 200, {{100}, {120}}, {1}, 2},
        {"the previous peak closer to the new one wins", 20, 200, {{100, 104}, {103}}, {1}, 2},
        {"a vanished peak ends its track and frees its guide",
         20,
         2,
         {{100, 200}, {100, 150, 200}},
         {0, 2},
         3},
        {"only the lowest positions are tracked", 20, 2, {{100, 200, 300}}, {0, 1}, 2},
        {"identifiers are never reused", 20, 200, {{100}, {300}, {100}}, {2}, 3},
        {"a track out of reach of a fractional threshold keeps its guide",
         20.5f,
         1,
         {{100}, {120.7f}},
         {-1},
         1},
        {"an empty frame ends every track", 20, 200, {{100, 200}, {}, {100, 200}}, {2, 3}, 4},
    };
    for (const Case& c : cases) {
        SinTracking tracker;
        ConfigureTracker(tracker, c.threshold, c.maxSines, false);
        SpectralPeakArray out;
        for (const auto& frame : c.frames)
            ASSERT_TRUE(tracker.Do(MakePeaksAt(frame), out)) << c.name;
        EXPECT_EQ(Indices(out), c.lastIndices) << c.name;
        EXPECT_EQ(out.GetPeakCount(), static_cast<TSize>(c.lastIndices.size())) << c.name;
        EXPECT_EQ(tracker.GetNextTrackId(), c.nextId) << c.name;
        // Every case expects the output scale to be logarithmic, whatever the frame sequence.
        EXPECT_EQ(out.GetScale().GetValue(), EScale::eLog) << c.name;
    }
}

// A tracked position carries every property of its input peak; the index is marked up to
// date from the second frame on.
TEST(SinTracking, OutputCopiesPeaksAndMarksIndex)
{
    SinTracking tracker;
    // The output starts without phase and bin-position buffers; the first Do must add them back,
    // as the next check shows.
    SpectralPeakArray out;
    out.RemovePhaseBuffer();
    out.RemoveBinPosBuffer();
    out.UpdateLayout();
    ASSERT_TRUE(tracker.Do(MakePeaksAt({100, 200}, {-3, -6}, {0.5f, 1.5f}), out));
    ASSERT_TRUE(out.HasIndexArray() && out.HasPhaseBuffer() && out.HasBinPosBuffer() &&
                out.HasBinWidthBuffer());
    // In a first frame every track is new, so the index is not marked up to date.
    EXPECT_FALSE(out.IsIndexUpToDate());
    EXPECT_FLOAT_EQ(out.GetMagBuffer()[1], -6.0f);
    EXPECT_FLOAT_EQ(out.GetPhaseBuffer()[1], 1.5f);
    EXPECT_FLOAT_EQ(out.GetBinPosBuffer()[1], 200.0f / 43.0f);
    EXPECT_FLOAT_EQ(out.GetBinWidthBuffer()[1], 3.0f);

    // 102 and 197 lie within 20 % of 100 and 200, so they keep ids 0 and 1 in the same order.
    ASSERT_TRUE(tracker.Do(MakePeaksAt({102, 197}, {-4, -7}, {0.25f, 2.5f}), out));
    EXPECT_TRUE(out.IsIndexUpToDate());
    EXPECT_EQ(Indices(out), (std::vector<TIndex>{0, 1}));
    EXPECT_EQ(Freqs(out), (std::vector<float>{102, 197}));
    EXPECT_FLOAT_EQ(out.GetMagBuffer()[0], -4.0f);
    EXPECT_FLOAT_EQ(out.GetPhaseBuffer()[0], 0.25f);
}

// In harmonic mode the output is the grid of nMaxSines harmonics, each replaced by the nearest
// input peak within the threshold and within half the fundamental (percent against hertz).
TEST(SinTracking, HarmonicGrid)
{
    // In freqs and mags, a slot that no peak filled keeps its grid frequency and has magnitude
    // -99.
    struct Case
    {
        const char* name;
        float threshold;
        float f0;
        TSize maxSines;
        std::vector<float> peaks;
        std::vector<float> freqs;
        std::vector<float> mags;
    };
    // Worked cases: with f0 200 and four slots, 205 replaces 200 and 590 replaces 600. At f0 1000,
    // 1400 lies 400 Hz from 1000 and 600 Hz from 2000, so only slot 0 takes it. 1500 is equally
    // near both harmonics and goes to the lower one. At 30 Hz, 34.8 is 16 % off, which is above
    // half of 30 (15), so it is refused. 34.2 is 14 % off and is taken.
    const Case cases[] = {
        {"grid filled from near peaks",
         20,
         200,
         4,
         {205, 590},
         {205, 400, 590, 800},
         {-20, -99, -21, -99}},
        {"no peaks leaves the grid", 20, 200, 3, {}, {200, 400, 600}, {-99, -99, -99}},
        {"a peak fills only the nearer of two harmonics",
         60,
         1000,
         2,
         {1400},
         {1400, 2000},
         {-20, -99}},
        {"the upper one when it lies nearer", 60, 1000, 2, {1600}, {1000, 1600}, {-99, -20}},
        {"the lower of two as near", 60, 1000, 2, {1500}, {1500, 2000}, {-20, -99}},
        {"the last harmonic is not copied upwards",
         20,
         200,
         6,
         {200, 400, 600, 800},
         {200, 400, 600, 800, 1000, 1200},
         {-20, -21, -22, -23, -99, -99}},
        {"peaks out of frequency order",
         20,
         200,
         4,
         {590, 205},
         {205, 400, 590, 800},
         {-21, -99, -20, -99}},
        {"nearest of two peaks", 20, 100, 1, {92, 105}, {105}, {-21}},
        {"16 % refused at a 30 Hz fundamental", 20, 30, 1, {34.8f}, {30}, {-99}},
        {"14 % taken at a 30 Hz fundamental", 20, 30, 1, {34.2f}, {34.2f}, {-20}},
    };
    for (const Case& c : cases) {
        SinTracking tracker;
        ConfigureTracker(tracker, c.threshold, c.maxSines, true);
        tracker.GetFundFreqControl().DoControl(c.f0);
        SpectralPeakArray out;
        ASSERT_TRUE(tracker.Do(MakePeaksAt(c.peaks), out)) << c.name;
        EXPECT_EQ(Freqs(out), c.freqs) << c.name;
        std::vector<TIndex> grid;
        // Each harmonic slot k carries index k, so the grid output always has exactly maxSines
        // positions.
        for (TIndex k = 0; k < c.maxSines; ++k) {
            grid.push_back(k);
            EXPECT_FLOAT_EQ(out.GetMagBuffer()[k], c.mags[k]) << c.name << " " << k;
        }
        EXPECT_EQ(Indices(out), grid) << c.name;
        EXPECT_TRUE(out.IsIndexUpToDate()) << c.name;
        EXPECT_EQ(out.GetScale().GetValue(), EScale::eLog) << c.name;
    }
}

// The grid frequencies are a running single-precision sum of the fundamental.
TEST(SinTracking, HarmonicGridIsRunningSum)
{
    SinTracking tracker;
    // 512 harmonics with no input peaks, so every slot holds its bare grid frequency.
    ConfigureTracker(tracker, 20, 512, true);
    const float f0 = 43.7f;
    tracker.GetFundFreqControl().DoControl(f0);
    SpectralPeakArray out;
    ASSERT_TRUE(tracker.Do(MakePeaksAt({}), out));
    ASSERT_EQ(out.GetPeakCount(), 512);
    // The exact ASSERT_EQ holds only if the tracker also adds f0 in float at each step. Computing
    // k * f0 directly would round differently for large k.
    float h = 0;
    for (TIndex k = 0; k < 512; ++k) {
        h += f0;
        ASSERT_EQ(out.GetFreqBuffer()[k], h) << k;
    }
}

// Switching modes: a fundamental of 0 or below, or a free configuration, tracks freely; the
// first free frame after harmonic ones frees every guide and keeps the identifier count.
TEST(SinTracking, ModeSwitches)
{
    {
        // A negative fundamental falls back to free tracking, so the two peaks are numbered 0 and
        // 1 as in a first frame.
        SinTracking tracker; // harmonic allowed, but no fundamental
        ConfigureTracker(tracker, 20, 4, true);
        tracker.GetFundFreqControl().DoControl(-5);
        SpectralPeakArray out;
        tracker.Do(MakePeaksAt({100, 200}), out);
        EXPECT_EQ(Indices(out), (std::vector<TIndex>{0, 1}));
        EXPECT_EQ(out.GetPeakCount(), 2);
    }
    {
        SinTracking tracker; // a fundamental, but free tracking configured
        ConfigureTracker(tracker, 20, 4, false);
        // The fundamental is ignored here because the config disables harmonic mode. The output is
        // a plain first frame with an index that is not up to date.
        tracker.GetFundFreqControl().DoControl(100);
        SpectralPeakArray out;
        tracker.Do(MakePeaksAt({100, 200}), out);
        EXPECT_EQ(out.GetPeakCount(), 2);
        EXPECT_FALSE(out.IsIndexUpToDate());
    }
    {
        SinTracking tracker; // free, harmonic, free: continues from the harmonic output
        // Trace: the first frame is free, with no fundamental sent, and starts tracks 0 to 2. The
        // second is harmonic at 100 Hz. The third is free again: 100 and 200 continue ids 0 and 1
        // from the harmonic output. 450 is more than 20 % from 300, so it starts track 3.
        ConfigureTracker(tracker, 20, 3, true);
        SpectralPeakArray out;
        tracker.Do(MakePeaksAt({100, 200, 300}), out);
        EXPECT_EQ(tracker.GetNextTrackId(), 3);
        tracker.GetFundFreqControl().DoControl(100);
        tracker.Do(MakePeaksAt({100, 200, 300}), out);
        tracker.GetFundFreqControl().DoControl(0);
        tracker.Do(MakePeaksAt({100, 200, 450}), out);
        EXPECT_EQ(Indices(out), (std::vector<TIndex>{0, 1, 3}));
        // Guides were freed at the switch: the new track took the first one.
        EXPECT_FALSE(tracker.GetGuides()[0].isFree);
        EXPECT_EQ(tracker.GetGuides()[0].trackId, 3);
        EXPECT_FLOAT_EQ(tracker.GetGuides()[0].freq, 450.0f);
        EXPECT_TRUE(tracker.GetGuides()[1].isFree);
        EXPECT_TRUE(tracker.GetGuides()[2].isFree);
    }
    {
        // Harmonic first, then free: the free frame is handled as the first one. The ids restart
        // at 0 to 2 rather than continuing.
        SinTracking tracker; // starting harmonic leaves the free tracker uninitialised
        ConfigureTracker(tracker, 20, 3, true);
        tracker.GetFundFreqControl().DoControl(100);
        SpectralPeakArray out;
        tracker.Do(MakePeaksAt({100, 200, 300}), out);
        tracker.GetFundFreqControl().DoControl(0);
        tracker.Do(MakePeaksAt({105, 210, 300}), out);
        EXPECT_EQ(Indices(out), (std::vector<TIndex>{0, 1, 2}));
        EXPECT_FALSE(out.IsIndexUpToDate()); // a first frame: every track born anew
        EXPECT_EQ(tracker.GetNextTrackId(), 3);
    }
}

// Reconfiguring restarts the identifiers and the guides.
TEST(SinTracking, ReconfigureRestartsIdentifiers)
{
    SinTracking tracker;
    SpectralPeakArray out;
    // The default config tracks freely. 500 and 900 are too far from 100 and 200, so the second
    // frame starts tracks 2 and 3.
    tracker.Do(MakePeaksAt({100, 200}), out);
    tracker.Do(MakePeaksAt({500, 900}), out);
    EXPECT_EQ(Indices(out), (std::vector<TIndex>{2, 3}));
    // Configure resets the next identifier to 0 and resizes the guides to the new count.
    ConfigureTracker(tracker, 20, 8, false);
    EXPECT_EQ(tracker.GetGuides().Size(), 8);
    tracker.Do(MakePeaksAt({500, 900}), out);
    EXPECT_EQ(Indices(out), (std::vector<TIndex>{0, 1}));
    EXPECT_FALSE(out.IsIndexUpToDate());
    // No guides at all: nothing can be tracked, nothing breaks.
    ConfigureTracker(tracker, 20, 0, false);
    tracker.Do(MakePeaksAt({500, 900}), out);
    EXPECT_EQ(out.GetPeakCount(), 0);
    ConfigureTracker(tracker, 20, 0, true);
    tracker.GetFundFreqControl().DoControl(100);
    tracker.Do(MakePeaksAt({500, 900}), out);
    EXPECT_EQ(out.GetPeakCount(), 0);
}

// A previous peak at 0 Hz has no finite distance to anything: its track ends quietly.
TEST(SinTracking, PeakAtZeroHertzEndsItsTrack)
{
    SinTracking tracker;
    SpectralPeakArray out;
    // 0 Hz cannot continue from 0 Hz, so the second frame gives it new id 2. 201 continues track
    // 1. Output positions follow input order, which gives {2, 1}.
    tracker.Do(MakePeaksAt({0, 200}), out);
    tracker.Do(MakePeaksAt({0, 201}), out);
    EXPECT_EQ(Indices(out), (std::vector<TIndex>{2, 1}));
}

// The port form reads the in port's current record, writes the out port's and moves both on.
TEST(SinTracking, PortForm)
{
    // The tracker is driven through ports: each Produce makes one record available, each Do
    // consumes it, and the sink's Consume frees the output record for the next frame.
    SinTracking tracker;
    OutPort<SpectralPeakArray> source("source", nullptr);
    InPort<SpectralPeakArray> sink("sink", nullptr);
    source.ConnectToIn(tracker.GetInput());
    tracker.GetOutput().ConnectToIn(sink);
    // In the second frame, 101 continues track 0. 260 is 30 % above 200, so it starts track 2.
    const std::vector<std::vector<float>> frames = {{100, 200}, {101, 260}};
    const std::vector<std::vector<TIndex>> expected = {{0, 1}, {0, 2}};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        source.GetData() = MakePeaksAt(frames[f]);
        source.Produce();
        ASSERT_TRUE(tracker.GetInput().CanConsume());
        ASSERT_TRUE(tracker.Do());
        ASSERT_TRUE(sink.CanConsume());
        EXPECT_EQ(Indices(sink.GetData()), expected[f]) << f;
        sink.Consume();
    }
}
