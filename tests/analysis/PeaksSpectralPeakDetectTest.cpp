// Spectral peak detection: interpolation, the acceptance floor, plateaus, limits, widths and the
// port form with linear and dB spectra.
#include "analysis/SpectralPeakDetect.h"

#include "platform/Rounding.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace ODSP;

// A dB spectrum of the given magnitudes over range Hz; phases 0 unless given.
Spectrum MakeDBSpectrum(const std::vector<float>& mags, float range = 22050,
                        const std::vector<float>& phases = {})
{
    SpectrumConfig cfg;
    cfg.SetSize(static_cast<int>(mags.size()));
    cfg.SetSpectralRange(range);
    Spectrum s(cfg);
    s.GetScale().SetValue(EScale::eLog);
    for (std::size_t i = 0; i < mags.size(); ++i) {
        s.GetMagBuffer()[static_cast<TSize>(i)] = mags[i];
        s.GetPhaseBuffer()[static_cast<TSize>(i)] = phases.empty() ? 0.0f : phases[i];
    }
    return s;
}

SpectralPeakArray Detect(SpectralPeakDetect& detector, Spectrum& spectrum)
{
    SpectralPeakArray peaks;
    EXPECT_TRUE(detector.Do(spectrum, peaks));
    return peaks;
}

SpectralPeakArray Detect(Spectrum& spectrum)
{
    SpectralPeakDetect detector;
    return Detect(detector, spectrum);
}

SpectralPeakDetectConfig ConfigWith(TSize maxPeaks, float maxFreq, float magThreshold = -80)
{
    SpectralPeakDetectConfig cfg;
    cfg.SetMaxPeaks(maxPeaks);
    cfg.SetMaxFreq(maxFreq);
    cfg.SetMagThreshold(magThreshold);
    return cfg;
}

// The acceptance floor as published: -74 dB at 0 Hz falling to about -105.76 dB at 20 kHz.
float Floor(float f)
{
    return 32.0f * std::pow(0.0075f, f / 20000.0f) - 56.0f - 50.0f;
}

TEST(SpectralPeakDetect, NewDetectorIsConfiguredWithDefaults)
{
    // A new detector is ready with MaxPeaks 500, MagThreshold -80, MaxFreq 8000 and its two ports.
    SpectralPeakDetect detector;
    EXPECT_STREQ(detector.GetClassName(), "SpectralPeakDetect");
    EXPECT_EQ(detector.GetExecState(), Processing::Ready);
    const auto& cfg = dynamic_cast<const SpectralPeakDetectConfig&>(detector.GetConfig());
    EXPECT_EQ(cfg.GetMaxPeaks(), 500);
    EXPECT_EQ(cfg.GetMagThreshold(), -80.0f);
    EXPECT_EQ(cfg.GetMaxFreq(), 8000.0f);
    EXPECT_EQ(detector.GetInPorts().Get("Input spectrum"), &detector.GetInput());
    EXPECT_EQ(detector.GetOutPorts().Get("Output spectral peak array"), &detector.GetOutput());

    EXPECT_TRUE(detector.Configure(ConfigWith(7, 1000, -20)));
    const auto& changed = dynamic_cast<const SpectralPeakDetectConfig&>(detector.GetConfig());
    EXPECT_EQ(changed.GetMaxPeaks(), 7);
    EXPECT_EQ(changed.GetMaxFreq(), 1000.0f);
    EXPECT_EQ(changed.GetMagThreshold(), -20.0f);
}

