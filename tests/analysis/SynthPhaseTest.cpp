// Phase management: defaults, and the Align, Continuation and Random rules on small frames.
#include "analysis/PhaseManagement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ODSP;

struct PeakSpec
{
    float freq;
    float phase;
    TIndex track;
};

SpectralPeakArray MakePhasedPeaks(const std::vector<PeakSpec>& specs)
{
    SpectralPeakArray peaks;
    peaks.AddIndexArray();
    peaks.UpdateLayout();
    const TSize n = static_cast<TSize>(specs.size());
    peaks.SetPeakCount(n);
    for (TSize i = 0; i < n; ++i) {
        peaks.GetMagBuffer()[i] = -20.0f;
        peaks.GetFreqBuffer()[i] = specs[i].freq;
        peaks.GetPhaseBuffer()[i] = specs[i].phase;
        peaks.GetIndexArray()[i] = specs[i].track;
    }
    return peaks;
}

PhaseManagementConfig RuleConfig(int rule, TSize maxSines = 100)
{
    PhaseManagementConfig cfg;
    cfg.GetType().SetValue(rule);
    cfg.SetMaxSines(maxSines);
    return cfg;
}

void SendFrame(PhaseManagement& pm, float time, float pitch)
{
    pm.GetCurrentTime().DoControl(time);
    pm.GetCurrentPitch().DoControl(pitch);
}

// Reduction of a double phase into [0, 2*pi).
double Wrap(double ph)
{
    return ph - std::floor(ph / (2 * M_PI)) * (2 * M_PI);
}

// Distance of two phases on the circle, so that values next to 0 and 2*pi compare as close.
double PhaseDistance(double a, double b)
{
    const double d = Wrap(a - b);
    return std::min(d, 2 * M_PI - d);
}

TEST(PhaseManagement, DefaultsAndRandomTable)
{
    // A new processing continues phases, keeps a table of 100 values in [0, 0.16) that are not
    // all alike, and a Log-scaled stored frame with phases, positions, widths and indices.
    PhaseManagement pm;
    const auto& cfg = dynamic_cast<const PhaseManagementConfig&>(pm.GetConfig());
    EXPECT_EQ(cfg.GetMaxSines(), 100);
    EXPECT_EQ(cfg.GetSamplingRate(), 44100.0f);
    EXPECT_EQ(cfg.GetType().GetValue(), EPhaseGeneration::eContinuation);
    EXPECT_EQ(pm.GetExecState(), Processing::Ready);
    EXPECT_STREQ(pm.GetClassName(), "PhaseManagement");
    EXPECT_FALSE(pm.Do());

    const DataArray& table = pm.GetRandomTable();
    ASSERT_EQ(table.Size(), 100);
    float lo = 1, hi = -1;
    for (TSize i = 0; i < table.Size(); ++i) {
        lo = std::min(lo, table[i]);
        hi = std::max(hi, table[i]);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 0.16f);
    EXPECT_GT(hi - lo, 0.05f);

    const SpectralPeakArray& stored = pm.GetStoredFrame();
    EXPECT_EQ(stored.GetScale().GetValue(), EScale::eLog);
    EXPECT_TRUE(stored.HasPhaseBuffer() && stored.HasBinPosBuffer() && stored.HasBinWidthBuffer());
    EXPECT_TRUE(stored.HasIndexArray());
    EXPECT_NE(pm.GetInControls().Get("CurrentTime"), nullptr);
    EXPECT_NE(pm.GetInControls().Get("CurrentPitch"), nullptr);

    // Init again with a larger table size after configuring.
    pm.Configure(RuleConfig(EPhaseGeneration::eRandom, 7));
    EXPECT_EQ(pm.GetRandomTable().Size(), 100); // configuring alone keeps the table
    pm.Init();
    EXPECT_EQ(pm.GetRandomTable().Size(), 7);
}

