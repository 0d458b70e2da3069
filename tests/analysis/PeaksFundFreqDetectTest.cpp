// Fundamental record and fundamental-frequency detection: candidate selection, divisor choice,
// continuity across frames, failures and the port form.
#include "analysis/FundFreqDetect.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ODSP;

// Bin spacing of the analysis spectrum: 8193 bins over 22050 Hz.
constexpr float kBinHz = 22050.0f / 8193.0f;

struct PeakDef
{
    float freq;
    float mag; // dB
};

// A peak array of the given peaks (ascending frequency) as the peak detector writes them.
SpectralPeakArray MakePeaks(const std::vector<PeakDef>& defs)
{
    SpectralPeakArray peaks;
    peaks.SetnMaxPeaks(500);
    peaks.GetScale().SetValue(EScale::eLog);
    for (const PeakDef& s : defs) {
        peaks.GetMagBuffer().Append(s.mag);
        peaks.GetFreqBuffer().Append(s.freq);
        peaks.GetPhaseBuffer().Append(0.0f);
        peaks.GetBinPosBuffer().Append(s.freq / kBinHz);
        peaks.GetBinWidthBuffer().Append(2.0f);
    }
    return peaks;
}

std::vector<PeakDef> Harmonics(float fundamental, int first, int last, float mag = -10)
{
    std::vector<PeakDef> defs;
    for (int n = first; n <= last; ++n)
        defs.push_back({fundamental * static_cast<float>(n), mag});
    return defs;
}

FundFreqDetectConfig Config(float reference, float lowest, float highest)
{
    FundFreqDetectConfig cfg;
    cfg.SetReferenceFundFreq(reference);
    cfg.SetLowestFundFreq(lowest);
    cfg.SetHighestFundFreq(highest);
    return cfg;
}

// Counts what reaches it.
class CountingControl : public InControl
{
public:
    CountingControl() : InControl("counter") { }
    int DoControl(TData value) override
    {
        ++count;
        return InControl::DoControl(value);
    }
    int count = 0;
};

TEST(Fundamental, CandidateListOperations)
{
    // A new record holds no candidate with room for one; candidates append with their errors,
    // read back by position (0 past the end) and clear without losing their arrays.
    Fundamental f;
    EXPECT_TRUE(f.HasCandidatesFreq());
    EXPECT_TRUE(f.HasCandidatesErr());
    EXPECT_EQ(f.GetCandidatesFreq().Size(), 0);
    EXPECT_EQ(f.GetCandidatesFreq().GetCapacity(), 1);
    EXPECT_EQ(f.GetCandidatesErr().GetCapacity(), 1);
    EXPECT_EQ(f.GetFreq(0), 0.0f);

    f.AddElem(220, 0.5f);
    f.AddElem(110, 0.25f);
    EXPECT_EQ(f.GetnCandidates(), 2);
    EXPECT_EQ(f.GetFreq(0), 220.0f);
    EXPECT_EQ(f.GetFreq(1), 110.0f);
    EXPECT_EQ(f.GetFreq(2), 0.0f);
    EXPECT_EQ(f.GetFreq(-1), 0.0f);
    EXPECT_EQ(f.GetCandidatesErr()[1], 0.25f);

    Fundamental copy = f;
    EXPECT_EQ(copy.GetFreq(1), 110.0f);

    f.Clear();
    EXPECT_EQ(f.GetnCandidates(), 0);
    EXPECT_EQ(f.GetCandidatesErr().Size(), 0);
    EXPECT_EQ(f.GetFreq(0), 0.0f);

    // Without the frequency array the count follows the errors, but no frequency is answered.
    copy.RemoveCandidatesFreq();
    copy.UpdateLayout();
    EXPECT_EQ(copy.GetnCandidates(), 2);
    EXPECT_EQ(copy.GetFreq(0), 0.0f);
}

