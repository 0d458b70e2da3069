// Inverse transform: values against a direct transform, scaling, conversions, configuration.
#include "analysis/FFT_rfftw.h"
#include "analysis/IFFT_rfftw.h"
#include "odsp/ProcessingFactory.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

using namespace ODSP;

Spectrum MakeSpectrum(TSize bins, const SpecTypeFlags& type, TData range = 22050)
{
    SpectrumConfig cfg;
    cfg.SetSize(bins);
    cfg.SetType(type);
    cfg.SetSpectralRange(range);
    return Spectrum(cfg);
}

// The bins 0..N/2 of the unscaled forward transform of x, computed directly in double.
std::vector<std::complex<double>> DirectTransform(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k)
        for (std::size_t i = 0; i < n; ++i)
            bins[k] += x[i] * std::polar(1.0, -2.0 * M_PI * double(k) * double(i) / double(n));
    return bins;
}

std::vector<double> TestSignal(TSize n)
{
    std::vector<double> x(n);
    for (TSize i = 0; i < n; ++i)
        x[i] =
            0.7 * std::cos(0.37 * i) - 0.2 * std::sin(1.9 * i + 0.3) + (i % 3 == 0 ? 0.25 : -0.1);
    return x;
}

IFFTConfig SizeConfig(TSize n)
{
    IFFTConfig cfg;
    cfg.SetAudioSize(n);
    return cfg;
}

TEST(IFFT, UndoesTheForwardTransformForEvenAndOddLengths)
{
    // The spectrum of a known signal comes back as that signal, for lengths of either parity
    // and for the synthesis sizes.
    for (TSize n : {1, 2, 5, 8, 9, 64, 511, 512, 1024}) {
        IFFT_rfftw ifft;
        ASSERT_TRUE(ifft.Configure(SizeConfig(n))) << n;
        const std::vector<double> x = TestSignal(n);
        const auto bins = DirectTransform(x);
        Spectrum spec = MakeSpectrum(n / 2 + 1, analysistest::ComplexOnly());
        for (std::size_t k = 0; k < bins.size(); ++k)
            spec.GetComplexArray()[k] = Complex(float(bins[k].real()), float(bins[k].imag()));
        Audio out;
        out.SetSize(n);
        ASSERT_TRUE(ifft.Do(spec, out));
        for (TSize i = 0; i < n; ++i)
            ASSERT_NEAR(out.GetBuffer()[i], x[i], 2e-5 * std::max<double>(1, std::log2(n)))
                << n << " " << i;
    }
}

TEST(IFFT, ForwardThenInverseReturnsTheSamples)
{
    // The forward transform followed by this one, both of length N, gives the input back, for
    // even and odd N and for a spectrum held as magnitudes and phases.
    for (TSize n : {5, 8, 9, 512, 1024}) {
        FFT_rfftw fft;
        FFTConfig fftCfg;
        fftCfg.SetAudioSize(n);
        ASSERT_TRUE(fft.Configure(fftCfg)) << n;
        IFFT_rfftw ifft;
        ASSERT_TRUE(ifft.Configure(SizeConfig(n))) << n;
        const std::vector<double> x = TestSignal(n);
        Audio in, out;
        in.SetSize(n);
        out.SetSize(n);
        for (TSize i = 0; i < n; ++i)
            in.GetBuffer()[i] = float(x[i]);
        for (bool polar : {false, true}) {
            Spectrum spec =
                MakeSpectrum(n / 2 + 1, polar ? SpecTypeFlags() : analysistest::ComplexOnly());
            fft.SelectConversion(in, spec);
            ASSERT_TRUE(fft.Do(in, spec));
            ASSERT_TRUE(ifft.Do(spec, out));
            for (TSize i = 0; i < n; ++i)
                ASSERT_NEAR(out.GetBuffer()[i], in.GetBuffer()[i],
                            1e-5 * std::max<double>(1, std::log2(n)))
                    << n << " " << polar << " " << i;
        }
    }
}