TEST(PhaseManagement, AlignFollowsThePitchGrid)
{
    // Without pitch the grid is cleared and phases stay; the first pitched frame only starts
    // the grid; a later frame advances each phase by 2*pi*f*d, d being the time past the last
    // whole grid step, and moves the grid on.
    PhaseManagement pm;
    pm.Configure(RuleConfig(EPhaseGeneration::eAlign));
    SpectralPeakArray peaks = MakePhasedPeaks({{100, 0.5f, 0}, {250, 6.0f, 1}});

    SendFrame(pm, 0.4f, 0);
    pm.Do(peaks);
    EXPECT_EQ(pm.GetPeriodStart(), 0);
    EXPECT_EQ(pm.GetNextPeriodStart(), 0);
    EXPECT_EQ(peaks.GetPhaseBuffer()[0], 0.5f);

    const double t1 = 0.5f, t2 = 0.5234f;
    const double period = 1.0f / 100.0f;
    SendFrame(pm, 0.5f, 100);
    pm.Do(peaks);
    EXPECT_EQ(pm.GetPeriodStart(), t1);
    EXPECT_EQ(pm.GetNextPeriodStart(), t1 + period);
    EXPECT_EQ(peaks.GetPhaseBuffer()[0], 0.5f);
    EXPECT_EQ(peaks.GetPhaseBuffer()[1], 6.0f);

    // 23.4 ms after the grid start: two whole periods, d = 3.4 ms.
    SendFrame(pm, 0.5234f, 100);
    pm.Do(peaks);
    const double d = (t2 - t1) - 2 * period;
    EXPECT_NEAR(peaks.GetPhaseBuffer()[0], Wrap(0.5 + 2 * M_PI * 100 * d), 1e-5);
    EXPECT_NEAR(peaks.GetPhaseBuffer()[1], Wrap(6.0 + 2 * M_PI * 250 * d), 1e-5);
    for (TSize i = 0; i < 2; ++i) {
        EXPECT_GE(peaks.GetPhaseBuffer()[i], 0.0f);
        EXPECT_LT(peaks.GetPhaseBuffer()[i], 2 * M_PI);
    }
    EXPECT_NEAR(pm.GetPeriodStart(), t1 + 2 * period, 1e-12);
    EXPECT_NEAR(pm.GetNextPeriodStart(), t1 + 3 * period, 1e-12);

    // A frame at or before the grid start restarts the grid there.
    SendFrame(pm, 0.3f, 200);
    SpectralPeakArray still = MakePhasedPeaks({{100, 1.0f, 0}});
    pm.Do(still);
    EXPECT_EQ(pm.GetPeriodStart(), double(0.3f));
    EXPECT_EQ(still.GetPhaseBuffer()[0], 1.0f);
}

TEST(PhaseManagement, ContinuationAdvancesTracksAndStartsNewOnes)
{
    // The first frame measures time from 0; a continued track advances by pi*(f + f')*(t - L)
    // from its stored phase; a new track starts at 2*pi*f*(t - L); all reduced to [0, 2*pi).
    PhaseManagement pm;
    SpectralPeakArray first = MakePhasedPeaks({{440, 3.0f, 0}, {880, 1.0f, 1}});
    SendFrame(pm, 0.01f, 440);
    pm.Do(first);
    const double t1 = 0.01f;
    const float p0 = float(Wrap(2 * M_PI * 440 * t1));
    const float p1 = float(Wrap(2 * M_PI * 880 * t1));
    EXPECT_NEAR(first.GetPhaseBuffer()[0], p0, 2e-5);
    EXPECT_NEAR(first.GetPhaseBuffer()[1], p1, 2e-5);
    EXPECT_EQ(pm.GetLastTime(), t1);
    EXPECT_EQ(pm.GetStoredFrame().GetPeakCount(), 2);

    // Track 1 moves to 900 Hz and comes first; track 7 is new; track 0 ends.
    SpectralPeakArray second = MakePhasedPeaks({{900, 0, 1}, {310, 0, 7}});
    SendFrame(pm, 0.02f, 440);
    pm.Do(second);
    const double dt = double(0.02f) - t1;
    EXPECT_LT(PhaseDistance(second.GetPhaseBuffer()[0],
                            first.GetPhaseBuffer()[1] + M_PI * (900 + 880) * dt),
              2e-4);
    EXPECT_LT(PhaseDistance(second.GetPhaseBuffer()[1], 2 * M_PI * 310 * dt), 2e-4);
    for (TSize i = 0; i < 2; ++i) {
        EXPECT_GE(second.GetPhaseBuffer()[i], 0.0f);
        EXPECT_LT(second.GetPhaseBuffer()[i], 6.2831855f);
    }
    EXPECT_EQ(pm.GetStoredFrame().GetFreqBuffer()[0], 900.0f);
    EXPECT_EQ(pm.GetLastTime(), double(0.02f));
}

