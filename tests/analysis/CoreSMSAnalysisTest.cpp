// Whole-sound analysis: how many frames a sound gives and when, their timing and contents, the
// centring of both windows on the frame's sample, and a new stream at every configuration.
#include "analysis/SMSAnalysis.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace ODSP;

namespace {

constexpr int kHop = 256;

SMSAnalysisConfig DefaultAnalyserConfig()
{
    SMSAnalysisConfig c;
    c.SetSamplingRate(44100);
    c.SetSinWindowSize(4097);
    c.SetResWindowSize(513);
    c.SetHopSize(kHop);
    return c;
}

Segment SegmentOf(const std::vector<float>& samples, float rate = 44100)
{
    Segment s;
    s.AddAudio();
    s.UpdateLayout();
    Audio& a = s.GetAudio();
    a.SetSampleRate(rate);
    a.SetSize(static_cast<TSize>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        a.GetBuffer()[static_cast<TIndex>(i)] = samples[i];
    return s;
}

// Steps until the analysis reports the end; answers the number of steps that returned true.
int RunToEnd(SMSAnalysis& analysis, Segment& segment, int limit = 10000)
{
    int steps = 0;
    while (steps < limit && analysis.Do(segment))
        ++steps;
    return steps;
}

struct Analysis : testing::Test
{
    ScopedRoundingMode mode{RoundingMode::TowardZero};
    std::unique_ptr<SMSAnalysis> analysis = std::make_unique<SMSAnalysis>();
    void SetUp() override
    {
        analysis->Configure(DefaultAnalyserConfig());
        analysis->Start();
        ASSERT_EQ(analysis->GetExecState(), Processing::Running) << analysis->GetStatus();
    }
};

TEST_F(Analysis, FrameCountTimingAndTheStepsBeforeTheFirstFrame)
{
    // The run ends when a frame's time passes the sound's duration (a strict comparison), and
    // the first seven steps fill the larger window without giving a frame.
    struct Case
    {
        TSize samples;
        int frames;
    } cases[] = {{0, 1}, {10 * kHop, 11}, {10 * kHop - 1, 10}, {10 * kHop + 100, 11}, {3000, 12}};
    for (const Case& c : cases) {
        analysis->Configure(DefaultAnalyserConfig());
        analysis->Start();
        Segment segment = SegmentOf(std::vector<float>(static_cast<std::size_t>(c.samples), 0.0f));
        for (int step = 0; step < 7; ++step) {
            ASSERT_TRUE(analysis->Do(segment));
            EXPECT_EQ(segment.GetFrameCount(), 0) << c.samples;
        }
        const int steps = RunToEnd(*analysis, segment) + 7;
        EXPECT_EQ(segment.GetFrameCount(), c.frames) << c.samples;
        EXPECT_EQ(steps, c.frames + 7) << c.samples;
        EXPECT_EQ(segment.GetCurrentFrameIndex(), c.frames);
        EXPECT_FALSE(analysis->Do(segment)); // stays at the end
        for (TIndex k = 0; k < segment.GetFrameCount(); ++k) {
            Frame& f = segment.GetFrame(k);
            EXPECT_EQ(f.GetCenterTime(), static_cast<float>(kHop * k) / 44100.0f) << k;
            EXPECT_EQ(f.GetDuration(), static_cast<float>(kHop) / 44100.0f);
            EXPECT_EQ(f.GetAudioFrame().GetSize(), kHop);
            EXPECT_EQ(f.GetSinusoidalAnalSpectrum().GetSize(), 2049);
            EXPECT_EQ(f.GetSpectrum().GetSize(), 257);
            EXPECT_EQ(f.GetResidualSpec().GetSize(), 257);
            EXPECT_FALSE(f.GetIsHarmonic()); // silence has no fundamental
        }
        EXPECT_EQ(segment.GetEndTime(), segment.GetFrame(c.frames - 1).GetCenterTime());
    }
}

TEST_F(Analysis, BothWindowsAreCentredOnTheFramesSample)
{
    // An impulse at frame k's centre sample k·h − h/2 is at the centre of both zero-phase
    // windows: its spectra are real and positive, every phase is 0.
    const TIndex k = 12;
    std::vector<float> sound(8000, 0.0f);
    sound[static_cast<std::size_t>(k * kHop - kHop / 2)] = 1.0f;
    Segment segment = SegmentOf(sound);
    RunToEnd(*analysis, segment);
    ASSERT_GT(segment.GetFrameCount(), k);
    Frame& f = segment.GetFrame(k);
    // The sinusoidal branch keeps the transform's complex values, the residual branch
    // magnitudes and phases.
    for (const Spectrum* s : {&f.GetSinusoidalAnalSpectrum(), &f.GetSpectrum()}) {
        const TSize n = s->GetSize();
        int checked = 0;
        const bool db = s->GetScale().GetValue() == EScale::eLog;
        const bool complex = s->HasComplexArray();
        for (TIndex b = 0; b < n; b += 7) {
            const float mag =
                complex ? Spectrum::MagnitudeOf(s->GetComplexArray()[b]) : s->GetMagBuffer()[b];
            const float phase =
                complex ? Spectrum::PhaseOf(s->GetComplexArray()[b]) : s->GetPhaseBuffer()[b];
            if (mag < (db ? -100.0f : 1e-5f))
                continue;
            EXPECT_NEAR(phase, 0.0f, 1e-3f) << "bin " << b << " of " << n;
            ++checked;
        }
        EXPECT_GT(checked, n / 14);
    }
    // The frame's audio chunk is the sound's samples (k·h − h/2) … (k·h + h/2), taken at the
    // step that fed them: seven steps before the frame was produced.
    const Audio& chunk = segment.GetFrame(k - 7).GetAudioFrame();
    EXPECT_EQ(chunk.GetBuffer()[0], 1.0f);
}

TEST_F(Analysis, HarmonicSoundGivesHarmonicFramesWithTheFundamental)
{
    const double f0 = 330.0;
    std::vector<float> sound(11025);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        double v = 0;
        for (int h = 1; h <= 4; ++h)
            v += 0.4 / h *
                 std::sin(2 * std::numbers::pi * h * f0 * static_cast<double>(i) / 44100.0);
        sound[i] = static_cast<float>(v);
    }
    Segment segment = SegmentOf(sound);
    RunToEnd(*analysis, segment);
    ASSERT_EQ(segment.GetFrameCount(), 11025 / kHop + 1);
    for (TIndex k = 10; k < 30; ++k) {
        Frame& f = segment.GetFrame(k);
        EXPECT_TRUE(f.GetIsHarmonic()) << k;
        EXPECT_NEAR(f.GetFundamental().GetFreq(0), f0, 1.5) << k;
        const SpectralPeakArray& peaks = f.GetSpectralPeakArray();
        ASSERT_GE(peaks.GetPeakCount(), 4) << k;
        EXPECT_EQ(peaks.GetScale().GetValue(), EScale::eLog);
    }
}

TEST_F(Analysis, LeanFramesKeepTheSameResultsWithoutBranchSpectraOrAudio)
{
    // A harmonic tone with an onset and a glide, analysed once keeping everything and once
    // keeping only what the later stages read: the same frames, peak frequencies, magnitudes
    // and tracks, fundamentals and lowest residual bins (at the same frequencies), bit for bit;
    // no phases, bin positions or widths.
    std::vector<float> sound(9000, 0.0f);
    double phase = 0;
    for (std::size_t i = 1500; i < sound.size(); ++i) {
        phase += 2 * std::numbers::pi * (250.0 + 0.01 * static_cast<double>(i)) / 44100.0;
        for (int h = 1; h <= 5; ++h)
            sound[i] += static_cast<float>(0.3 / h * std::sin(h * phase));
    }
    Segment full = SegmentOf(sound);
    RunToEnd(*analysis, full);
    SMSAnalysis lean;
    lean.SetKeepsBranchSpectra(false);
    lean.Configure(DefaultAnalyserConfig());
    lean.Start();
    Segment kept = SegmentOf(sound);
    RunToEnd(lean, kept);
    ASSERT_EQ(kept.GetFrameCount(), full.GetFrameCount());
    ASSERT_GT(kept.GetFrameCount(), 30);
    for (TIndex k = 0; k < kept.GetFrameCount(); ++k) {
        Frame& a = full.GetFrame(k);
        Frame& b = kept.GetFrame(k);
        EXPECT_FALSE(b.HasAudioFrame() || b.HasSpectrum() || b.HasSinusoidalAnalSpectrum()) << k;
        EXPECT_EQ(b.GetCenterTime(), a.GetCenterTime()) << k;
        EXPECT_EQ(b.GetIsHarmonic(), a.GetIsHarmonic()) << k;
        EXPECT_EQ(b.GetFundamental().GetFreq(0), a.GetFundamental().GetFreq(0)) << k;
        SpectralPeakArray& pa = a.GetSpectralPeakArray();
        SpectralPeakArray& pb = b.GetSpectralPeakArray();
        ASSERT_EQ(pb.GetPeakCount(), pa.GetPeakCount()) << k;
        EXPECT_FALSE(pb.HasPhaseBuffer() || pb.HasBinPosBuffer() || pb.HasBinWidthBuffer()) << k;
        for (TIndex p = 0; p < pa.GetPeakCount(); ++p) {
            EXPECT_EQ(pb.GetFreqBuffer()[p], pa.GetFreqBuffer()[p]) << k << " " << p;
            EXPECT_EQ(pb.GetMagBuffer()[p], pa.GetMagBuffer()[p]) << k << " " << p;
            EXPECT_EQ(pb.GetIndexArray()[p], pa.GetIndexArray()[p]) << k << " " << p;
        }
        const Spectrum& ra = a.GetResidualSpec();
        const Spectrum& rb = b.GetResidualSpec();
        ASSERT_EQ(rb.GetSize(), std::min(ra.GetSize(), SMSAnalysis::kLeanResidualBins)) << k;
        EXPECT_FALSE(rb.HasPhaseBuffer()) << k;
        EXPECT_NEAR(rb.GetSpectralRange() / static_cast<TData>(rb.GetSize() - 1),
                    ra.GetSpectralRange() / static_cast<TData>(ra.GetSize() - 1), 1e-3)
            << k;
        for (TIndex i = 0; i < rb.GetSize(); ++i)
            ASSERT_EQ(rb.GetMagBuffer()[i], ra.GetMagBuffer()[i]) << k << " bin " << i;
    }
}

TEST_F(Analysis, FrameStepWithoutACoreResultLeavesTheFrameUnharmonic)
{
    // Before the core's windows are full, a step fills nothing and answers false; the result
    // attributes are added all the same.
    Frame f;
    f.AddAudioFrame();
    f.UpdateLayout();
    f.GetAudioFrame().SetSize(kHop);
    f.GetAudioFrame().SetSampleRate(44100);
    EXPECT_FALSE(analysis->Do(f));
    EXPECT_TRUE(f.HasIsHarmonic() && f.HasFundamental() && f.HasSpectralPeakArray() &&
                f.HasSpectrum() && f.HasResidualSpec() && f.HasSinusoidalAnalSpectrum());
    EXPECT_FALSE(f.GetIsHarmonic());
    EXPECT_FALSE(f.HasOutSpec());
}

TEST_F(Analysis, ConfigurationStartsANewStreamWithItsHop)
{
    Segment segment = SegmentOf(std::vector<float>(1000, 0.0f));
    for (int step = 0; step < 3; ++step)
        analysis->Do(segment);
    EXPECT_EQ(analysis->GetBlockCount(), 3);

    SMSAnalysisConfig c = DefaultAnalyserConfig();
    c.SetHopSize(128);
    EXPECT_EQ(c.GetResSpectralAnalysis().GetprHopSize(), 128);
    analysis->Configure(c);
    EXPECT_EQ(analysis->GetBlockCount(), 0);
    EXPECT_EQ(analysis->GetAudioProvider().GetSize(), 128);
    EXPECT_EQ(analysis->GetAudioProvider().GetHop(), 128);
    analysis->Start();
    Segment fresh = SegmentOf(std::vector<float>(1000, 0.0f));
    RunToEnd(*analysis, fresh);
    // 2048 zeros then 128-sample chunks: the 4096-sample window fills at the 16th step.
    EXPECT_EQ(fresh.GetFrameCount(), 1000 / 128 + 1);
    EXPECT_EQ(analysis->GetBlockCount(), 15 + fresh.GetFrameCount());
}

TEST(SMSAnalysisTest, SegmentsWithoutAudioOrRateEndAtOnce)
{
    SMSAnalysis analysis;
    analysis.Start();
    Segment rateless = SegmentOf(std::vector<float>(100, 0.0f), 0.0f);
    EXPECT_FALSE(analysis.Do(rateless));
    EXPECT_STREQ(analysis.GetClassName(), "SMSAnalysis");
    EXPECT_EQ(analysis.GetChildren().size(), 1u);
    EXPECT_EQ(analysis.GetOutPorts().Size(), 0u);
}

} // namespace
