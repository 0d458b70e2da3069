// Sine spectrum synthesis: the lobe table, peaks rendered on and between bins, folding at both
// ends of the spectrum, and the shape of the output spectrum.
#include "analysis/SynthSineSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace ODSP;

namespace {

// 257 bins at 32768 Hz: 64 Hz per bin exactly, so a bin's frequency lands on the bin.
constexpr TSize kBins = 257;
// The bin spacing is half this rate over the 256 intervals between 257 bins: 16384 / 256 = 64 Hz.
constexpr float kSpectrumRate = 32768;
constexpr float kHzPerBin = 64;

// Reads the renderer's lobe table. Index 2048 is the lobe's centre and 512 entries make one bin,
// so L(2048 + 512 * d) is the lobe d bins from the peak; bin 17 of a peak on bin 20 reads L(512).
double L(int i)
{
    return SynthSineSpectrum::LobeValue(i);
}

// The u == 0 branch avoids the 0/0 of the formula and gives the limit 1.
double Sinc(double u)
{
    return u == 0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
}

// The Blackman-Harris 92 dB window's transform at x bins over its value at 0.
double Transform(double x)
{
    // Each cosine term of the window moves a half-weight copy of the sinc one, two or three bins
    // either way. Dividing by a0 sets the value at 0 to 1, since Sinc is 0 at every other integer.
    const double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    return (a0 * Sinc(x) + a1 / 2 * (Sinc(x - 1) + Sinc(x + 1)) +
            a2 / 2 * (Sinc(x - 2) + Sinc(x + 2)) + a3 / 2 * (Sinc(x - 3) + Sinc(x + 3))) /
           a0;
}

// Magnitudes are decibels when log is set: 0 dB renders amplitude 1 and -20 dB renders 0.1. mags
// and phases must be at least as long as freqs.
SpectralPeakArray Peaks(const std::vector<float>& freqs, const std::vector<float>& mags,
                        const std::vector<float>& phases, bool log = true)
{
    SpectralPeakArray peaks;
    peaks.GetScale().SetValue(log ? EScale::eLog : EScale::eLinear);
    peaks.SetPeakCount(static_cast<TSize>(freqs.size()));
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        peaks.GetFreqBuffer()[static_cast<TIndex>(i)] = freqs[i];
        peaks.GetMagBuffer()[static_cast<TIndex>(i)] = mags[i];
        peaks.GetPhaseBuffer()[static_cast<TIndex>(i)] = phases[i];
    }
    return peaks;
}

// Zero padding defaults to 0, the plain lobe of about four bins either side.
void ConfigureSynth(SynthSineSpectrum& synth, TSize bins, float rate, float zeroPadding = 0)
{
    SynthSineSpectrumConfig config;
    config.SetSpectrumSize(bins);
    config.SetSamplingRate(rate);
    config.SetZeroPadding(zeroPadding);
    ASSERT_TRUE(synth.Configure(config));
}

// One output bin's expected complex value, together with its index.
struct Bin
{
    TIndex k;
    double re, im;
};

} // namespace

// The lobe table holds the window transform at 1/512 bin steps, rounded to seven significant
// digits, symmetric about its centre; indexes outside it read 0.
TEST(SynthSineSpectrum, LobeTable)
{
    // The entries lie at 0, ±1, ±2 and ±3 bins from the centre, and at ±4 bins, where the
    // transform is zero. The indexes -1 and 100000 fall outside the table.
    const struct
    {
        int index;
        double value;
    } known[] = {{2048, 1.0},       {1536, 0.6805436}, {2560, 0.6805436},  {1024, 0.1969059},
                 {3072, 0.1969059}, {512, 0.01627875}, {3584, 0.01627875}, {0, 0.0},
                 {4096, 0.0},       {-1, 0.0},         {100000, 0.0}};
    for (const auto& k : known)
        EXPECT_NEAR(L(k.index), k.value, 1e-9) << k.index;
    // The halves must match exactly, not just within rounding.
    for (int i = 1; i < 2048; ++i)
        ASSERT_EQ(L(2048 + i), L(2048 - i)) << i;
    for (int i = 0; i < SynthSineSpectrum::kLobeTableSize; ++i) {
        // Steps of 512 entries per bin, so entry 1536 is one bin below the centre.
        const double exact = Transform((i - 2048) / 512.0);
        // The tolerance is relative, seven significant digits. The tiny absolute term keeps it
        // positive where the exact value is zero.
        ASSERT_NEAR(L(i), exact, 5e-7 * std::fabs(exact) + 1e-300) << i;
        char text[32];
        // %.6e prints one digit before the point and six after. The value reads back unchanged
        // only if it had no further digits.
        std::snprintf(text, sizeof text, "%.6e", L(i));
        ASSERT_EQ(std::strtod(text, nullptr), L(i)) << i; // no digits beyond the seventh
    }
}