TEST(PhaseManagement, RandomTakesTableValuesAndContinuesStoredTracks)
{
    // Peaks of unknown tracks take the table entry of their position; a track the stored frame
    // knows advances from its stored phase by pi*(f' + f)*L; more peaks than table entries
    // reuse the table instead of reading past it.
    PhaseManagement pm;
    pm.Configure(RuleConfig(EPhaseGeneration::eContinuation, 2));
    pm.Init();
    SpectralPeakArray seed = MakePhasedPeaks({{100, 0, 0}, {200, 0, 1}, {300, 0, 2}});
    SendFrame(pm, 0.005f, 100);
    pm.Do(seed); // stores three tracks, L = 0.005
    const float storedPhase2 = seed.GetPhaseBuffer()[2];
    const double L = 0.005f;

    pm.Configure(RuleConfig(EPhaseGeneration::eRandom, 2));
    const DataArray& table = pm.GetRandomTable();
    ASSERT_EQ(table.Size(), 2);
    // Two unknown tracks (none, and 12 beyond the three stored), track 2 continued, then a
    // fourth peak past the two-entry table.
    SpectralPeakArray frame = MakePhasedPeaks({{50, 9, -1}, {60, 9, 12}, {310, 9, 2}, {70, 9, -1}});
    pm.Do(frame);
    EXPECT_EQ(frame.GetPhaseBuffer()[0], table[0]);
    EXPECT_EQ(frame.GetPhaseBuffer()[1], table[1]);
    EXPECT_LT(PhaseDistance(frame.GetPhaseBuffer()[2], storedPhase2 + M_PI * (300.0 + 310.0) * L),
              1e-5);
    EXPECT_EQ(frame.GetPhaseBuffer()[3], table[1]);
    const SpectralPeakArray& stored = pm.GetStoredFrame();
    EXPECT_EQ(stored.GetFreqBuffer()[2], 310.0f);
    EXPECT_EQ(stored.GetPhaseBuffer()[2], frame.GetPhaseBuffer()[2]);
    EXPECT_EQ(stored.GetFreqBuffer()[0], 50.0f);
    EXPECT_EQ(stored.GetPhaseBuffer()[0], table[0]);

    // Init forgets the stored tracks: the same track now starts from the table.
    pm.Init();
    EXPECT_EQ(pm.GetStoredFrame().GetPeakCount(), 0);
    SpectralPeakArray again = MakePhasedPeaks({{310, 9, 2}});
    pm.Do(again);
    EXPECT_EQ(again.GetPhaseBuffer()[0], pm.GetRandomTable()[0]);
}

TEST(PhaseManagement, OtherRulesAndBarePeaksChangeNothing)
{
    // An unknown rule value and peaks without phases are passed over untouched.
    PhaseManagement pm;
    pm.Configure(RuleConfig(9));
    SpectralPeakArray peaks = MakePhasedPeaks({{100, 1.25f, 0}});
    SendFrame(pm, 1.0f, 100);
    EXPECT_TRUE(pm.Do(peaks));
    EXPECT_EQ(peaks.GetPhaseBuffer()[0], 1.25f);

    pm.Configure(RuleConfig(EPhaseGeneration::eContinuation));
    SpectralPeakArray bare;
    bare.RemovePhaseBuffer();
    bare.UpdateLayout();
    EXPECT_TRUE(pm.Do(bare));
    EXPECT_EQ(pm.GetLastTime(), 0);
}

} // namespace