TEST(FundFreqDetect, NewDetectorIsConfiguredWithDefaults)
{
    // A new detector is ready, with the seventeen defaults, its ports and control, the
    // reference as previous fundamental and no frame counted.
    FundFreqDetect detector;
    EXPECT_STREQ(detector.GetClassName(), "FundFreqDetect");
    EXPECT_EQ(detector.GetExecState(), Processing::Ready);
    const auto& c = dynamic_cast<const FundFreqDetectConfig&>(detector.GetConfig());
    const float floats[] = {c.GetReferenceFundFreq(),
                            c.GetLowestFundFreq(),
                            c.GetHighestFundFreq(),
                            c.GetMaxCandMagDiff(),
                            c.GetMaxFundFreqError(),
                            c.GetPMp(),
                            c.GetPMq(),
                            c.GetPMr(),
                            c.GetMPp(),
                            c.GetMPq(),
                            c.GetMPr(),
                            c.GetPMCont(),
                            c.GetMPCont()};
    const float expectedFloats[] = {1000, 35,   2000, 30,   10, 0.5f, 1.4f,
                                    0.5f, 0.5f, 1.4f, 0.5f, 1,  1};
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(floats[i], expectedFloats[i]) << "attribute " << i;
    EXPECT_EQ(c.GetPMnPeaks(), 10);
    EXPECT_EQ(c.GetMPnPeaks(), 10);
    EXPECT_EQ(c.GetNInt(), 5);
    EXPECT_EQ(c.GetNMaxCandidates(), 60);
    EXPECT_EQ(detector.GetPreviousFundamental(), 1000.0f);
    EXPECT_EQ(detector.GetFrameCount(), 0);
    EXPECT_EQ(detector.GetInPorts().Get("Input"), &detector.GetInput());
    EXPECT_EQ(detector.GetOutPorts().Get("Output"), &detector.GetOutput());
    EXPECT_EQ(detector.GetOutControls().Get("Fund Freq Value"), &detector.GetFundFreqControl());
}

TEST(FundFreqDetect, FirstFrameEstimates)
{
    // A new detector on harmonic sets: equal partials, a missing fundamental, a strong third
    // harmonic, a single peak (its own fundamental, also when the others lie more than 30 dB
    // below it), and no
    // candidate below HighestFundFreq (negative: no fundamental). The same under rounding
    // toward zero, where the analysis runs.
    struct Case
    {
        const char* name;
        std::vector<PeakDef> peaks;
        FundFreqDetectConfig config;
        float expected;
    };
    std::vector<PeakDef> thirdStrong = Harmonics(220, 1, 8, -20);
    thirdStrong[2].mag = -5;
    const Case cases[] = {
        {"ten equal partials", Harmonics(100, 1, 10), FundFreqDetectConfig(), 100},
        {"missing fundamental", Harmonics(150, 2, 10), FundFreqDetectConfig(), 150},
        {"strong third harmonic", thirdStrong, FundFreqDetectConfig(), 220},
        {"single peak is its own fundamental", {{440, -10}}, Config(1000, 40, 1000), 440.0f},
        {"single peak among others 30 dB weaker",
         {{110, -45}, {440, -10}, {1320, -41}},
         Config(1000, 40, 1000),
         440.0f},
        {"nothing below the highest", {{1500, -10}, {2500, -12}}, Config(260, 40, 1000), -1},
    };
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
        for (const Case& c : cases) {
            FundFreqDetect detector;
            detector.Configure(c.config);
            SpectralPeakArray peaks = MakePeaks(c.peaks);
            Fundamental out;
            bool found;
            {
                ScopedRoundingMode rounding(mode);
                found = detector.Detect(peaks, out);
            }
            EXPECT_TRUE(found) << c.name;
            ASSERT_EQ(out.GetnCandidates(), 1) << c.name;
            EXPECT_NEAR(out.GetFreq(0), c.expected, 1e-3)
                << c.name << (mode == RoundingMode::Nearest ? "" : " toward zero");
            EXPECT_EQ(out.GetCandidatesErr()[0], 0.0f) << c.name;
            EXPECT_EQ(detector.GetPreviousFundamental(), out.GetFreq(0)) << c.name;
            EXPECT_EQ(detector.GetFrameCount(), 1) << c.name;
        }
    }
}