// A new renderer holds the default configuration.
TEST(SynthSineSpectrum, Defaults)
{
    SynthSineSpectrum synth;
    EXPECT_STREQ(synth.GetClassName(), "SynthSineSpectrum");
    EXPECT_EQ(synth.GetExecState(), Processing::Ready);
    // The cast to a reference throws std::bad_cast, failing the test, if the configuration has
    // another type.
    const auto& config = dynamic_cast<const SynthSineSpectrumConfig&>(synth.GetConfig());
    EXPECT_EQ(config.GetSpectrumSize(), 1024);
    EXPECT_FLOAT_EQ(config.GetSamplingRate(), 44100.0f);
    EXPECT_FLOAT_EQ(config.GetZeroPadding(), 0.0f);
    EXPECT_EQ(synth.GetInPorts().Get("Input"), &synth.GetInput());
    EXPECT_EQ(synth.GetOutPorts().Get("Output"), &synth.GetOutput());
}

// Single peaks rendered into 257 bins: every listed bin holds the expected value, every other
// bin is exactly zero.
TEST(SynthSineSpectrum, RendersPeakLobes)
{
    // Cosine and sine of the 0.3 rad phase used by the two folding cases.
    const double c3 = std::cos(0.3), s3 = std::sin(0.3);
    struct Case
    {
        const char* name;
        float bin, mag, phase;
        bool log;
        std::vector<Bin> bins;
    };
    // Index 2304 is a quarter of a bin off centre in the table's terms: 256 entries, the distance
    // from bin 60 to a peak at 60.5.
    const double w5 = L(2048 + 256); // half a bin off centre
    // A peak on a bin reaches three bins either side; the fourth reads table index 0 or 4096, both
    // zero. A peak half-way reaches eight bins: bin 57 is 3.5 bins below 60.5, index 2048 - 1792 =
    // 256.
    const Case cases[] = {
        {"on bin 20, 0 dB",
         20,
         0,
         0,
         true,
         {{17, L(512), 0},
          {18, L(1024), 0},
          {19, L(1536), 0},
          {20, 1, 0},
          {21, L(2560), 0},
          {22, L(3072), 0},
          {23, L(3584), 0}}},
        {"-20 dB at quarter turn",
         40,
         -20,
         float(M_PI / 2),
         true,
         {{37, 0, 0.1 * L(512)},
          {38, 0, 0.1 * L(1024)},
          {39, 0, 0.1 * L(1536)},
          {40, 0, 0.1},
          {41, 0, 0.1 * L(2560)},
          {42, 0, 0.1 * L(3072)},
          {43, 0, 0.1 * L(3584)}}},
        {"linear magnitude is the amplitude",
         100,
         0.5f,
         0,
         false,
         {{97, 0.5 * L(512), 0},
          {98, 0.5 * L(1024), 0},
          {99, 0.5 * L(1536), 0},
          {100, 0.5, 0},
          {101, 0.5 * L(2560), 0},
          {102, 0.5 * L(3072), 0},
          {103, 0.5 * L(3584), 0}}},
        {"half-way between bins",
         60.5f,
         0,
         0,
         true,
         {{57, L(256), 0},
          {58, L(768), 0},
          {59, L(1280), 0},
          {60, w5, 0},
          {61, w5, 0},
          {62, L(2816), 0},
          {63, L(3328), 0},
          {64, L(3840), 0}}},
        {"near 0 Hz folds with conjugated phase",
         1,
         0,
         0.3f,
         true,
         {{0, 2 * L(1536) * c3, 0},
          {1, (1 + L(1024)) * c3, (1 - L(1024)) * s3},
          {2, (L(2560) + L(512)) * c3, (L(2560) - L(512)) * s3},
          {3, L(3072) * c3, L(3072) * s3},
          {4, L(3584) * c3, L(3584) * s3}}},
        {"near Nyquist folds back below the last bin",
         255,
         0,
         0.3f,
         true,
         {{252, L(512) * c3, L(512) * s3},
          {253, L(1024) * c3, L(1024) * s3},
          {254, (L(1536) + L(3584)) * c3, (L(1536) - L(3584)) * s3},
          {255, (1 + L(3072)) * c3, (1 - L(3072)) * s3},
          {256, 2 * L(2560) * c3, 0}}},
    };
    // A fresh renderer for each case, so no case sees another's output.
    for (const Case& c : cases) {
        SynthSineSpectrum synth;
        ConfigureSynth(synth, kBins, kSpectrumRate);
        Spectrum out;
        // Multiplying by 64 Hz puts the peak's frequency exactly on the named bin, or half-way for
        // 60.5.
        ASSERT_TRUE(synth.Do(Peaks({c.bin * kHzPerBin}, {c.mag}, {c.phase}, c.log), out)) << c.name;
        ASSERT_EQ(out.GetComplexArray().Size(), kBins) << c.name;
        // Every bin not listed in a case is expected to be exactly zero.
        std::vector<Bin> expected(kBins);
        for (TIndex k = 0; k < kBins; ++k)
            expected[k] = Bin{k, 0, 0};
        for (const Bin& b : c.bins)
            expected[b.k] = b;
        for (TIndex k = 0; k < kBins; ++k) {
            const Complex v = out.GetComplexArray()[k];
            EXPECT_NEAR(v.Real(), expected[k].re, 1e-6) << c.name << " bin " << k;
            EXPECT_NEAR(v.Imag(), expected[k].im, 1e-6) << c.name << " bin " << k;
        }
    }
    // Half a bin off centre the lobe keeps about 0.909, roughly -0.8 dB.
    EXPECT_NEAR(w5, 0.909, 0.01);
}

