// Spectra: defaults, sizes, representation conversions, decibels and bin lookups.
#include "odsp/Spectrum.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ODSP;

SpecTypeFlags Flags(bool complex, bool polar, bool magPhase, bool bpf)
{
    SpecTypeFlags f;
    f.bComplex = complex;
    f.bPolar = polar;
    f.bMagPhase = magPhase;
    f.bMagPhaseBPF = bpf;
    return f;
}

// A MagPhase spectrum of n bins over range Hz; bin i has magnitude i + 1 and phase 0.01 i.
Spectrum MakeMagPhase(TSize n, TData range = 22050)
{
    SpectrumConfig cfg;
    cfg.SetSize(n);
    cfg.SetSpectralRange(range);
    Spectrum s(cfg);
    for (TSize i = 0; i < n; ++i) {
        s.GetMagBuffer()[i] = static_cast<TData>(i + 1);
        s.GetPhaseBuffer()[i] = 0.01f * static_cast<TData>(i);
    }
    return s;
}

TEST(Spectrum, Defaults)
{
    // A new spectrum is linear over 22050 Hz with no bins, MagPhase only, no BPF size.
    Spectrum s;
    EXPECT_EQ(s.GetScale().GetValue(), EScale::eLinear);
    EXPECT_EQ(s.GetSpectralRange(), 22050.0f);
    EXPECT_EQ(s.GetprSize(), 0);
    EXPECT_TRUE(s.HasMagBuffer());
    EXPECT_TRUE(s.HasPhaseBuffer());
    EXPECT_FALSE(s.HasComplexArray());
    EXPECT_FALSE(s.HasprBPFSize());
    EXPECT_EQ(s.GetType(), Flags(false, false, true, false));
    EXPECT_EQ(s.GetAllocatedSize(), s.GetFullSize());
    SpectrumConfig cfg;
    EXPECT_FALSE(cfg.HasBPFSize());
    EXPECT_TRUE(cfg.GetType().bMagPhase);
}

TEST(Spectrum, SizesOfEveryRepresentation)
{
    // Every present array follows prSize; the break-point functions follow prBPFSize when it
    // differs, prSize otherwise.
    Spectrum s = MakeMagPhase(8);
    s.SetType(Flags(true, true, true, true));
    EXPECT_EQ(s.GetComplexArray().Size(), 8);
    EXPECT_EQ(s.GetPolarArray().Size(), 8);
    EXPECT_EQ(s.GetMagBPF().Size(), 8);
    EXPECT_EQ(s.GetMagBuffer()[7], 8.0f); // kept through the type change

    s.SetBPFSize(5);
    EXPECT_TRUE(s.HasprBPFSize());
    EXPECT_EQ(s.GetMagBPF().Size(), 5);
    s.SetSize(12);
    EXPECT_EQ(s.GetMagBPF().Size(), 5);
    EXPECT_EQ(s.GetPhaseBuffer().Size(), 12);
    s.SetBPFSize(12);
    EXPECT_FALSE(s.HasprBPFSize());
    s.SetSize(3);
    EXPECT_EQ(s.GetMagBPF().Size(), 3);
    EXPECT_EQ(s.GetPhaseBPF().Size(), 3);
    EXPECT_EQ(s.GetComplexArray().Size(), 3);
}

TEST(Spectrum, BinLookupsFollowRoundingMode)
{
    // 257 bins over 22050 Hz: 86.1 Hz is bin 0.99962 and 171 Hz bin 1.98531; rounding picks
    // bins 1 and 2, truncation bins 0 and 1.
    Spectrum s = MakeMagPhase(257);
    struct Case
    {
        RoundingMode mode;
        TData freq;
        TIndex bin;
    } cases[] = {
        {RoundingMode::Nearest, 11025, 128},
        {RoundingMode::Nearest, 86.1f, 1},
        {RoundingMode::TowardZero, 86.1f, 0},
        {RoundingMode::Nearest, 171, 2},
        {RoundingMode::TowardZero, 171, 1},
        // Under truncation the single-precision arithmetic itself ends just below 128.
        {RoundingMode::TowardZero, 11025, 127},
    };
    for (const Case& c : cases) {
        ScopedRoundingMode guard(c.mode);
        EXPECT_EQ(s.BinOf(c.freq), c.bin) << c.freq;
        EXPECT_EQ(s.GetMag(c.freq), static_cast<TData>(c.bin + 1)) << c.freq;
        EXPECT_FLOAT_EQ(s.GetPhase(c.freq), 0.01f * static_cast<TData>(c.bin)) << c.freq;
    }
    // The same answers from polar and complex data alone.
    for (auto flags : {Flags(false, true, false, false), Flags(true, false, false, false)}) {
        Spectrum t = MakeMagPhase(257);
        t.SetTypeSynchronize(flags);
        EXPECT_FALSE(t.HasMagBuffer());
        EXPECT_NEAR(t.GetMag(171), 3.0f, 1e-5f);
        EXPECT_NEAR(t.GetPhase(171), 0.02f, 1e-5f);
    }
    Spectrum none = MakeMagPhase(4);
    none.SetType(Flags(false, false, false, false));
    EXPECT_EQ(none.GetMag(100), 0.0f);
    EXPECT_EQ(s.GetMag(1e9f), 0.0f); // beyond the bins
}