TEST(FundFreqDetect, HarmonicRatiosRoundInTheCurrentMode)
{
    // A weak peak at 0.49 of the strongest (512 Hz): with divisor 2 its ratio is 0.98. Rounded
    // to nearest that deviates by 0.02, so divisor 2 wins and the estimate snaps to the weak
    // peak; under rounding toward zero, as during the analysis, it deviates by 0.98 and the
    // strongest peak itself is the fundamental.
    const std::vector<PeakDef> defs = {{250.88f, -6}, {512, 0}};
    struct Case
    {
        RoundingMode mode;
        float expected;
    };
    const Case cases[] = {{RoundingMode::Nearest, 250.88f}, {RoundingMode::TowardZero, 512.0f}};
    for (const Case& c : cases) {
        FundFreqDetect detector;
        SpectralPeakArray peaks = MakePeaks(defs);
        Fundamental out;
        {
            ScopedRoundingMode rounding(c.mode);
            ASSERT_TRUE(detector.Detect(peaks, out));
        }
        EXPECT_EQ(out.GetFreq(0), c.expected);
    }
}

TEST(FundFreqDetect, UnconsultedAttributesChangeNothing)
{
    // Setting every attribute the detection does not read to odd values gives the same results.
    FundFreqDetectConfig odd;
    odd.SetMaxCandMagDiff(1);
    odd.SetMaxFundFreqError(0.01f);
    odd.SetPMp(9);
    odd.SetPMq(9);
    odd.SetPMr(9);
    odd.SetMPp(9);
    odd.SetMPq(9);
    odd.SetMPr(9);
    odd.SetPMnPeaks(1);
    odd.SetMPnPeaks(1);
    odd.SetPMCont(0);
    odd.SetMPCont(0);
    odd.SetNInt(0);
    odd.SetNMaxCandidates(1);
    const std::vector<std::vector<PeakDef>> inputs = {
        Harmonics(100, 1, 10), Harmonics(150, 2, 10), {{440, -10}, {700, -15}, {1320, -12}}};
    FundFreqDetect plain, changed;
    changed.Configure(odd);
    for (int frame = 0; frame < 3; ++frame) {
        for (const auto& input : inputs) {
            SpectralPeakArray a = MakePeaks(input), b = MakePeaks(input);
            Fundamental fa, fb;
            EXPECT_EQ(plain.Detect(a, fa), changed.Detect(b, fb));
            EXPECT_EQ(fa.GetFreq(0), fb.GetFreq(0));
        }
    }
}