// Peaks add up, and each frame starts from an empty spectrum.
TEST(SynthSineSpectrum, PeaksAddAndFramesStartEmpty)
{
    SynthSineSpectrum synth;
    ConfigureSynth(synth, kBins, kSpectrumRate);
    Spectrum out;
    // -6.0206 dB is amplitude 0.5. Bin 50 gets 1 plus 0.5 * L(1024) from the peak two bins above.
    // Bin 51 gets L(2560) from the first peak and 0.5 * L(1536) from the second.
    synth.Do(Peaks({50 * kHzPerBin, 52 * kHzPerBin}, {0, -6.0206f}, {0, 0}), out);
    EXPECT_NEAR(out.GetComplexArray()[50].Real(), 1 + 0.5 * L(1024), 1e-5);
    EXPECT_NEAR(out.GetComplexArray()[51].Real(), L(2560) + 0.5 * L(1536), 1e-5);
    // An empty peak list must clear every bin the previous call filled.
    synth.Do(Peaks({}, {}, {}), out);
    for (TIndex k = 0; k < kBins; ++k)
        ASSERT_EQ(out.GetComplexArray()[k], Complex(0, 0)) << k;
}

// The output becomes a linear spectrum of complex values only, of the configured size; its
// spectral range stays whatever the sampling rate.
TEST(SynthSineSpectrum, OutputShape)
{
    // The spectrum starts in log scale with polar and magnitude-phase forms, 10 bins and a range
    // of 12345. Do must replace the form, scale and size but not the range.
    SpectrumConfig shape;
    SpecTypeFlags flags; // magnitude and phase
    flags.bPolar = true;
    shape.SetType(flags);
    shape.SetSize(10);
    shape.SetSpectralRange(12345);
    shape.SetScale(EScale(EScale::eLog));
    Spectrum out(shape);
    SynthSineSpectrum synth;
    ConfigureSynth(synth, 33, 8000);
    synth.Do(Peaks({}, {}, {}), out);
    EXPECT_EQ(out.GetScale().GetValue(), EScale::eLinear);
    EXPECT_TRUE(out.HasComplexArray());
    EXPECT_FALSE(out.HasMagBuffer() || out.HasPhaseBuffer() || out.HasPolarArray() ||
                 out.HasMagBPF());
    EXPECT_EQ(out.GetprSize(), 33);
    EXPECT_EQ(out.GetComplexArray().Size(), 33);
    EXPECT_FLOAT_EQ(out.GetSpectralRange(), 12345.0f);
}

