// Spectral synthesis: derived sizes, the combined window, frames from known spectra, ports.
#include "analysis/OverlapAdd.h"
#include "analysis/SpectralSynthesis.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using namespace ODSP;

// A window of the given shape and length from the generator, normalised as asked.
std::vector<double> Window(int type, TSize n, int normalize)
{
    WindowGeneratorConfig cfg;
    cfg.SetType(EWindowType(type));
    cfg.SetSize(n);
    cfg.SetNormalize(EWindowNormalize(normalize));
    cfg.SetInvert(false);
    WindowGenerator gen;
    EXPECT_TRUE(gen.Configure(cfg));
    Audio a;
    a.SetSize(n);
    gen.Start();
    gen.Do(a);
    gen.Stop();
    return std::vector<double>(a.GetBuffer().GetPtr(), a.GetBuffer().GetPtr() + n);
}

TEST(SpectralSynthesisConfig, DefaultsAndDerivedSizes)
{
    // Defaults: 513-sample inverted BlackmanHarris92 analysis window, 513-sample triangle, hop
    // 256, 512-point transform, rotation 256. The analysis size sets the transform size (the
    // next power of two of (n - 1) * 2^padding) and the rotation n / 2.
    SpectralSynthesisConfig cfg;
    EXPECT_EQ(cfg.GetAnalWindowSize(), 513);
    EXPECT_EQ(cfg.GetAnalWindowGenerator().GetType().GetValue(), EWindowType::eBlackmanHarris92);
    EXPECT_TRUE(cfg.GetAnalWindowGenerator().GetInvert());
    EXPECT_EQ(cfg.GetSynthWindowGenerator().GetSize(), 513);
    EXPECT_EQ(cfg.GetSynthWindowGenerator().GetType().GetValue(), EWindowType::eTriangular);
    EXPECT_EQ(cfg.GetSynthWindowGenerator().GetNormalize().GetValue(), EWindowNormalize::eNone);
    EXPECT_EQ(cfg.GetHopSize(), 256);
    EXPECT_EQ(cfg.GetIFFT().GetAudioSize(), 512);
    EXPECT_EQ(cfg.GetCircularShift().GetAmount(), 256.0f);
    EXPECT_EQ(cfg.GetprSamplingRate(), 44100);
    EXPECT_FALSE(cfg.GetResidual());

    struct Case
    {
        TSize window;
        int padding;
        int transform;
        float rotation;
    } cases[] = {{1025, 0, 1024, 512}, {1025, 1, 2048, 512}, {513, 0, 512, 256},
                 {600, 0, 1024, 300},  {257, 2, 1024, 128},  {2, 0, 1, 1},
                 {1, 0, 1, 0}};
    for (const Case& c : cases) {
        cfg.SetprZeroPadding(c.padding);
        cfg.SetAnalWindowSize(c.window);
        EXPECT_EQ(cfg.GetIFFT().GetAudioSize(), c.transform) << c.window << " " << c.padding;
        EXPECT_EQ(cfg.GetCircularShift().GetAmount(), c.rotation) << c.window;
    }

    cfg.SetprZeroPadding(0);
    cfg.SetAnalWindowSize(1025);
    cfg.SetprZeroPadding(1);
    cfg.SetSamplingRate(48000.9f); // whole hertz kept, sizes follow the new padding
    EXPECT_EQ(cfg.GetprSamplingRate(), 48000);
    EXPECT_EQ(cfg.GetIFFT().GetAudioSize(), 2048);
    cfg.SetHopSize(100);
    EXPECT_EQ(cfg.GetSynthWindowGenerator().GetSize(), 201);
    EXPECT_EQ(cfg.GetHopSize(), 100);
}

TEST(SpectralSynthesis, CombinedWindowIsTriangleOverAnalysisWindow)
{
    // With the defaults the combined window holds, for samples 0..511, the 513-sample triangle
    // divided by the normalised 513-sample BlackmanHarris92 window.
    SpectralSynthesis synth;
    EXPECT_EQ(synth.GetExecState(), Processing::Ready);
    EXPECT_STREQ(synth.GetClassName(), "SpectralSynthesis");
    const Audio& combined = synth.GetCombinedWindow();
    ASSERT_EQ(combined.GetSize(), 512);
    const auto tri = Window(EWindowType::eTriangular, 513, EWindowNormalize::eNone);
    const auto bh = Window(EWindowType::eBlackmanHarris92, 513, EWindowNormalize::eAnalysis);
    for (TSize i = 0; i < 512; ++i) {
        const double expect = tri[i] / bh[i];
        ASSERT_NEAR(combined.GetBuffer()[i], expect, 1e-5 * std::max(1.0, std::abs(expect))) << i;
    }
}

