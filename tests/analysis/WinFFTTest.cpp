// Forward FFT: known transforms (impulse, constant, cosines), halfcomplex unpacking for even and
// odd lengths, the three ways of reaching the output's representations, configuration.
#include "analysis/FFT_rfftw.h"

#include "odsp/ProcessingFactory.h"
#include "odsp/SpectrumConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using namespace ODSP;

namespace {

Audio Block(TSize n, double (*f)(TSize i, TSize n), float rate = 44100)
{
    Audio a;
    a.SetSize(n);
    a.SetSampleRate(rate);
    for (TSize i = 0; i < n; ++i)
        a.GetBuffer()[i] = static_cast<float>(f(i, n));
    return a;
}

FFTConfig Length(int n)
{
    FFTConfig c;
    c.SetAudioSize(n);
    return c;
}

Spectrum MakeSpectrum(bool complex, bool polar, bool magPhase, TSize bins)
{
    SpectrumConfig config;
    SpecTypeFlags flags;
    flags.bComplex = complex;
    flags.bPolar = polar;
    flags.bMagPhase = magPhase;
    config.SetType(flags);
    config.SetSize(bins);
    return Spectrum(config);
}

// Reference transform in double precision.
std::complex<double> Dft(const Audio& a, TSize k)
{
    std::complex<double> sum = 0;
    const TSize n = a.GetSize();
    for (TSize i = 0; i < n; ++i)
        sum += static_cast<double>(a.GetBuffer()[i]) *
               std::polar(1.0, -2 * std::numbers::pi * k * i / n);
    return sum;
}

} // namespace

// Known signals give their textbook bins, unscaled, for even and odd lengths.
TEST(FFT, KnownSignalsGiveKnownBins)
{
    struct Case
    {
        const char* name;
        TSize n;
        double (*signal)(TSize, TSize);
    };
    const Case cases[] = {
        {"impulse", 16, [](TSize i, TSize) { return i == 0 ? 1.0 : 0.0; }},
        {"constant", 16, [](TSize, TSize) { return 1.0; }},
        {"cosine bin 1", 8,
         [](TSize i, TSize n) { return std::cos(2 * std::numbers::pi * i / n); }},
        {"sine bin 3", 32,
         [](TSize i, TSize n) { return std::sin(2 * std::numbers::pi * 3 * i / n); }},
        {"odd ramp", 5, [](TSize i, TSize) { return static_cast<double>(i + 1); }},
        {"odd noise-like", 33, [](TSize i, TSize) { return std::sin(i * i * 0.7) + 0.3; }},
        {"nyquist", 10, [](TSize i, TSize) { return i % 2 ? -1.0 : 1.0; }},
    };
    for (const Case& c : cases) {
        FFT_rfftw fft;
        ASSERT_TRUE(fft.Configure(Length(c.n))) << c.name;
        const Spectrum proto = MakeSpectrum(true, false, false, c.n / 2 + 1);
        fft.SelectConversion(Audio(), proto);
        EXPECT_EQ(fft.GetConversionMode(), FFT_base::kComplexOnly);
        Spectrum out = proto;
        const Audio in = Block(c.n, c.signal);
        ASSERT_TRUE(fft.Do(in, out)) << c.name;
        const Array<Complex>& bins = out.GetComplexArray();
        ASSERT_EQ(bins.Size(), c.n / 2 + 1) << c.name;
        for (TSize k = 0; k < bins.Size(); ++k) {
            const std::complex<double> expect = Dft(in, k);
            EXPECT_NEAR(bins[k].Real(), expect.real(), 1e-4 * c.n) << c.name << " bin " << k;
            EXPECT_NEAR(bins[k].Imag(), expect.imag(), 1e-4 * c.n) << c.name << " bin " << k;
        }
        const Audio fresh = Block(c.n, c.signal);
        for (TSize i = 0; i < c.n; ++i)
            ASSERT_EQ(in.GetBuffer()[i], fresh.GetBuffer()[i]) << "input kept " << c.name;
    }
}