TEST(FundFreqDetect, CandidatesLeftInTheIndexArray)
{
    // Peaks below LowestFundFreq, more than 30 dB under the strongest, and the run above
    // 3 kHz at the top (never the strongest or one below it) are no candidates; the rest stay,
    // in peak order, and the peaks themselves are kept.
    struct Case
    {
        const char* name;
        std::vector<PeakDef> peaks;
        std::vector<TIndex> expected;
    };
    const Case cases[] = {
        {"below lowest", {{20, 0}, {34, 0}, {36, -3}, {200, -3}}, {2, 3}},
        {"30 dB", {{100, 0}, {200, -30}, {300, -30.5f}, {400, -29}}, {0, 1, 3}},
        // Out of frequency order on purpose: the run from the top stops at 2999 Hz.
        {"top run", {{100, 0}, {2900, -3}, {3100, -3}, {2999, -3}, {3500, -3}}, {0, 1, 2, 3}},
        {"strongest above 3 kHz",
         {{100, -5}, {3200, -3}, {3500, 0}, {4000, -3}, {5000, -3}},
         {0, 1, 2}},
        {"all kinds",
         {{20, -1}, {100, 0}, {200, -40}, {300, -5}, {3500, -10}, {4000, -20}},
         {1, 3}},
    };
    for (const Case& c : cases) {
        SpectralPeakArray peaks = MakePeaks(c.peaks);
        ASSERT_FALSE(peaks.HasIndexArray());
        FundFreqDetect detector;
        Fundamental out;
        EXPECT_TRUE(detector.Detect(peaks, out)) << c.name;
        ASSERT_TRUE(peaks.HasIndexArray()) << c.name;
        EXPECT_EQ(peaks.GetPeakCount(), static_cast<TSize>(c.peaks.size())) << c.name;
        const IndexArray& index = peaks.GetIndexArray();
        ASSERT_EQ(index.Size(), static_cast<TSize>(c.expected.size())) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(index[static_cast<TSize>(i)], c.expected[i]) << c.name << " " << i;
    }
}