TEST(SpectralPeakDetect, SpectraWithoutMaximaGiveNoPeaks)
{
    // Tiny spectra, constant ones, ramps and a maximum only at the edge bins yield an empty
    // array, which keeps the MaxPeaks capacity.
    const std::vector<std::vector<float>> cases = {
        {},
        {-10},
        {-10, -20},
        std::vector<float>(32, -20.0f),
        {-60, -50, -40, -30, -20, -10},
        {-10, -20, -30, -40, -50, -60},
        {-10, -30, -30, -30, -30, -10},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Spectrum s = MakeDBSpectrum(cases[c]);
        SpectralPeakArray peaks;
        SpectralPeak stale;
        peaks.MatchPeakAttributes(stale);
        peaks.AddPeak(stale); // a peak from an earlier frame must go
        SpectralPeakDetect detector;
        EXPECT_TRUE(detector.Do(s, peaks));
        EXPECT_EQ(peaks.GetPeakCount(), 0) << "case " << c;
        EXPECT_EQ(peaks.GetnMaxPeaks(), 500) << "case " << c;
    }
}

TEST(SpectralPeakDetect, ParabolaInDBIsRecoveredExactly)
{
    // Magnitudes on a parabola in dB around a fractional bin, phases on a line: the detector
    // finds the vertex's bin, level, frequency b * R / N and the phase on the line there.
    struct Case
    {
        double vertex;
        double slope; // phase advance per bin
    };
    const Case cases[] = {{20.0, 0.3}, {20.25, -0.2}, {20.45, 0.5}, {19.6, 0.1}, {19.55, -0.4}};
    const int n = 64;
    const float range = 22050;
    for (const Case& c : cases) {
        std::vector<float> mags(n), phases(n);
        for (int i = 0; i < n; ++i) {
            mags[i] = static_cast<float>(-10.0 - 3.0 * (i - c.vertex) * (i - c.vertex));
            phases[i] = static_cast<float>(0.1 + c.slope * (i - 20));
        }
        Spectrum s = MakeDBSpectrum(mags, range, phases);
        SpectralPeakArray peaks = Detect(s);
        ASSERT_EQ(peaks.GetPeakCount(), 1) << c.vertex;
        const float b = peaks.GetBinPosBuffer()[0];
        EXPECT_NEAR(b, c.vertex, 1e-4) << c.vertex;
        EXPECT_NEAR(peaks.GetMagBuffer()[0], -10.0, 1e-4) << c.vertex;
        EXPECT_FLOAT_EQ(peaks.GetFreqBuffer()[0], b * (2 * range) * 0.5f / n) << c.vertex;
        EXPECT_NEAR(peaks.GetPhaseBuffer()[0], 0.1 + c.slope * (c.vertex - 20), 1e-4) << c.vertex;
    }
}

TEST(SpectralPeakDetect, SymmetricMaximumSitsOnItsBin)
{
    // Equal neighbours give offset 0: the top bin's position and level.
    const int k = 10;
    std::vector<float> mags(24, -200.0f);
    mags[k - 1] = -25;
    mags[k] = -12;
    mags[k + 1] = -25;
    Spectrum symmetric = MakeDBSpectrum(mags, 2000);
    SpectralPeakArray peaks = Detect(symmetric);
    ASSERT_EQ(peaks.GetPeakCount(), 1);
    EXPECT_EQ(peaks.GetBinPosBuffer()[0], static_cast<float>(k));
    EXPECT_EQ(peaks.GetMagBuffer()[0], -12.0f);
}

TEST(SpectralPeakDetect, PlateauGivesOnePeakInItsMiddle)
{
    // A rise, two or more equal bins and a fall give one peak half-way between the first
    // interpolated position (start + 0.5) and the plateau's last bin, at the plateau's level,
    // under both rounding modes of the bin lookup.
    struct Case
    {
        int length;
        float expectedPos;
    };
    const Case cases[] = {{2, 5.75f}, {3, 6.25f}, {4, 6.75f}};
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
        for (const Case& c : cases) {
            std::vector<float> mags(20, -200.0f);
            mags[4] = -30;
            for (int i = 0; i < c.length; ++i)
                mags[5 + i] = -10;
            mags[5 + c.length] = -30;
            std::vector<float> phases(20, 0.0f);
            for (int i = 0; i < 20; ++i)
                phases[i] = 0.05f * i;
            Spectrum s = MakeDBSpectrum(mags, 22050, phases);
            SpectralPeakDetect detector;
            SpectralPeakArray peaks;
            float lookedUpPhase;
            {
                ScopedRoundingMode rounding(mode);
                detector.Do(s, peaks);
                lookedUpPhase =
                    peaks.GetPeakCount() == 1 ? s.GetPhase(peaks.GetFreqBuffer()[0]) : 0;
            }
            ASSERT_EQ(peaks.GetPeakCount(), 1) << c.length;
            EXPECT_FLOAT_EQ(peaks.GetBinPosBuffer()[0], c.expectedPos) << c.length;
            EXPECT_EQ(peaks.GetMagBuffer()[0], -10.0f) << c.length;
            EXPECT_FLOAT_EQ(peaks.GetFreqBuffer()[0], c.expectedPos * 44100.0f * 0.5f / 20.0f)
                << c.length;
            EXPECT_EQ(peaks.GetPhaseBuffer()[0], lookedUpPhase) << c.length;
        }
    }
}