// The textbook values themselves: an impulse is flat, a constant is all in bin 0, one cosine
// period over 8 samples is (4, 0) in bin 1 of 5 bins.
TEST(FFT, TextbookValues)
{
    auto run = [](TSize n, double (*f)(TSize, TSize)) {
        FFT_rfftw fft;
        fft.Configure(Length(n));
        Spectrum out = MakeSpectrum(true, false, false, n / 2 + 1);
        fft.SelectConversion(Audio(), out);
        fft.Do(Block(n, f), out);
        return out;
    };
    const Spectrum impulse = run(16, [](TSize i, TSize) { return i == 0 ? 1.0 : 0.0; });
    for (TSize k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(impulse.GetComplexArray()[k].Real(), 1.0f);
        EXPECT_FLOAT_EQ(impulse.GetComplexArray()[k].Imag(), 0.0f);
    }
    const Spectrum constant = run(16, [](TSize, TSize) { return 1.0; });
    EXPECT_FLOAT_EQ(constant.GetComplexArray()[0].Real(), 16.0f);
    for (TSize k = 1; k < 9; ++k)
        EXPECT_NEAR(std::abs(std::complex<float>(constant.GetComplexArray()[k].Real(),
                                                 constant.GetComplexArray()[k].Imag())),
                    0.0, 1e-6);
    const Spectrum cosine =
        run(8, [](TSize i, TSize n) { return std::cos(2 * std::numbers::pi * i / n); });
    EXPECT_EQ(cosine.GetComplexArray().Size(), 5);
    EXPECT_NEAR(cosine.GetComplexArray()[1].Real(), 4.0, 1e-5);
    EXPECT_NEAR(cosine.GetComplexArray()[1].Imag(), 0.0, 1e-5);
    // Odd length 5: bin 2's imaginary part is -(sum of i_n sin(4 pi n/5)) for the ramp 1..5.
    const Spectrum ramp = run(5, [](TSize i, TSize) { return static_cast<double>(i + 1); });
    EXPECT_EQ(ramp.GetComplexArray().Size(), 3);
    EXPECT_NEAR(ramp.GetComplexArray()[2].Real(), -2.5, 1e-5);
    EXPECT_NEAR(ramp.GetComplexArray()[2].Imag(), 0.812299, 1e-5);
}