// With zero padding 1 the lobe spans 16 bins at half-bin steps of the table.
TEST(SynthSineSpectrum, ZeroPaddingWidensLobe)
{
    // With zero padding 1 the table advances 256 entries per bin instead of 512.
    SynthSineSpectrum synth;
    ConfigureSynth(synth, kBins, kSpectrumRate, 1);
    Spectrum out;
    synth.Do(Peaks({100 * kHzPerBin}, {0}, {0}), out);
    for (int offset = -7; offset <= 8; ++offset) {
        // Offset 8 reads index 2048 + 2048 = 4096, the table's zero end.
        const double expected = offset == 8 ? 0.0 : L(2048 + 256 * offset);
        EXPECT_NEAR(out.GetComplexArray()[100 + offset].Real(), expected, 1e-6) << offset;
    }
    // Bins 92 and 109 lie just past the widened lobe, at offsets -8 and +9.
    EXPECT_EQ(out.GetComplexArray()[92], Complex(0, 0));
    EXPECT_EQ(out.GetComplexArray()[109], Complex(0, 0));
}

// Tiny spectra and peaks far outside the range render what fits and nothing else.
TEST(SynthSineSpectrum, OutOfRangePeaksAndTinySpectra)
{
    // The frequencies include negatives, values far beyond the spectrum's range, NaN and both
    // infinities. At a rate of 100, 1.5 bins of 64 Hz already lies above half the rate.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> freqs = {-1e9f, -3 * kHzPerBin, 0, 1.5f * kHzPerBin, 1e9f, nan, inf,
                                      -inf};
    // Down to a single bin, every call must succeed, keep the configured size and write finite
    // values.
    for (TSize bins : {1, 2, 3, 4, 9})
        for (float rate : {kSpectrumRate, 100.0f}) {
            SynthSineSpectrum synth;
            ConfigureSynth(synth, bins, rate);
            Spectrum out;
            for (float f : freqs) {
                ASSERT_TRUE(synth.Do(Peaks({f}, {0}, {0.5f}), out)) << bins << " " << f;
                ASSERT_EQ(out.GetComplexArray().Size(), bins);
                for (TIndex k = 0; k < bins; ++k)
                    ASSERT_TRUE(std::isfinite(out.GetComplexArray()[k].Real())) << bins << " " << f;
            }
        }
    SynthSineSpectrum synth;
    ConfigureSynth(synth, kBins, kSpectrumRate);
    Spectrum out;
    // Peaks a billion hertz out on either side leave no trace in any bin.
    synth.Do(Peaks({1e9f, -1e9f}, {0, 0}, {0, 0}), out);
    for (TIndex k = 0; k < kBins; ++k)
        ASSERT_EQ(out.GetComplexArray()[k], Complex(0, 0)) << k;
}

// The port form renders the in port's peaks into the out port's spectrum.
TEST(SynthSineSpectrum, PortForm)
{
    SynthSineSpectrum synth;
    ConfigureSynth(synth, kBins, kSpectrumRate);
    OutPort<SpectralPeakArray> source("source", nullptr);
    InPort<Spectrum> sink("sink", nullptr);
    source.ConnectToIn(synth.GetInput());
    synth.GetOutput().ConnectToIn(sink);
    source.GetData() = Peaks({30 * kHzPerBin}, {0}, {0});
    // Produce makes the peaks readable on the renderer's input; Do() without arguments then reads
    // that input and writes to the output port.
    source.Produce();
    ASSERT_TRUE(synth.Do());
    ASSERT_TRUE(sink.CanConsume());
    // The peak on bin 30 gives 1 at bin 30 and the lobe value one bin off at bin 31.
    EXPECT_NEAR(sink.GetData().GetComplexArray()[30].Real(), 1.0, 1e-6);
    EXPECT_NEAR(sink.GetData().GetComplexArray()[31].Real(), L(2560), 1e-6);
}
