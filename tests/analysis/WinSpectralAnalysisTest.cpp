// Spectral analysis: sizes derived from the window length, the prepared window, and the
// spectrum of known sinusoids (bin, amplitude, zero-phase centring) in both call forms.
#include "analysis/SpectralAnalysis.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace ODSP;

namespace {

struct Tone
{
    double freq, amp, phase;
};

// Block of n samples of a sum of cosines whose phases are given at sample `centre`.
Audio Tones(TSize n, const std::vector<Tone>& tones, double centre, float rate = 44100)
{
    Audio a;
    a.SetSize(n);
    a.SetSampleRate(rate);
    for (TSize i = 0; i < n; ++i) {
        double v = 0;
        for (const Tone& t : tones)
            v += t.amp * std::cos(2 * std::numbers::pi * t.freq * (i - centre) / rate + t.phase);
        a.GetBuffer()[i] = static_cast<float>(v);
    }
    return a;
}

SpectralAnalysisConfig Config(int window, int zeroPadding,
                              int type = EWindowType::eBlackmanHarris92)
{
    SpectralAnalysisConfig c;
    c.SetZeroPadding(zeroPadding);
    c.SetWindowSize(window);
    c.SetWindowType(EWindowType(type));
    return c;
}

TSize PeakBin(const Spectrum& s)
{
    TSize best = 0;
    for (TSize k = 1; k < s.GetSize(); ++k)
        if (s.GetMagBuffer()[k] > s.GetMagBuffer()[best])
            best = k;
    return best;
}

} // namespace

// The window length decides the FFT size (next power of two of the padded length), the
// centring shift and, when it is too long, the hop.
TEST(SpectralAnalysisConfig, SizesFollowTheWindow)
{
    struct Case
    {
        int window, zeroPadding, hopBefore;
        int fftSize;
        float amount;
        int hopAfter;
    };
    const Case cases[] = {
        {4097, 2, 0, 16384, -2048, 0},
        {513, 0, 0, 512, -256, 0},
        {2049, 0, 0, 2048, -1024, 0},
        {257, 2, 0, 1024, -128, 0},
        {1024, 0, 0, 1024, -511.5f, 0},
        {1025, 0, 0, 1024, -512, 0},
        {513, 0, 512, 512, -256, 256},
        {513, 0, 256, 512, -256, 256},
        {1, 0, 0, 0, 0, 0},
        {2, 0, 0, 1, -0.5f, 0},
        {3, 1, 5, 4, -1, 1},
    };
    for (const Case& c : cases) {
        SpectralAnalysisConfig config;
        config.SetprZeroPadding(c.zeroPadding);
        config.SetHopSize(c.hopBefore);
        config.SetWindowSize(c.window);
        EXPECT_EQ(config.GetprFFTSize(), c.fftSize) << c.window;
        EXPECT_EQ(config.GetFFT().GetAudioSize(), c.fftSize) << c.window;
        EXPECT_FLOAT_EQ(config.GetCircularShift().GetAmount(), c.amount) << c.window;
        EXPECT_EQ(config.GetprHopSize(), c.hopAfter) << c.window;
        EXPECT_EQ(config.GetWindowSize(), c.window);
    }
}

// Defaults, and the setters that change one thing: zero padding moves only the FFT size, the
// rate is truncated, a hop may be set longer than half the window.
TEST(SpectralAnalysisConfig, DefaultsAndSetters)
{
    SpectralAnalysisConfig c;
    EXPECT_EQ(c.GetWindowSize(), 513);
    EXPECT_EQ(c.GetWindowGenerator().GetType().GetValue(), EWindowType::eBlackmanHarris92);
    EXPECT_FLOAT_EQ(c.GetCircularShift().GetAmount(), -256);
    EXPECT_EQ(c.GetFFT().GetAudioSize(), 512);
    EXPECT_EQ(c.GetprHopSize(), 256);
    EXPECT_EQ(c.GetprZeroPadding(), 0);
    EXPECT_EQ(c.GetprSamplingRate(), 44100);
    EXPECT_EQ(c.GetprFFTSize(), 512);
    EXPECT_FLOAT_EQ(c.GetSamplingRate(), 44100.0f);

    c.SetZeroPadding(1);
    EXPECT_EQ(c.GetprFFTSize(), 1024);
    EXPECT_EQ(c.GetFFT().GetAudioSize(), 1024);
    EXPECT_FLOAT_EQ(c.GetCircularShift().GetAmount(), -256);

    c.SetSamplingRate(48000.9f);
    EXPECT_EQ(c.GetprSamplingRate(), 48000);
    EXPECT_EQ(c.GetprFFTSize(), 1024);

    c.SetWindowSize(257);
    EXPECT_EQ(c.GetprHopSize(), 128);
    c.SetHopSize(256);
    EXPECT_EQ(c.GetprHopSize(), 256);

    SpectralAnalysisConfig copy = c;
    EXPECT_EQ(copy.GetWindowSize(), 257);
    EXPECT_EQ(copy.GetprFFTSize(), 512);
}