TEST(IFFT, ScalesByOneOverN)
{
    // Bin 0 = (N, 0) alone gives N ones; a bin-1 cosine of height N/2 gives one period of a
    // unit cosine. Imaginary parts of bin 0 and the Nyquist bin are ignored.
    const TSize n = 16;
    IFFT_rfftw ifft;
    ASSERT_TRUE(ifft.Configure(SizeConfig(n)));
    struct Case
    {
        const char* id;
        TSize bin;
        Complex value;
        double (*expect)(TSize);
    } cases[] = {
        {"dc", 0, Complex(float(n), 5.0f), [](TSize) { return 1.0; }},
        {"bin 1", 1, Complex(float(n) / 2, 0.0f),
         [](TSize i) { return std::cos(2 * M_PI * i / 16.0); }},
        {"nyquist", n / 2, Complex(float(n), -3.0f), [](TSize i) { return i % 2 ? -1.0 : 1.0; }},
    };
    for (const Case& c : cases) {
        Spectrum spec = MakeSpectrum(n / 2 + 1, analysistest::ComplexOnly());
        spec.GetComplexArray()[c.bin] = c.value;
        Audio out;
        out.SetSize(n);
        ASSERT_TRUE(ifft.Do(spec, out));
        for (TSize i = 0; i < n; ++i)
            EXPECT_NEAR(out.GetBuffer()[i], c.expect(i), 1e-6) << c.id << " " << i;
    }
}

TEST(IFFT, MagnitudesAndPhasesGiveTheSameSamplesAndStayUntouched)
{
    // An input holding only magnitudes and phases is converted privately: it gives the samples
    // of the equivalent complex input, in either conversion mode, and keeps only its own arrays.
    const TSize n = 32;
    const auto bins = DirectTransform(TestSignal(n));
    Spectrum complexSpec = MakeSpectrum(n / 2 + 1, analysistest::ComplexOnly());
    Spectrum polar = MakeSpectrum(n / 2 + 1, SpecTypeFlags());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        complexSpec.GetComplexArray()[k] = Complex(float(bins[k].real()), float(bins[k].imag()));
        polar.GetMagBuffer()[k] = float(std::abs(bins[k]));
        polar.GetPhaseBuffer()[k] = float(std::arg(bins[k]));
    }
    const Spectrum before = polar;
    for (bool selectComplex : {false, true}) {
        IFFT_rfftw ifft;
        ASSERT_TRUE(ifft.Configure(SizeConfig(n)));
        if (selectComplex) {
            ifft.SelectConversion(
                complexSpec); // mode 0, then fed a spectrum without complex values
            EXPECT_EQ(ifft.GetConversionMode(), 0);
        }
        Audio a, b;
        a.SetSize(n);
        b.SetSize(n);
        ASSERT_TRUE(ifft.Do(complexSpec, a));
        ASSERT_TRUE(ifft.Do(polar, b));
        for (TSize i = 0; i < n; ++i)
            EXPECT_NEAR(a.GetBuffer()[i], b.GetBuffer()[i], 1e-5) << i;
        EXPECT_FALSE(polar.HasComplexArray());
        EXPECT_EQ(polar.GetType(), before.GetType());
        for (std::size_t k = 0; k < bins.size(); ++k) {
            EXPECT_EQ(polar.GetMagBuffer()[k], before.GetMagBuffer()[k]);
            EXPECT_EQ(polar.GetPhaseBuffer()[k], before.GetPhaseBuffer()[k]);
        }
    }
}

TEST(IFFT, OutputSampleRateIsTwiceTheSpectralRange)
{
    // The output's rate follows the input's range: 22050 Hz gives 44100, 24000 gives 48000.
    IFFT_rfftw ifft;
    ASSERT_TRUE(ifft.Configure(SizeConfig(8)));
    for (TData range : {22050.0f, 24000.0f}) {
        Spectrum spec = MakeSpectrum(5, analysistest::ComplexOnly(), range);
        Audio out;
        out.SetSize(8);
        ASSERT_TRUE(ifft.Do(spec, out));
        EXPECT_EQ(out.GetSampleRate(), range * 2);
    }
}