TEST(Spectrum, ConversionsBetweenRepresentations)
{
    // Each representation filled from another agrees bin by bin.
    Spectrum s = MakeMagPhase(6, 500);
    s.SetTypeSynchronize(Flags(true, false, false, false));
    ASSERT_TRUE(s.HasComplexArray());
    EXPECT_FALSE(s.HasMagBuffer());
    for (TSize i = 0; i < 6; ++i) {
        const TData m = static_cast<TData>(i + 1), p = 0.01f * static_cast<TData>(i);
        EXPECT_NEAR(s.GetComplexArray()[i].Real(), m * std::cos(p), 1e-5f);
        EXPECT_NEAR(s.GetComplexArray()[i].Imag(), m * std::sin(p), 1e-5f);
    }
    s.SetTypeSynchronize(Flags(false, true, false, true)); // polar and BPFs from complex
    EXPECT_FALSE(s.HasComplexArray());
    EXPECT_FALSE(s.HasMagBuffer()); // the temporary magnitudes are gone again
    for (TSize i = 0; i < 6; ++i) {
        EXPECT_NEAR(s.GetPolarArray()[i].Mag(), static_cast<TData>(i + 1), 1e-5f);
        EXPECT_NEAR(s.GetMagBPF().GetXValue(i), 100.0f * static_cast<TData>(i), 1e-3f);
        EXPECT_NEAR(s.GetMagBPF().GetValueFromIndex(i), static_cast<TData>(i + 1), 1e-5f);
    }
    EXPECT_NEAR(s.GetMag(250), 3.5f, 1e-4f); // the BPF answers at the exact frequency

    Spectrum back = MakeMagPhase(6, 500);
    for (TSize i = 0; i < 6; ++i)
        back.GetMagBuffer()[i] = back.GetPhaseBuffer()[i] = 0;
    back.SynchronizeTo(s); // first present in s: Polar
    for (TSize i = 0; i < 6; ++i)
        EXPECT_NEAR(back.GetMagBuffer()[i], static_cast<TData>(i + 1), 1e-5f);

    Spectrum fromBPF = MakeMagPhase(6, 500);
    fromBPF.SetType(Flags(true, false, false, false));
    SpecTypeFlags bpfOnly = Flags(false, false, false, true);
    Spectrum bpfSource = s;
    bpfSource.SetType(bpfOnly);
    fromBPF.SynchronizeTo(bpfSource);
    EXPECT_FALSE(fromBPF.HasMagBuffer());
    EXPECT_NEAR(fromBPF.GetComplexArray()[3].Real(), 4 * std::cos(0.03f), 1e-4f);
}

TEST(Spectrum, SynchronizeToSameKindChangesNothing)
{
    // MagPhase into a MagPhase-only spectrum copies nothing.
    Spectrum source = MakeMagPhase(4);
    Spectrum target = MakeMagPhase(4);
    target.GetMagBuffer()[2] = 42;
    target.SynchronizeTo(source);
    EXPECT_EQ(target.GetMagBuffer()[2], 42.0f);
}

TEST(Spectrum, DecibelRoundTrips)
{
    // Magnitudes go to decibels and back; 0 is exactly -200 dB and -200 dB or less exactly 0;
    // a complex value of length 0 keeps angle 0.
    Spectrum s = MakeMagPhase(4);
    s.SetType(Flags(true, true, true, true));
    s.Synchronize(Flags(false, false, true, false));
    s.GetMagBuffer()[0] = 0;
    s.GetPolarArray()[0].SetMag(0);
    s.GetComplexArray()[0] = Complex(0, 0);
    s.ToDB();
    EXPECT_EQ(s.GetScale().GetValue(), EScale::eLog);
    EXPECT_EQ(s.GetMagBuffer()[0], -200.0f);
    EXPECT_EQ(s.GetPolarArray()[0].Mag(), -200.0f);
    EXPECT_EQ(s.GetComplexArray()[0], Complex(-200, 0));
    EXPECT_NEAR(s.GetMagBuffer()[1], 20 * std::log10(2.0f), 1e-5f);
    EXPECT_NEAR(s.GetMagBPF().GetValueFromIndex(3), 20 * std::log10(4.0f), 1e-5f);
    EXPECT_FLOAT_EQ(s.GetPhaseBuffer()[1], 0.01f); // phases untouched
    const TData db = s.GetMagBuffer()[1];
    s.ToDB(); // already in decibels
    EXPECT_EQ(s.GetMagBuffer()[1], db);

    s.GetMagBuffer()[0] = -250;
    s.ToLinear();
    EXPECT_EQ(s.GetScale().GetValue(), EScale::eLinear);
    EXPECT_EQ(s.GetMagBuffer()[0], 0.0f);
    EXPECT_EQ(s.GetPolarArray()[0].Mag(), 0.0f);
    for (TSize i = 1; i < 4; ++i) {
        EXPECT_NEAR(s.GetMagBuffer()[i], static_cast<TData>(i + 1), 1e-4f);
        EXPECT_NEAR(s.GetPolarArray()[i].Mag(), static_cast<TData>(i + 1), 1e-4f);
        const Complex c = s.GetComplexArray()[i];
        EXPECT_NEAR(std::hypot(c.Real(), c.Imag()), static_cast<TData>(i + 1), 1e-4f);
        EXPECT_NEAR(std::atan2(c.Imag(), c.Real()), 0.01f * static_cast<TData>(i), 1e-4f);
    }
    s.ToLinear(); // already linear
    EXPECT_NEAR(s.GetMagBuffer()[3], 4.0f, 1e-4f);
}

TEST(Spectrum, CopiesKeepEveryRepresentation)
{
    // A copied spectrum owns its arrays.
    Spectrum s = MakeMagPhase(4);
    s.SetTypeSynchronize(Flags(true, false, true, false));
    Spectrum c(s);
    c.GetComplexArray()[1] = Complex(9, 9);
    EXPECT_NE(s.GetComplexArray()[1], Complex(9, 9));
    EXPECT_EQ(c.GetType(), s.GetType());
}

} // namespace