// Each set of output representations is filled: complex alone, complex with magnitude/phase
// and polar, magnitude/phase alone through the scratch spectrum; the spectral range becomes
// half the input's rate.
TEST(FFT, FillsEveryRepresentationTheOutputHolds)
{
    struct Case
    {
        bool complex, polar, magPhase;
        int mode;
    };
    const Case cases[] = {
        {true, false, false, FFT_base::kComplexOnly},
        {true, false, true, FFT_base::kComplexAndOthers},
        {true, true, true, FFT_base::kComplexAndOthers},
        {false, false, true, FFT_base::kThroughScratch},
        {false, true, false, FFT_base::kThroughScratch},
        {false, true, true, FFT_base::kThroughScratch},
    };
    const TSize n = 64;
    const Audio in = Block(
        n,
        [](TSize i, TSize n) {
            return 0.5 + std::cos(2 * std::numbers::pi * 5 * i / n + 0.3) +
                   0.25 * std::sin(2 * std::numbers::pi * 11 * i / n);
        },
        48000);
    for (const Case& c : cases) {
        FFT_rfftw fft;
        ASSERT_TRUE(fft.Configure(Length(n)));
        EXPECT_EQ(fft.GetConversionMode(), FFT_base::kThroughScratch);
        Spectrum out = MakeSpectrum(c.complex, c.polar, c.magPhase, n / 2 + 1);
        out.SetSpectralRange(1);
        fft.SelectConversion(in, out);
        EXPECT_EQ(fft.GetConversionMode(), c.mode);
        ASSERT_TRUE(fft.Do(in, out));
        EXPECT_FLOAT_EQ(out.GetSpectralRange(), 24000.0f);
        for (TSize k = 0; k <= n / 2; ++k) {
            const std::complex<double> x = Dft(in, k);
            const double mag = std::abs(x);
            if (c.complex) {
                ASSERT_NEAR(out.GetComplexArray()[k].Real(), x.real(), 1e-4) << k;
                ASSERT_NEAR(out.GetComplexArray()[k].Imag(), x.imag(), 1e-4) << k;
            }
            if (c.magPhase) {
                ASSERT_NEAR(out.GetMagBuffer()[k], mag, 1e-4) << k;
            }
            if (c.polar) {
                ASSERT_NEAR(out.GetPolarArray()[k].Mag(), mag, 1e-4) << k;
            }
            // Phases are compared only where the bin has a magnitude to give them a direction.
            if (mag > 1.0 && c.magPhase) {
                ASSERT_NEAR(out.GetPhaseBuffer()[k], std::arg(x), 1e-4) << k;
            }
            if (mag > 1.0 && c.polar) {
                ASSERT_NEAR(out.GetPolarArray()[k].Ang(), std::arg(x), 1e-4) << k;
            }
        }
    }

    // A prototype without any representation leaves the mode as it was.
    FFT_rfftw fft;
    fft.Configure(Length(n));
    fft.SelectConversion(in, MakeSpectrum(true, false, false, 3));
    Spectrum none = MakeSpectrum(false, false, false, 3);
    fft.SelectConversion(in, none);
    EXPECT_EQ(fft.GetConversionMode(), FFT_base::kComplexOnly);
}

// A new transform is unconfigured until given a positive length; a length sets the in port's
// size and hop; the factory makes one by name.
TEST(FFT, ConfigurationAndFactory)
{
    FFT_rfftw fft;
    EXPECT_EQ(fft.GetExecState(), Processing::Unconfigured);
    EXPECT_EQ(fft.GetStatus(), " Configuration failed.");
    EXPECT_STREQ(fft.GetClassName(), "FFT_rfftw");
    Spectrum out = MakeSpectrum(true, false, false, 3);
    EXPECT_FALSE(fft.Do(Block(4, [](TSize, TSize) { return 1.0; }), out)) << "no plan yet";

    ASSERT_TRUE(fft.Configure(Length(1024)));
    EXPECT_EQ(fft.GetExecState(), Processing::Ready);
    EXPECT_EQ(fft.GetInput().GetSize(), 1024);
    EXPECT_EQ(fft.GetInput().GetHop(), 1024);
    EXPECT_EQ(fft.GetSize(), 1024);
    EXPECT_NE(fft.GetInPorts().Get("Audio Input"), nullptr);
    EXPECT_NE(fft.GetOutPorts().Get("Spectrum Output"), nullptr);

    EXPECT_FALSE(fft.Configure(Length(0)));
    EXPECT_EQ(fft.GetExecState(), Processing::Unconfigured);

    ProcessingFactory& factory = ProcessingFactory::Instance();
    RegisterProcessings(factory);
    std::unique_ptr<Processing> made(factory.Create("FFT_rfftw"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "FFT_rfftw");
}

// Bad sizes are survived: an input shorter than the length is zero-padded and an output with
// too few complex bins is given enough.
TEST(FFT, ShortInputAndSmallOutput)
{
    FFT_rfftw fft;
    fft.Configure(Length(16));
    Spectrum out = MakeSpectrum(true, false, false, 2);
    fft.SelectConversion(Audio(), out);
    const Audio shortImpulse = Block(3, [](TSize i, TSize) { return i == 0 ? 1.0 : 0.0; });
    ASSERT_TRUE(fft.Do(shortImpulse, out));
    ASSERT_EQ(out.GetComplexArray().Size(), 9);
    for (TSize k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(out.GetComplexArray()[k].Real(), 1.0f) << k;
}