TEST(IFFT, ConfigurationSizesAndFailures)
{
    // New: unconfigured with N = 0. A positive size configures and sizes the out port; sizes
    // below 1 fail with the status text; a configuration without the size attribute gives 1024.
    IFFT_rfftw ifft;
    EXPECT_EQ(ifft.GetExecState(), Processing::Unconfigured);
    EXPECT_EQ(ifft.GetSize(), 0);
    EXPECT_STREQ(ifft.GetClassName(), "IFFT_rfftw");

    ASSERT_TRUE(ifft.Configure(SizeConfig(1024)));
    EXPECT_EQ(ifft.GetOutput().GetSize(), 1024);
    EXPECT_EQ(ifft.GetOutput().GetHop(), 1024);
    EXPECT_EQ(ifft.GetConversionMode(), 1);

    for (TSize bad : {0, -4}) {
        EXPECT_FALSE(ifft.Configure(SizeConfig(bad))) << bad;
        EXPECT_EQ(ifft.GetStatus(), " Configuration failed.");
        Spectrum spec = MakeSpectrum(3, analysistest::ComplexOnly());
        Audio out;
        out.SetSize(4);
        EXPECT_FALSE(ifft.Do(spec, out)); // no plan: nothing is run
    }

    IFFTConfig noSize;
    noSize.RemoveAudioSize();
    noSize.UpdateLayout();
    EXPECT_TRUE(ifft.Configure(noSize));
    EXPECT_EQ(ifft.GetSize(), 1024);
}

TEST(IFFT, ShortInputsAndOutputsAreSafe)
{
    // Bins the input lacks count as zero; an output too short for N samples is refused and
    // left as it was.
    const TSize n = 8;
    IFFT_rfftw ifft;
    ASSERT_TRUE(ifft.Configure(SizeConfig(n)));
    Spectrum dcOnly = MakeSpectrum(1, analysistest::ComplexOnly());
    dcOnly.GetComplexArray()[0] = Complex(float(n), 0);
    Audio out;
    out.SetSize(n);
    ASSERT_TRUE(ifft.Do(dcOnly, out));
    for (TSize i = 0; i < n; ++i)
        EXPECT_NEAR(out.GetBuffer()[i], 1.0f, 1e-6);

    Audio shortOut;
    shortOut.SetSize(n - 1);
    for (TSize i = 0; i < n - 1; ++i)
        shortOut.GetBuffer()[i] = 42;
    EXPECT_FALSE(ifft.Do(dcOnly, shortOut));
    for (TSize i = 0; i < n - 1; ++i)
        EXPECT_EQ(shortOut.GetBuffer()[i], 42);
}

TEST(IFFT, PortFormStreamsOneFramePerCall)
{
    // Through ports, each produced spectrum becomes one block of N samples downstream.
    const TSize n = 8;
    IFFT_rfftw ifft;
    ASSERT_TRUE(ifft.Configure(SizeConfig(n)));
    OutPort<Spectrum> source("spectra", nullptr);
    source.SetSize(1);
    source.SetHop(1);
    ifft.GetInput().SetSize(1);
    ifft.GetInput().SetHop(1);
    AudioInPort sink("sink", nullptr);
    sink.SetSize(n);
    sink.SetHop(n);
    source.ConnectToIn(ifft.GetInput());
    ifft.GetOutput().ConnectToIn(sink);
    ifft.Start();
    for (int frame = 1; frame <= 3; ++frame) {
        Spectrum& s = source.GetData();
        s = MakeSpectrum(n / 2 + 1, analysistest::ComplexOnly());
        s.GetComplexArray()[0] = Complex(float(n * frame), 0);
        source.Produce();
        ASSERT_TRUE(ifft.CanProcess());
        EXPECT_TRUE(ifft.Do());
        ASSERT_TRUE(sink.CanConsume());
        for (TSize i = 0; i < n; ++i)
            EXPECT_NEAR(sink.GetAudio().GetBuffer()[i], float(frame), 1e-5) << frame;
        sink.Consume();
    }
}

TEST(IFFT, RegisteredInTheFactory)
{
    // The factory builds an inverse transform by its class name.
    std::unique_ptr<Processing> p(ProcessingFactory::Instance().Create("IFFT_rfftw"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), "IFFT_rfftw");
}

} // namespace