// A new analysis is configured with its four children in order, a 257-bin magnitude/phase
// prototype and a window of 512 samples (513 less the last) summing to about 2.
TEST(SpectralAnalysis, DefaultComposite)
{
    SpectralAnalysis sa;
    EXPECT_EQ(sa.GetExecState(), Processing::Ready);
    EXPECT_STREQ(sa.GetClassName(), "SpectralAnalysis");
    ASSERT_EQ(sa.GetChildren().size(), 4u);
    const char* names[] = {"WindowGenerator", "AudioMultiplier", "CircularShift", "FFT_rfftw"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(sa.GetChildren()[i]->GetClassName(), names[i]);
    EXPECT_EQ(sa.GetFFT().GetExecState(), Processing::Ready);
    EXPECT_EQ(sa.GetPrototype().GetSize(), 257);
    EXPECT_TRUE(sa.GetPrototype().HasMagBuffer());
    EXPECT_FALSE(sa.GetPrototype().HasComplexArray());
    EXPECT_EQ(sa.GetFFT().GetConversionMode(), FFT_base::kThroughScratch);

    const DataArray& w = sa.GetWindow().GetBuffer();
    ASSERT_EQ(w.Size(), 512);
    double sum = 0;
    for (TSize i = 0; i < w.Size(); ++i)
        sum += w[i];
    EXPECT_NEAR(sum, 2.0, 1e-3);
    EXPECT_GT(w[256], w[255]);
    EXPECT_FLOAT_EQ(w[256 - 100], w[256 + 100]); // symmetric about the centre sample

    sa.Start();
    EXPECT_EQ(sa.GetExecState(), Processing::Running);
    for (Processing* child : sa.GetChildren())
        EXPECT_EQ(child->GetExecState(), Processing::Running);
    sa.Stop();
    EXPECT_EQ(sa.GetFFT().GetExecState(), Processing::Ready);
}

// A cosine on a bin centre shows up in that bin with its amplitude (the window is normalised
// for analysis) and with the phase it has at the block's centre sample; between bins with
// zero padding the peak lies at the nearest padded bin. Tables over sizes and windows.
TEST(SpectralAnalysis, SinusoidsAppearAtTheirBinAmplitudeAndCentrePhase)
{
    struct Case
    {
        int window, zeroPadding, type;
        double freqInBins, amp, phase;
        double ampTolerance;
    };
    const Case cases[] = {
        {513, 0, EWindowType::eBlackmanHarris92, 20, 1.0, 0.0, 0.01},
        {513, 0, EWindowType::eBlackmanHarris92, 37, 0.25, 1.0, 0.01},
        {1025, 0, EWindowType::eHamming, 100, 0.5, -2.0, 0.01},
        {1025, 1, EWindowType::eBlackmanHarris74, 64, 2.0, 0.5, 0.01},
        {2049, 2, EWindowType::eKaiserBessel25, 300, 1.0, 2.5, 0.01},
        {257, 2, EWindowType::eBlackmanHarris92, 51.3, 1.0, 0.0, 0.01},
    };
    for (const Case& c : cases) {
        SpectralAnalysis sa;
        ASSERT_TRUE(sa.Configure(Config(c.window, c.zeroPadding, c.type)));
        const TSize n = sa.GetWindow().GetSize();
        const double rate = 44100;
        const double freq = c.freqInBins * rate / n;
        const TSize block = c.window - 1;
        const Audio in = Tones(block, {{freq, c.amp, c.phase}}, (c.window - 1) / 2);
        Spectrum out = sa.GetPrototype();
        ASSERT_TRUE(sa.Do(in, out));
        ASSERT_EQ(out.GetSize(), n / 2 + 1);
        EXPECT_FLOAT_EQ(out.GetSpectralRange(), 22050.0f);
        const TSize k = PeakBin(out);
        EXPECT_EQ(k, static_cast<TSize>(std::lround(c.freqInBins))) << c.window;
        if (c.freqInBins == std::floor(c.freqInBins)) {
            EXPECT_NEAR(out.GetMagBuffer()[k], c.amp, c.amp * c.ampTolerance) << c.window;
            EXPECT_NEAR(std::remainder(out.GetPhaseBuffer()[k] - c.phase, 2 * std::numbers::pi),
                        0.0, 0.02)
                << c.window;
        }
    }
}

// The last sample of the block is never used, a block shorter than the window is zero-filled,
// and the same block analysed twice gives the same spectrum (no state between blocks).
TEST(SpectralAnalysis, ShortBlocksAreZeroFilledAndLastSampleIgnored)
{
    SpectralAnalysis sa;
    const std::vector<Tone> tone = {{3000, 1.0, 0.3}, {7000, 0.5, 1.0}};
    const Audio shortBlock = Tones(200, tone, 256);
    Audio padded = Tones(512, tone, 256);
    for (TSize i = 199; i < 512; ++i)
        padded.GetBuffer()[i] = 0;
    Audio longer = Tones(600, tone, 256);

    Spectrum a = sa.GetPrototype(), b = sa.GetPrototype(), c = sa.GetPrototype(),
             d = sa.GetPrototype();
    sa.Do(shortBlock, a);
    sa.Do(padded, b);
    sa.Do(shortBlock, d);
    for (TSize k = 0; k < a.GetSize(); ++k) {
        ASSERT_EQ(a.GetMagBuffer()[k], b.GetMagBuffer()[k]) << k;
        ASSERT_EQ(a.GetMagBuffer()[k], d.GetMagBuffer()[k]) << k;
    }

    // A block longer than the window is cut: only its first 512 samples count, as in a block
    // of 513 whose unused last sample holds anything.
    Audio cut = Tones(513, tone, 256);
    cut.GetBuffer()[512] = 123.0f;
    sa.Do(longer, c);
    Spectrum e = sa.GetPrototype();
    sa.Do(cut, e);
    for (TSize k = 0; k < c.GetSize(); ++k)
        ASSERT_EQ(c.GetMagBuffer()[k], e.GetMagBuffer()[k]) << k;

    Audio empty;
    Spectrum f = sa.GetPrototype();
    EXPECT_TRUE(sa.Do(empty, f));
    for (TSize k = 0; k < f.GetSize(); ++k)
        ASSERT_EQ(f.GetMagBuffer()[k], 0.0f) << k;
}

// Through the ports: each hop of a streamed sound yields one spectrum of FFT size / 2 + 1 bins
// over half the port's sample rate, the in port moving by its hop.
TEST(SpectralAnalysis, PortFormStreamsOneSpectrumPerHop)
{
    SpectralAnalysis sa;
    SpectralAnalysisConfig config = Config(513, 0);
    config.SetSamplingRate(48000);
    ASSERT_TRUE(sa.Configure(config));
    AudioOutPort source("sound", nullptr);
    source.SetSize(256);
    source.SetHop(256);
    sa.GetInput().SetSize(512);
    sa.GetInput().SetHop(256);
    sa.GetOutput().SetSize(1);
    sa.GetOutput().SetHop(1);
    InPort<Spectrum> sink("spectra", nullptr);
    sink.SetSize(1);
    sink.SetHop(1);
    source.ConnectToIn(sa.GetInput());
    sa.GetOutput().ConnectToIn(sink);
    sa.Start();

    const double freq = 40 * 48000.0 / 512;
    TSize written = 0;
    int spectra = 0;
    for (int hop = 0; hop < 6; ++hop) {
        Audio& block = source.GetAudio();
        for (TSize i = 0; i < 256; ++i, ++written)
            block.GetBuffer()[i] =
                static_cast<float>(0.8 * std::cos(2 * std::numbers::pi * freq * written / 48000));
        source.Produce();
        if (!sa.CanProcess())
            continue;
        ASSERT_TRUE(sa.Do());
        ASSERT_TRUE(sink.CanConsume());
        Spectrum& s = sink.GetData();
        EXPECT_EQ(s.GetSize(), 257);
        EXPECT_FLOAT_EQ(s.GetSpectralRange(), 24000.0f);
        EXPECT_EQ(PeakBin(s), 40);
        EXPECT_NEAR(s.GetMagBuffer()[40], 0.8, 0.01);
        sink.Consume();
        ++spectra;
    }
    EXPECT_EQ(spectra, 5);
}

// Analysis slices run with rounding toward zero: the spectrum stays the same to within float
// rounding, and the peak keeps its bin and amplitude.
TEST(SpectralAnalysis, RoundingTowardZeroGivesTheSameSpectrum)
{
    const Audio in = Tones(1024, {{30 * 44100.0 / 1024, 1.0, 0.7}}, 512);
    Spectrum nearest, toward;
    {
        SpectralAnalysis sa;
        sa.Configure(Config(1025, 0));
        nearest = sa.GetPrototype();
        sa.Do(in, nearest);
    }
    {
        ScopedRoundingMode mode(RoundingMode::TowardZero);
        SpectralAnalysis sa;
        sa.Configure(Config(1025, 0));
        toward = sa.GetPrototype();
        sa.Do(in, toward);
    }
    EXPECT_EQ(PeakBin(toward), 30);
    for (TSize k = 0; k < nearest.GetSize(); ++k)
        ASSERT_NEAR(toward.GetMagBuffer()[k], nearest.GetMagBuffer()[k], 1e-4) << k;
}