TEST(SpectralPeakDetect, AcceptanceFloorFallsWithFrequency)
{
    // A maximum must lie strictly above the floor taken at its lower neighbour's frequency:
    // equal is rejected, a little above is accepted; -90 dB passes high up and fails low
    // down; MagThreshold changes nothing.
    const int n = 1024;
    const float range = 22050;
    struct Case
    {
        int bin;
        float level; // relative to the floor when relative, else absolute dB
        bool relative;
        bool accepted;
    };
    const float binHz = range / n;
    const Case cases[] = {
        {1, 0.0f, true, false}, // -74 dB exactly at 0 Hz
        {1, 0.001f, true, true},
        {200, 0.0f, true, false},
        {200, 0.01f, true, true},
        {900, 0.0f, true, false},
        {900, 0.01f, true, true},
        {int(15000 / binHz), -90.0f, false, true},
        {int(500 / binHz), -90.0f, false, false},
    };
    EXPECT_FLOAT_EQ(Floor(0), -74.0f);
    EXPECT_NEAR(Floor(20000), -105.76f, 0.01f);
    for (float magThreshold : {-80.0f, 0.0f, -300.0f}) {
        SpectralPeakDetect detector;
        detector.Configure(ConfigWith(500, 20000, magThreshold));
        for (const Case& c : cases) {
            const float lowerFreq = static_cast<float>(c.bin - 1) * (2 * range) * 0.5f / n;
            const float level = c.relative ? Floor(lowerFreq) + c.level : c.level;
            std::vector<float> mags(n, -300.0f);
            mags[c.bin] = level;
            Spectrum s = MakeDBSpectrum(mags, range);
            SpectralPeakArray peaks = Detect(detector, s);
            EXPECT_EQ(peaks.GetPeakCount(), c.accepted ? 1 : 0)
                << "bin " << c.bin << " level " << level << " threshold " << magThreshold;
        }
    }
}

TEST(SpectralPeakDetect, FrequencyDividesByTheNumberOfBins)
{
    // For 8193 bins over 22050 Hz bin 100 lies at about 269.13 Hz, not at 269.17 Hz.
    std::vector<float> mags(8193, -300.0f);
    mags[99] = -30;
    mags[100] = -10;
    mags[101] = -30;
    Spectrum s = MakeDBSpectrum(mags, 22050);
    SpectralPeakArray peaks = Detect(s);
    ASSERT_EQ(peaks.GetPeakCount(), 1);
    EXPECT_NEAR(peaks.GetFreqBuffer()[0], 2205000.0 / 8193.0, 1e-3);
    EXPECT_GT(std::fabs(peaks.GetFreqBuffer()[0] - 2205000.0 / 8192.0), 0.02);
}