TEST(FundFreqDetect, FindCandidateNearPicksTheStrongestInsideTheBand)
{
    // Strictly inside (f / r, f * r), the greatest magnitude wins, the later on ties; -1 when
    // nothing qualifies or r <= 0; only listed candidates count.
    SpectralPeakArray peaks = MakePeaks({{100, -10}, {110, -5}, {120, -5}, {150, -1}, {200, 0}});
    peaks.FillIndexArray();
    struct Case
    {
        double f, r;
        TIndex expected;
    };
    const Case cases[] = {
        {110, 1.2, 2}, // 91.7 .. 132: 110 and 120 tie at -5 dB, the later wins
        {100, 1.5, 2}, // 150 is the upper bound itself and stays out
        {110, 1.05, 1}, {200, 1.5, 4},  {1000, 1.5, -1},
        {100, 1.0, -1}, {100, 0.0, -1}, {100, -2.0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FundFreqDetect::FindCandidateNear(peaks, c.f, c.r), c.expected)
            << c.f << " " << c.r;

    peaks.RemoveIndex(2); // 120 Hz is no candidate any more
    EXPECT_EQ(FundFreqDetect::FindCandidateNear(peaks, 100, 1.5), 1);
    SpectralPeakArray unindexed = MakePeaks({{100, 0}});
    EXPECT_EQ(FundFreqDetect::FindCandidateNear(unindexed, 100, 1.5), -1);
}

TEST(FundFreqDetect, LaterFramesStayNearThePreviousFundamental)
{
    // After one detection, a reconfiguration sets the previous fundamental and keeps the
    // frame count: the single 440 Hz peak gives 440 Hz in both frames, and from the third frame
    // on a frame with no candidate near the estimate keeps the previous fundamental.
    FundFreqDetect detector;
    detector.Configure(Config(1000, 40, 1000));
    SpectralPeakArray first = MakePeaks({{440, -10}});
    Fundamental out;
    ASSERT_TRUE(detector.Detect(first, out));
    EXPECT_EQ(out.GetFreq(0), 440.0f);

    detector.Configure(Config(260, 40, 1000));
    EXPECT_EQ(detector.GetPreviousFundamental(), 260.0f);
    EXPECT_EQ(detector.GetFrameCount(), 1);
    SpectralPeakArray second = MakePeaks({{440, -10}});
    ASSERT_TRUE(detector.Detect(second, out));
    EXPECT_EQ(out.GetFreq(0), 440.0f);
    EXPECT_EQ(detector.GetFrameCount(), 2);

    // Third frame: nothing below HighestFundFreq, so the estimate is negative and has no
    // candidate near it; the previous fundamental stays.
    SpectralPeakArray third = MakePeaks({{1500, -10}});
    ASSERT_TRUE(detector.Detect(third, out));
    EXPECT_EQ(out.GetFreq(0), 440.0f);
    EXPECT_EQ(detector.GetFrameCount(), 3);
}

TEST(FundFreqDetect, SteadyHarmonicToneIsFollowed)
{
    // Frame after frame of a tone gliding up from 196 Hz, partials falling as 1/n but the
    // second one the strongest, the detector gives the tone's fundamental.
    FundFreqDetect detector;
    detector.Configure(Config(200, 120, 500));
    for (int frame = 0; frame < 12; ++frame) {
        const float f0 = 196.0f * std::pow(2.0f, static_cast<float>(frame) / 48.0f);
        std::vector<PeakDef> defs;
        for (int n = 1; n <= 12; ++n)
            defs.push_back({f0 * static_cast<float>(n),
                            n == 2 ? 3.0f : -20.0f * std::log10(static_cast<float>(n))});
        SpectralPeakArray peaks = MakePeaks(defs);
        Fundamental out;
        ASSERT_TRUE(detector.Detect(peaks, out));
        EXPECT_NEAR(out.GetFreq(0), f0, 1e-3) << "frame " << frame;
    }
}

TEST(FundFreqDetect, FramesWithoutCandidatesChangeNothing)
{
    // An empty array, or one whose every peak lies below LowestFundFreq, returns false with an
    // empty record (stale candidates cleared), sends nothing and keeps the previous
    // fundamental and the frame count.
    FundFreqDetect detector;
    CountingControl sink;
    detector.GetFundFreqControl().AddLink(&sink);
    SpectralPeakArray good = MakePeaks(Harmonics(100, 1, 10));
    Fundamental out;
    ASSERT_TRUE(detector.Detect(good, out));
    EXPECT_EQ(sink.count, 1);
    EXPECT_EQ(sink.GetLastValue(), 100.0f);

    const std::vector<std::vector<PeakDef>> failures = {{}, {{10, 0}, {20, -3}, {30, -1}}};
    for (const auto& input : failures) {
        SpectralPeakArray peaks = MakePeaks(input);
        out.AddElem(123, 4);
        EXPECT_FALSE(detector.Detect(peaks, out));
        EXPECT_EQ(out.GetnCandidates(), 0);
        EXPECT_EQ(sink.count, 1);
        EXPECT_EQ(detector.GetPreviousFundamental(), 100.0f);
        EXPECT_EQ(detector.GetFrameCount(), 1);
    }
}

TEST(FundFreqDetect, PortFormPublishesRecordAndControl)
{
    // Through the ports, each peak array yields a record with exactly one candidate (error 0),
    // the same value goes out on "Fund Freq Value", and the array in the port gets the
    // candidate list the tracker reads next.
    OutPort<SpectralPeakArray> feed("feed", nullptr);
    FundFreqDetect detector;
    InPort<Fundamental> sink("sink", nullptr);
    CountingControl control;
    feed.ConnectToIn(detector.GetInput());
    detector.GetOutput().ConnectToIn(sink);
    detector.GetFundFreqControl().AddLink(&control);
    const float fundamentals[] = {100, 150, 220};
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<PeakDef> defs = Harmonics(fundamentals[frame], 2, 10);
        feed.GetData() = MakePeaks(defs);
        feed.Produce();
        EXPECT_TRUE(detector.Do());
        ASSERT_TRUE(sink.CanConsume());
        Fundamental& got = sink.GetData();
        ASSERT_EQ(got.GetnCandidates(), 1);
        EXPECT_EQ(got.GetCandidatesErr()[0], 0.0f);
        EXPECT_EQ(control.GetLastValue(), got.GetFreq(0));
        EXPECT_EQ(control.count, frame + 1);
        sink.Consume();
        SpectralPeakArray* inPort = GetLastWrittenData<SpectralPeakArray>(feed);
        ASSERT_NE(inPort, nullptr);
        EXPECT_TRUE(inPort->HasIndexArray());
    }
}

} // namespace