TEST(SpectralSynthesis, FrameIsTheSignalUnderTheTriangle)
{
    // A spectrum analysed from x times the analysis window, centred on sample 0, synthesises to
    // x times the synthesis triangle over the first 511 samples; the 512th sample is 0. The
    // same spectrum given as magnitudes and phases gives the same frame and gains complex values.
    const TSize n = 512;
    const auto bh = Window(EWindowType::eBlackmanHarris92, 513, EWindowNormalize::eAnalysis);
    const auto tri = Window(EWindowType::eTriangular, 513, EWindowNormalize::eNone);
    std::vector<double> x(n), centred(n);
    for (TSize i = 0; i < n; ++i)
        x[i] = 0.8 * std::cos(2 * M_PI * 1000.0 * i / 44100.0 + 0.4) +
               0.3 * std::sin(2 * M_PI * 5512.5 * i / 44100.0);
    for (TSize k = 0; k < n; ++k)
        centred[k] = x[(k + 256) % n] * bh[(k + 256) % n];

    Spectrum complexSpec = analysistest::ComplexSpectrum(n / 2 + 1);
    SpectrumConfig polarCfg;
    polarCfg.SetSize(n / 2 + 1);
    Spectrum polarSpec(polarCfg);
    for (TSize k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (TSize i = 0; i < n; ++i)
            sum += centred[i] * std::polar(1.0, -2 * M_PI * k * i / n);
        complexSpec.GetComplexArray()[k] = Complex(float(sum.real()), float(sum.imag()));
        polarSpec.GetMagBuffer()[k] = float(std::abs(sum));
        polarSpec.GetPhaseBuffer()[k] = float(std::arg(sum));
    }

    SpectralSynthesis synth;
    for (Spectrum* spec : {&complexSpec, &polarSpec}) {
        Audio out;
        out.SetSize(n);
        for (TSize i = 0; i < n; ++i)
            out.GetBuffer()[i] = 99;
        ASSERT_TRUE(synth.Do(*spec, out));
        for (TSize i = 0; i < n - 1; ++i)
            ASSERT_NEAR(out.GetBuffer()[i], x[i] * tri[i], 1e-3) << i;
        EXPECT_EQ(out.GetBuffer()[n - 1], 0.0f);
    }
    EXPECT_TRUE(polarSpec.HasComplexArray());

    Audio shortOut;
    shortOut.SetSize(n - 1);
    EXPECT_FALSE(synth.Do(complexSpec, shortOut));
}

// The spectrum of 512 samples of x starting at begin, windowed and centred as the analysis does.
Spectrum AnalysedFrame(const std::vector<double>& x, TSize begin, const std::vector<double>& window)
{
    const TSize n = 512;
    Spectrum spec = analysistest::ComplexSpectrum(n / 2 + 1);
    std::vector<double> centred(n);
    for (TSize k = 0; k < n; ++k)
        centred[k] = x[begin + (k + 256) % n] * window[(k + 256) % n];
    for (TSize k = 0; k <= n / 2; ++k) {
        std::complex<double> sum;
        for (TSize i = 0; i < n; ++i)
            sum += centred[i] * std::polar(1.0, -2 * M_PI * k * i / n);
        spec.GetComplexArray()[k] = Complex(float(sum.real()), float(sum.imag()));
    }
    return spec;
}

TEST(SpectralSynthesis, OverlappedFramesRebuildTheSignal)
{
    // Frames analysed every 256 samples, synthesised and overlap-added with F = 256, give back
    // the signal once the first half frame has passed: the triangles sum to one.
    const auto bh = Window(EWindowType::eBlackmanHarris92, 513, EWindowNormalize::eAnalysis);
    std::vector<double> x(256 * 8 + 512);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::cos(2 * M_PI * 440.0 * double(i) / 44100.0) +
               0.25 * std::cos(2 * M_PI * 3000.0 * double(i) / 44100.0 + 1);
    SpectralSynthesis synth;
    OverlapAdd ola;
    OverlapAddConfig olaCfg;
    olaCfg.SetFrameSize(256);
    ASSERT_TRUE(ola.Configure(olaCfg));
    Audio frame, block;
    frame.SetSize(512);
    block.SetSize(256);
    for (TSize j = 0; j < 8; ++j) {
        Spectrum spec = AnalysedFrame(x, j * 256, bh);
        ASSERT_TRUE(synth.Do(spec, frame));
        ASSERT_TRUE(ola.Do(frame, block));
        if (j == 0)
            continue;
        for (TSize i = 0; i < 256; ++i)
            ASSERT_NEAR(block.GetBuffer()[i], x[j * 256 + i], 0.01) << j << " " << i;
    }
}

TEST(SpectralSynthesis, PortFormDeliversOneFramePerSpectrum)
{
    // Through ports each spectrum becomes one 512-sample frame downstream: a flat spectrum
    // (an impulse at the window centre) gives the combined window's centre value once.
    SpectralSynthesis synth;
    OutPort<Spectrum> source("spectra", nullptr);
    AudioInPort sink("frames", nullptr);
    analysistest::ConnectAndStart(source, 1, synth, sink, 512);
    ASSERT_EQ(synth.GetExecState(), Processing::Running);
    for (int frame = 1; frame <= 2; ++frame) {
        Spectrum& s = source.GetData();
        SpectrumConfig cfg;
        cfg.SetSize(257);
        s = Spectrum(cfg);
        for (TSize k = 0; k < 257; ++k)
            s.GetMagBuffer()[k] = float(frame);
        source.Produce();
        ASSERT_TRUE(synth.CanProcess());
        EXPECT_TRUE(synth.Do());
        ASSERT_TRUE(sink.CanConsume());
        const DataArray& got = sink.GetAudio().GetBuffer();
        for (TSize i = 0; i < 512; ++i) {
            const float expect =
                i == 256 ? frame * synth.GetCombinedWindow().GetBuffer()[256] : 0.0f;
            ASSERT_NEAR(got[i], expect, 1e-3 * std::abs(expect) + 1e-3) << frame << " " << i;
        }
        sink.Consume();
    }
    synth.Stop();
}

} // namespace