TEST(SpectralPeakDetect, PhaseIsUnwrappedAcrossPi)
{
    // Phases either side of the +-pi wrap are interpolated on the short way round, whichever
    // side the offset points to.
    struct Case
    {
        float before, top, after; // phases of bins k - 1, k, k + 1
        float g, m;               // levels of bins k - 1 and k + 1 (top at -10 dB)
    };
    const Case cases[] = {
        {0.0f, 3.0f, -3.0f, -30.0f, -20.0f}, // offset +, rising through pi
        {0.0f, -3.0f, 3.0f, -30.0f, -20.0f}, // offset +, falling through -pi
        {3.0f, -3.0f, 0.0f, -20.0f, -30.0f}, // offset -, rising through pi
        {-3.0f, 3.0f, 0.0f, -20.0f, -30.0f}, // offset -, falling through -pi
    };
    for (const Case& c : cases) {
        std::vector<float> mags(16, -300.0f), phases(16, 0.0f);
        const int k = 6;
        mags[k - 1] = c.g;
        mags[k] = -10;
        mags[k + 1] = c.m;
        phases[k - 1] = c.before;
        phases[k] = c.top;
        phases[k + 1] = c.after;
        Spectrum s = MakeDBSpectrum(mags, 2000, phases);
        SpectralPeakArray peaks = Detect(s);
        ASSERT_EQ(peaks.GetPeakCount(), 1);
        const double p = peaks.GetBinPosBuffer()[0] - k;
        const double from = p >= 0 ? c.top : c.before;
        const double to = p >= 0 ? c.after : c.top;
        double step = to - from;
        step -= 2 * std::numbers::pi * std::round(step / (2 * std::numbers::pi)); // the short way
        const double t = p >= 0 ? p : p + 1;
        const double expected = from + t * step;
        const double got = peaks.GetPhaseBuffer()[0];
        const double diff = std::remainder(got - expected, 2 * std::numbers::pi);
        EXPECT_NEAR(diff, 0.0, 1e-5) << c.before << " " << c.top << " " << c.after;
        EXPECT_GT(std::fabs(got), 2.5) << "interpolated through zero instead of across pi";
    }
}

// Isolated three-bin maxima at the given bins of a spectrum of n bins over n Hz.
Spectrum Spikes(int n, const std::vector<int>& bins)
{
    std::vector<float> mags(n, -300.0f);
    for (int b : bins) {
        mags[b - 1] = -30;
        mags[b] = -10;
        mags[b + 1] = -30;
    }
    return MakeDBSpectrum(mags, static_cast<float>(n));
}

TEST(SpectralPeakDetect, MaxFreqAndMaxPeaksEndTheSearch)
{
    // The first peak above MaxFreq ends the search (no later peak is written, even one that
    // would be below it); MaxPeaks caps the count and the last peak still gets its width.
    struct Case
    {
        TSize maxPeaks;
        float maxFreq;
        std::vector<float> expectedBins;
    };
    const Case cases[] = {
        {500, 1000, {10, 20, 30, 40}}, {500, 35, {10, 20, 30}}, {500, 30, {10, 20, 30}},
        {500, 29.9f, {10, 20}},        {2, 1000, {10, 20}},     {1, 1000, {10}},
    };
    for (const Case& c : cases) {
        Spectrum s = Spikes(64, {10, 20, 30, 40});
        SpectralPeakDetect detector;
        detector.Configure(ConfigWith(c.maxPeaks, c.maxFreq));
        SpectralPeakArray peaks = Detect(detector, s);
        ASSERT_EQ(peaks.GetPeakCount(), static_cast<TSize>(c.expectedBins.size()))
            << c.maxFreq << " " << c.maxPeaks;
        EXPECT_EQ(peaks.GetnMaxPeaks(), c.maxPeaks);
        for (std::size_t i = 0; i < c.expectedBins.size(); ++i) {
            EXPECT_EQ(peaks.GetBinPosBuffer()[static_cast<TSize>(i)], c.expectedBins[i]);
            EXPECT_GT(peaks.GetBinWidthBuffer()[static_cast<TSize>(i)], 0.0f) << "width left open";
        }
    }
}

TEST(SpectralPeakDetect, WidthsCountBinsBetweenBoundaries)
{
    // Each peak's width counts the bins from the boundary before it to the one after it: a
    // spike between flat stretches spans two; on slopes the first peak runs from the start to
    // the valley and the last one from there to half-way past its position at the end.
    struct Case
    {
        std::vector<float> mags;
        std::vector<float> widths;
    };
    const float x = -300;
    const Case cases[] = {
        {{x, x, x, x, -10, x, x, x, -10, x, x, x, x, x, x, x}, {2, 2}},
        // Rising and falling slopes: one valley at bin 7.
        {{x, -50, -40, -30, -20, -10, -20, -30, -20, -10, -20, -30}, {6, 4}},
    };
    for (const Case& c : cases) {
        Spectrum s = MakeDBSpectrum(c.mags, static_cast<float>(c.mags.size()));
        SpectralPeakArray peaks = Detect(s);
        ASSERT_EQ(peaks.GetPeakCount(), static_cast<TSize>(c.widths.size()));
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(peaks.GetBinWidthBuffer()[static_cast<TSize>(i)], c.widths[i])
                << "peak " << i;
    }
}

// A Blackman-Harris windowed sum of cosines, zero-padded and transformed by a plain DFT, as
// a dB or linear magnitude-and-phase spectrum normalised so a cosine of amplitude a peaks at a.
Spectrum WindowedCosines(const std::vector<std::pair<double, double>>& partials, bool dB)
{
    const int window = 1024;
    const int fftSize = 4096;
    const double rate = 44100;
    const int bins = fftSize / 2 + 1;
    std::vector<double> x(window);
    double sum = 0;
    for (int i = 0; i < window; ++i) {
        const double t = 2 * std::numbers::pi * i / window;
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        sum += w;
        double v = 0;
        for (const auto& [freq, amp] : partials)
            v += amp * std::cos(2 * std::numbers::pi * freq * i / rate);
        x[i] = w * v;
    }
    SpectrumConfig cfg;
    cfg.SetSize(bins);
    cfg.SetSpectralRange(static_cast<TData>(rate / 2));
    Spectrum s(cfg);
    for (int k = 0; k < bins; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < window; ++i) {
            const double a = 2 * std::numbers::pi * static_cast<double>(k) * i / fftSize;
            re += x[i] * std::cos(a);
            im -= x[i] * std::sin(a);
        }
        const double mag = std::sqrt(re * re + im * im) * 2 / sum;
        s.GetMagBuffer()[k] =
            static_cast<TData>(dB ? (mag > 0 ? 20 * std::log10(mag) : -200) : mag);
        s.GetPhaseBuffer()[k] = static_cast<TData>(std::atan2(im, re));
    }
    s.GetScale().SetValue(dB ? EScale::eLog : EScale::eLinear);
    return s;
}

TEST(SpectralPeakDetect, FindsTheCosinesOfAWindowedSignal)
{
    // Three cosines give exactly three peaks, in ascending frequency, at their true bins
    // (within 0.02 of a bin) and levels (within 0.1 dB), under both rounding modes.
    const std::vector<std::pair<double, double>> partials = {
        {440, 0.5}, {1234.5, 0.1}, {5000, 0.01}};
    Spectrum s = WindowedCosines(partials, true);
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
        SpectralPeakDetect detector;
        SpectralPeakArray peaks;
        {
            ScopedRoundingMode rounding(mode);
            detector.Do(s, peaks);
        }
        ASSERT_EQ(peaks.GetPeakCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const double trueBin = partials[i].first / 44100.0 * 4096;
            EXPECT_NEAR(peaks.GetBinPosBuffer()[i], trueBin, 0.02) << partials[i].first;
            EXPECT_NEAR(peaks.GetMagBuffer()[i], 20 * std::log10(partials[i].second), 0.1)
                << partials[i].first;
            EXPECT_NEAR(peaks.GetFreqBuffer()[i], peaks.GetBinPosBuffer()[i] * 22050.0 / 2049.0,
                        1e-3);
        }
    }
}

TEST(SpectralPeakDetect, PortFormConvertsLinearInputAndLeavesItAlone)
{
    // Through the ports, a linear spectrum gives the same peaks as its dB form, the spectrum
    // in the port stays linear and unchanged, and the output array is in "Log" scale.
    const std::vector<std::pair<double, double>> partials = {{700, 0.3}, {2100, 0.05}};
    for (bool dB : {false, true}) {
        const Spectrum source = WindowedCosines(partials, dB);
        Spectrum reference = WindowedCosines(partials, true);
        SpectralPeakArray expected = Detect(reference);

        OutPort<Spectrum> feed("feed", nullptr);
        SpectralPeakDetect detector;
        InPort<SpectralPeakArray> sink("sink", nullptr);
        feed.ConnectToIn(detector.GetInput());
        detector.GetOutput().ConnectToIn(sink);
        for (int frame = 0; frame < 3; ++frame) {
            feed.GetData() = source;
            feed.Produce();
            ASSERT_TRUE(detector.GetInput().CanConsume());
            EXPECT_TRUE(detector.Do());
            ASSERT_TRUE(sink.CanConsume());
            SpectralPeakArray& got = sink.GetData();
            EXPECT_EQ(got.GetScale().GetValue(), EScale::eLog);
            ASSERT_EQ(got.GetPeakCount(), expected.GetPeakCount());
            for (TSize i = 0; i < got.GetPeakCount(); ++i) {
                EXPECT_NEAR(got.GetFreqBuffer()[i], expected.GetFreqBuffer()[i], 0.01);
                EXPECT_NEAR(got.GetMagBuffer()[i], expected.GetMagBuffer()[i], 1e-3);
            }
            sink.Consume();
            const Spectrum* inPort = GetLastWrittenData<Spectrum>(feed);
            ASSERT_NE(inPort, nullptr);
            EXPECT_EQ(inPort->GetScale().GetValue(), dB ? EScale::eLog : EScale::eLinear);
            for (TSize k = 0; k < source.GetprSize(); k += 97)
                EXPECT_EQ(inPort->GetMagBuffer()[k], source.GetMagBuffer()[k]);
        }
    }
}

// Levels from 0 to about -200 dB across the bins with noise on top, with zero bins, a plateau
// of equal bins and neighbours one rounding apart.
std::vector<Complex> NoisySpectrum()
{
    constexpr TSize kBins = 1537;
    std::vector<Complex> values(static_cast<std::size_t>(kBins));
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    };
    for (TSize k = 0; k < kBins; ++k) {
        const double level = std::pow(10.0, -10.0 * static_cast<double>(k) / kBins);
        values[static_cast<std::size_t>(k)] =
            Complex(static_cast<float>(level * (1.0 + next())), static_cast<float>(level * next()));
    }
    for (TSize k = 300; k < 310; ++k)
        values[static_cast<std::size_t>(k)] = Complex(0.0f, 0.0f);
    for (TSize k = 500; k < 504; ++k)
        values[static_cast<std::size_t>(k)] = Complex(0.02f, -0.01f);
    for (TSize k = 700; k < 720; k += 2) {
        const float re = values[static_cast<std::size_t>(k)].Real();
        values[static_cast<std::size_t>(k + 1)] = Complex(std::nextafter(re, 1.0f), 0.0f);
        values[static_cast<std::size_t>(k)] = Complex(re, 0.0f);
    }
    return values;
}

// Wide smooth lobes, as a long window's transform has them: slopes of tens to hundreds of bins
// that run across many groups of 64 bins, lobes that peak on either side of a group's edge,
// slopes that flatten to within 0.1 % per bin, an infinite and a not-a-number bin, and a bin
// count that leaves three bins after the last group of four.
std::vector<Complex> LobedSpectrum()
{
    constexpr TSize kBins = 2051;
    std::vector<Complex> values(static_cast<std::size_t>(kBins));
    const double centres[] = {63.0, 64.0, 200.5, 511.0, 900.0, 1300.25, 2000.0};
    const double widths[] = {9.0, 30.0, 55.0, 140.0, 20.0, 400.0, 3.0};
    for (TSize k = 0; k < kBins; ++k) {
        double level = 1e-9;
        for (std::size_t l = 0; l < std::size(centres); ++l) {
            const double x = (static_cast<double>(k) - centres[l]) / widths[l];
            level += std::exp(-0.5 * x * x) / static_cast<double>(l + 1);
        }
        const double turn = 0.37 * static_cast<double>(k);
        values[static_cast<std::size_t>(k)] = Complex(static_cast<float>(level * std::cos(turn)),
                                                      static_cast<float>(level * std::sin(turn)));
    }
    // Almost flat: neighbours 0.05 % apart, closer than the squared magnitudes settle.
    for (TSize k = 1500; k < 1540; ++k)
        values[static_cast<std::size_t>(k)] =
            Complex(static_cast<float>(1e-3 * std::pow(1.0005, static_cast<double>(k - 1500))), 0);
    values[1700] = Complex(std::numeric_limits<float>::infinity(), 0.0f);
    values[1800] = Complex(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    return values;
}

TEST(SpectralPeakDetect, ComplexInputGivesExactlyThePeaksOfItsDecibelForm)
{
    // A transform's complex values give exactly the peaks (positions, levels, phases and
    // widths) that their magnitude-and-phase form in dB gives, under both rounding modes: a
    // noisy spectrum whose slopes turn every few bins, and one of wide lobes whose slopes the
    // search passes many bins at a time.
    struct Case
    {
        const char* name;
        std::vector<Complex> values;
        TSize leastPeaks;
    };
    const Case cases[] = {{"noisy", NoisySpectrum(), 100}, {"lobed", LobedSpectrum(), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Complex>& values = c.values;
        const auto bins = static_cast<TSize>(values.size());
        SpectrumConfig complexConfig;
        complexConfig.SetType(analysistest::ComplexOnly());
        complexConfig.SetSize(bins);
        complexConfig.SetSpectralRange(22050);
        Spectrum complex(complexConfig);
        for (TSize k = 0; k < bins; ++k)
            complex.GetComplexArray()[k] = values[static_cast<std::size_t>(k)];

        for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
            ScopedRoundingMode rounding(mode);
            std::vector<float> mags;
            std::vector<float> phases;
            for (const Complex& v : values) {
                mags.push_back(Spectrum::DecibelOf(Spectrum::MagnitudeOf(v)));
                phases.push_back(Spectrum::PhaseOf(v));
            }
            Spectrum decibels = MakeDBSpectrum(mags, 22050, phases);
            SpectralPeakDetect plain;
            plain.Configure(ConfigWith(bins, 22050));
            const SpectralPeakArray expected = Detect(plain, decibels);

            OutPort<Spectrum> feed("feed", nullptr);
            SpectralPeakDetect detector;
            detector.Configure(ConfigWith(bins, 22050));
            InPort<SpectralPeakArray> sink("sink", nullptr);
            feed.ConnectToIn(detector.GetInput());
            detector.GetOutput().ConnectToIn(sink);
            feed.GetData() = complex;
            feed.Produce();
            EXPECT_TRUE(detector.Do());
            ASSERT_TRUE(sink.CanConsume());
            const SpectralPeakArray& got = sink.GetData();
            ASSERT_GE(expected.GetPeakCount(), c.leastPeaks);
            ASSERT_EQ(got.GetPeakCount(), expected.GetPeakCount());
            for (TSize i = 0; i < got.GetPeakCount(); ++i) {
                EXPECT_EQ(got.GetBinPosBuffer()[i], expected.GetBinPosBuffer()[i]) << i;
                EXPECT_EQ(got.GetFreqBuffer()[i], expected.GetFreqBuffer()[i]) << i;
                EXPECT_EQ(got.GetMagBuffer()[i], expected.GetMagBuffer()[i]) << i;
                EXPECT_EQ(got.GetPhaseBuffer()[i], expected.GetPhaseBuffer()[i]) << i;
                EXPECT_EQ(got.GetBinWidthBuffer()[i], expected.GetBinWidthBuffer()[i]) << i;
            }
            sink.Consume();
        }
    }
}

} // namespace
