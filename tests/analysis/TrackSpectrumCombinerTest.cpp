// Spectrum subtraction and addition: protocol choice, the kernels in every representation,
// break-point inputs, and the representations left on the spectra afterwards.
#include "analysis/SpectrumAdder2.h"
#include "analysis/SpectrumSubstracter2.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace ODSP;

namespace {

// A spectrum of the given size holding the representations named by the letters of kinds:
// m MagPhase, c Complex, p Polar, b break-point functions.
Spectrum MakeSpectrum(const std::string& kinds, TSize size, bool log = false, float range = 1000)
{
    SpectrumConfig config;
    SpecTypeFlags flags;
    flags.bMagPhase = kinds.find('m') != std::string::npos;
    flags.bComplex = kinds.find('c') != std::string::npos;
    flags.bPolar = kinds.find('p') != std::string::npos;
    flags.bMagPhaseBPF = kinds.find('b') != std::string::npos;
    config.SetType(flags);
    config.SetSize(size);
    config.SetSpectralRange(range);
    config.SetScale(EScale(log ? EScale::eLog : EScale::eLinear));
    return Spectrum(config);
}

std::string Kinds(const Spectrum& s)
{
    const SpecTypeFlags f = s.GetType();
    std::string k;
    if (f.bMagPhase)
        k += 'm';
    if (f.bComplex)
        k += 'c';
    if (f.bPolar)
        k += 'p';
    if (f.bMagPhaseBPF)
        k += 'b';
    return k;
}

void SetMagPhase(Spectrum& s, const std::vector<float>& mag, const std::vector<float>& phase)
{
    for (std::size_t i = 0; i < mag.size(); ++i) {
        s.GetMagBuffer()[static_cast<TIndex>(i)] = mag[i];
        s.GetPhaseBuffer()[static_cast<TIndex>(i)] = phase[i];
    }
}

// Break-point functions of two points over the spectral range, interpolated linearly.
void SetLinearBPFs(Spectrum& s, float mag0, float mag1, float ph0, float ph1)
{
    s.SetBPFSize(2);
    BPF* bpfs[] = {&s.GetMagBPF(), &s.GetPhaseBPF()};
    const float values[2][2] = {{mag0, mag1}, {ph0, ph1}};
    for (int k = 0; k < 2; ++k) {
        bpfs[k]->SetIntpType(EInterpolation::eLinear);
        bpfs[k]->SetValue(0, 0, values[k][0]);
        bpfs[k]->SetValue(1, s.GetSpectralRange(), values[k][1]);
        bpfs[k]->ResetSearch();
    }
}

} // namespace

// Both processings start without a protocol and answer their class names.
TEST(SpectrumCombiner, NewProcessings)
{
    SpectrumSubstracter2 sub;
    SpectrumAdder2 add;
    EXPECT_STREQ(sub.GetClassName(), "SpectrumSubstracter2");
    EXPECT_STREQ(add.GetClassName(), "SpectrumAdder2");
    EXPECT_STREQ(sub.GetConfig().GetClassName(), "SpecSubstracter2Config");
    EXPECT_STREQ(add.GetConfig().GetClassName(), "SpecAdder2Config");
    for (SpectrumCombiner2* p : std::vector<SpectrumCombiner2*>{&sub, &add}) {
        EXPECT_EQ(p->GetProtocol(), 10);
        EXPECT_EQ(p->GetBinCount(), 0);
        EXPECT_EQ(p->GetExecState(), Processing::Ready);
        EXPECT_EQ(p->GetInPorts().Get("Input 1"), &p->GetInput1());
        EXPECT_EQ(p->GetInPorts().Get("Input 2"), &p->GetInput2());
        EXPECT_EQ(p->GetOutPorts().Get("Output"), &p->GetOutput());
    }
}

// The protocol, scale combination and bin count follow from the three spectra's shapes.
TEST(SpectrumCombiner, ProtocolChoice)
{
    struct Case
    {
        const char *in1, *in2, *out;
        bool log1, log2;
        int protocol, scale;
        TSize bins;
    };
    const Case cases[] = {
        {"m", "c", "m", false, false, 0, 0, 5}, // the analysis
        {"c", "c", "c", false, false, 1, 0, 5},    {"p", "p", "p", false, false, 2, 0, 5},
        {"m", "m", "b", true, true, 3, 1, 5},      {"b", "m", "m", false, false, 4, 0, 6},
        {"b", "c", "c", true, false, 5, 3, 6},     {"b", "p", "p", false, true, 6, 2, 6},
        {"b", "c", "m", false, false, 4, 0, 6},    {"b", "p", "c", false, false, 5, 0, 6},
        {"m", "b", "m", false, false, 7, 0, 5},    {"c", "b", "c", false, false, 8, 0, 5},
        {"p", "b", "p", false, false, 9, 0, 5},    {"p", "b", "c", false, false, 8, 0, 5},
        {"c", "p", "m", false, false, 0, 0, 5},    {"p", "c", "c", false, false, 1, 0, 5},
        {"mc", "cp", "cp", false, false, 1, 0, 5}, {"p", "m", "p", false, false, 2, 0, 5},
        {"b", "b", "", false, false, 0, 0, 0},     {"b", "b", "m", false, false, 4, 0, 7},
    };
    for (const Case& c : cases) {
        SpectrumSubstracter2 sub;
        const Spectrum a = MakeSpectrum(c.in1, 5, c.log1), b = MakeSpectrum(c.in2, 6, c.log2),
                       o = MakeSpectrum(c.out, 7);
        sub.SetProtocols(a, b, o);
        const std::string name = std::string(c.in1) + "," + c.in2 + "," + c.out;
        EXPECT_EQ(sub.GetProtocol(), c.protocol) << name;
        EXPECT_EQ(sub.GetScaleCombination(), c.scale) << name;
        EXPECT_EQ(sub.GetBinCount(), c.bins) << name;
    }
}

// The analysis's case: a magnitude-phase spectrum minus a complex one, into magnitude-phase.
// Input 2 gets its temporary magnitude-phase form only for the call.
TEST(SpectrumCombiner, AnalysisResidual)
{
    SpectrumSubstracter2 sub;
    Spectrum in1 = MakeSpectrum("m", 4), in2 = MakeSpectrum("c", 4), out = MakeSpectrum("m", 4);
    sub.SetProtocols(in1, in2, out);
    ASSERT_EQ(sub.GetProtocol(), 0);
    SetMagPhase(in1, {1, 1, 1, 2}, {0, 0, 0, std::numbers::pi_v<float> / 2});
    const Complex values[] = {{1, 0}, {0.5f, 0}, {0, 1}, {0, 1}};
    for (TIndex i = 0; i < 4; ++i)
        in2.GetComplexArray()[i] = values[i];
    ASSERT_TRUE(sub.Do(in1, in2, out));
    const float mag[] = {0, 0.5f, std::sqrt(2.0f), 1};
    const float phase[] = {0, 0, -std::numbers::pi_v<float> / 4, std::numbers::pi_v<float> / 2};
    for (TIndex i = 0; i < 4; ++i) {
        EXPECT_NEAR(out.GetMagBuffer()[i], mag[i], 1e-6) << i;
        EXPECT_NEAR(out.GetPhaseBuffer()[i], phase[i], 1e-6) << i;
    }
    EXPECT_EQ(Kinds(in1), "m");
    EXPECT_EQ(Kinds(in2), "c");
    EXPECT_EQ(Kinds(out), "m");
    EXPECT_EQ(sub.GetProtocol(), 0);
}

// Every general kernel, subtracting and adding; the output's other representations are
// refilled from the kernel's.
TEST(SpectrumCombiner, GeneralKernels)
{
    struct Case
    {
        const char *in1, *in2, *out;
        bool adds;
    };
    const Case cases[] = {
        {"m", "m", "mc", false}, {"c", "c", "cp", false}, {"p", "p", "mp", false},
        {"m", "m", "mc", true},  {"c", "c", "cp", true},  {"p", "p", "mp", true},
        {"m", "p", "c", false},  {"mp", "c", "p", true},  {"m", "c", "mc", true},
        {"m", "cp", "m", false},
    };
    // Input values as complex numbers; inputs are filled through their own representation.
    const std::vector<Complex> a = {{1, 2}, {-3, 0.5f}, {0, 0}},
                               b = {{3, -1}, {0.25f, 0.5f}, {0, -2}};
    auto fill = [](Spectrum& s, const std::vector<Complex>& v) {
        for (TIndex i = 0; i < 3; ++i) {
            const float re = v[i].Real(), im = v[i].Imag();
            if (s.HasComplexArray())
                s.GetComplexArray()[i] = v[i];
            if (s.HasPolarArray())
                s.GetPolarArray()[i] = Polar(std::hypot(re, im), std::atan2(im, re));
            if (s.HasMagBuffer()) {
                s.GetMagBuffer()[i] = std::hypot(re, im);
                s.GetPhaseBuffer()[i] = std::atan2(im, re);
            }
        }
    };
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.in1) + "," + c.in2 + "," + c.out + (c.adds ? " +" : " -");
        Spectrum in1 = MakeSpectrum(c.in1, 3), in2 = MakeSpectrum(c.in2, 3),
                 out = MakeSpectrum(c.out, 3);
        fill(in1, a);
        fill(in2, b);
        SpectrumSubstracter2 sub;
        SpectrumAdder2 add;
        SpectrumCombiner2& p = c.adds ? static_cast<SpectrumCombiner2&>(add) : sub;
        p.SetProtocols(in1, in2, out);
        ASSERT_TRUE(p.Do(in1, in2, out));
        EXPECT_EQ(Kinds(in1), c.in1) << name;
        EXPECT_EQ(Kinds(in2), c.in2) << name;
        EXPECT_EQ(Kinds(out), c.out) << name;
        // Read the result through a complex copy of the output.
        Spectrum check = out;
        check.SetTypeSynchronize(analysistest::ComplexOnly());
        for (TIndex i = 0; i < 3; ++i) {
            const float s = c.adds ? 1.0f : -1.0f;
            EXPECT_NEAR(check.GetComplexArray()[i].Real(), a[i].Real() + s * b[i].Real(), 1e-5)
                << name << i;
            EXPECT_NEAR(check.GetComplexArray()[i].Imag(), a[i].Imag() + s * b[i].Imag(), 1e-5)
                << name << i;
        }
    }
}

// Inputs in decibels are not combined by the general kernels: the output stays as it was.
TEST(SpectrumCombiner, DecibelInputsLeaveOutputAlone)
{
    const bool logs[][2] = {{true, true}, {false, true}, {true, false}};
    for (const auto& l : logs) {
        SpectrumSubstracter2 sub;
        Spectrum in1 = MakeSpectrum("m", 3, l[0]), in2 = MakeSpectrum("c", 3, l[1]),
                 out = MakeSpectrum("m", 3);
        SetMagPhase(in1, {1, 2, 3}, {0, 0, 0});
        SetMagPhase(out, {7, 8, 9}, {0.5f, 0.5f, 0.5f});
        sub.SetProtocols(in1, in2, out);
        sub.Do(in1, in2, out);
        for (TIndex i = 0; i < 3; ++i) {
            EXPECT_EQ(out.GetMagBuffer()[i], 7.0f + static_cast<float>(i));
            EXPECT_EQ(out.GetPhaseBuffer()[i], 0.5f);
        }
        EXPECT_EQ(Kinds(in2), "c");
    }
}

// Without a chosen protocol each call chooses for itself and forgets the choice afterwards.
TEST(SpectrumCombiner, UnchosenProtocolChoosesPerCall)
{
    SpectrumSubstracter2 sub;
    Spectrum in1 = MakeSpectrum("c", 2), in2 = MakeSpectrum("c", 2), out = MakeSpectrum("c", 2);
    in1.GetComplexArray()[1] = Complex(2, 3);
    in2.GetComplexArray()[1] = Complex(0.5f, 4);
    ASSERT_TRUE(sub.Do(in1, in2, out));
    EXPECT_EQ(out.GetComplexArray()[1], Complex(1.5f, -1));
    EXPECT_EQ(sub.GetProtocol(), 10);
    EXPECT_EQ(sub.GetBinCount(), 2);
    EXPECT_EQ(Kinds(out), "c");
}

// A spectrum held only as break-point functions is evaluated at every bin's frequency i * range
// / (size - 1); in decibels the subtracter reads it as amplitude, the adder as power.
TEST(SpectrumCombiner, BreakPointInputs)
{
    struct Case
    {
        const char* name;
        bool adds;
        bool bpfFirst;
        const char* other; // representation of the other input and the output
        bool bpfLog;
        float bpfMag0, bpfMag1; // over 0 .. 1000 Hz, phase 0
        std::vector<float> expectedMag;
    };
    // The other input: magnitude 1 at phase 0 in every bin; five bins over 1000 Hz.
    const Case cases[] = {
        {"input 2 as BPF, magnitude-phase",
         false,
         false,
         "m",
         false,
         0,
         1,
         {1, 0.75f, 0.5f, 0.25f, 0}},
        {"input 2 as BPF, complex", false, false, "c", false, 0, 2, {1, 0.5f, 0, 0.5f, 1}},
        {"input 2 as BPF, polar", false, false, "p", false, 0, 1, {1, 0.75f, 0.5f, 0.25f, 0}},
        {"input 1 as BPF", false, true, "m", false, 0, 1, {1, 0.75f, 0.5f, 0.25f, 0}},
        {"input 1 as BPF in dB", false, true, "c", true, 20, 20, {9, 9, 9, 9, 9}},
        {"input 2 as BPF in dB", false, false, "p", true, 0, 0, {0, 0, 0, 0, 0}},
        {"adder, BPF in dB is power", true, false, "m", true, 10, 10, {11, 11, 11, 11, 11}},
        {"adder, linear BPF", true, true, "c", false, 0, 1, {1, 1.25f, 1.5f, 1.75f, 2}},
    };
    for (const Case& c : cases) {
        Spectrum bpf = MakeSpectrum("b", 5, c.bpfLog);
        SetLinearBPFs(bpf, c.bpfMag0, c.bpfMag1, 0, 0);
        Spectrum other = MakeSpectrum(c.other, 5), out = MakeSpectrum(c.other, 5);
        for (TIndex i = 0; i < 5; ++i) {
            if (other.HasMagBuffer())
                SetMagPhase(other, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
            if (other.HasComplexArray())
                other.GetComplexArray()[i] = Complex(1, 0);
            if (other.HasPolarArray())
                other.GetPolarArray()[i] = Polar(1, 0);
        }
        SpectrumSubstracter2 sub;
        SpectrumAdder2 add;
        SpectrumCombiner2& p = c.adds ? static_cast<SpectrumCombiner2&>(add) : sub;
        Spectrum& in1 = c.bpfFirst ? bpf : other;
        Spectrum& in2 = c.bpfFirst ? other : bpf;
        p.SetProtocols(in1, in2, out);
        EXPECT_EQ(p.GetBinCount(), 5) << c.name;
        ASSERT_TRUE(p.Do(in1, in2, out)) << c.name;
        Spectrum check = out;
        SpecTypeFlags mp;
        check.SetTypeSynchronize(mp);
        for (TIndex i = 0; i < 5; ++i) {
            EXPECT_NEAR(check.GetMagBuffer()[i], c.expectedMag[i], 1e-5) << c.name << " bin " << i;
            // Every value combined is real, so every result lies at phase 0 or pi.
            EXPECT_NEAR(std::sin(check.GetPhaseBuffer()[i]), 0, 1e-5) << c.name << " bin " << i;
        }
        EXPECT_EQ(Kinds(bpf), "b") << c.name;
        EXPECT_EQ(Kinds(other), c.other) << c.name;
        EXPECT_EQ(Kinds(out), c.other) << c.name;
    }
}

// An output of break-point functions only gets Input 1 / Input 2 (adder: product) and the
// phase difference (adder: sum) point by point; the points' frequencies stay.
TEST(SpectrumCombiner, BreakPointOutput)
{
    for (bool adds : {false, true}) {
        Spectrum in1 = MakeSpectrum("mb", 3), in2 = MakeSpectrum("mb", 3),
                 out = MakeSpectrum("b", 3);
        for (TIndex i = 0; i < 3; ++i) {
            const float x = 100.0f * static_cast<float>(i);
            in1.GetMagBPF().SetValue(i, x, 6.0f + static_cast<float>(i));
            in1.GetPhaseBPF().SetValue(i, x, 1.0f);
            in2.GetMagBPF().SetValue(i, x, 2.0f);
            in2.GetPhaseBPF().SetValue(i, x, 0.25f);
            out.GetMagBPF().SetValue(i, 7.0f + x, 0);
            out.GetPhaseBPF().SetValue(i, 7.0f + x, 0);
        }
        SpectrumSubstracter2 sub;
        SpectrumAdder2 add;
        SpectrumCombiner2& p = adds ? static_cast<SpectrumCombiner2&>(add) : sub;
        p.SetProtocols(in1, in2, out);
        ASSERT_EQ(p.GetProtocol(), 3);
        p.Do(in1, in2, out);
        for (TIndex i = 0; i < 3; ++i) {
            const float m1 = 6.0f + static_cast<float>(i);
            EXPECT_FLOAT_EQ(out.GetMagBPF().GetValueFromIndex(i), adds ? m1 * 2 : m1 / 2);
            EXPECT_FLOAT_EQ(out.GetPhaseBPF().GetValueFromIndex(i), adds ? 1.25f : 0.75f);
            EXPECT_FLOAT_EQ(out.GetMagBPF().GetXValue(i), 7.0f + 100.0f * static_cast<float>(i));
        }
        EXPECT_EQ(Kinds(out), "b");
    }
}

// Spectra smaller than the chosen bin count are combined over the bins they have.
TEST(SpectrumCombiner, SmallerSpectraThanBinCount)
{
    SpectrumSubstracter2 sub;
    sub.SetProtocols(MakeSpectrum("m", 64), MakeSpectrum("c", 64), MakeSpectrum("m", 64));
    Spectrum in1 = MakeSpectrum("m", 4), in2 = MakeSpectrum("c", 3), out = MakeSpectrum("m", 2);
    SetMagPhase(in1, {1, 2, 3, 4}, {0, 0, 0, 0});
    ASSERT_TRUE(sub.Do(in1, in2, out));
    EXPECT_FLOAT_EQ(out.GetMagBuffer()[1], 2.0f);
    EXPECT_EQ(out.GetMagBuffer().Size(), 2);
}

// Port form: the subtracter's output takes Input 1's size and range, the adder's keeps its own.
TEST(SpectrumCombiner, PortForm)
{
    for (bool adds : {false, true}) {
        SpectrumSubstracter2 sub;
        SpectrumAdder2 add;
        SpectrumCombiner2& p = adds ? static_cast<SpectrumCombiner2&>(add) : sub;
        OutPort<Spectrum> src1("a", nullptr), src2("b", nullptr);
        InPort<Spectrum> sink("sink", nullptr);
        src1.ConnectToIn(p.GetInput1());
        src2.ConnectToIn(p.GetInput2());
        p.GetOutput().ConnectToIn(sink);
        p.GetOutput().GetData() = MakeSpectrum("m", 3, false, 500);
        src1.GetData() = MakeSpectrum("m", 4, false, 2000);
        SetMagPhase(src1.GetData(), {1, 2, 3, 4}, {0, 0, 0, 0});
        src2.GetData() = MakeSpectrum("c", 4, false, 2000);
        src2.GetData().GetComplexArray()[1] = Complex(0.5f, 0);
        src1.Produce();
        src2.Produce();
        ASSERT_TRUE(p.Do());
        ASSERT_TRUE(sink.CanConsume());
        const Spectrum& out = sink.GetData();
        if (adds) {
            EXPECT_EQ(out.GetprSize(), 3);
            EXPECT_FLOAT_EQ(out.GetSpectralRange(), 500.0f);
            EXPECT_FLOAT_EQ(out.GetMagBuffer()[1], 2.5f);
        } else {
            EXPECT_EQ(out.GetprSize(), 4);
            EXPECT_FLOAT_EQ(out.GetSpectralRange(), 2000.0f);
            EXPECT_FLOAT_EQ(out.GetMagBuffer()[1], 1.5f);
            EXPECT_FLOAT_EQ(out.GetMagBuffer()[3], 4.0f);
        }
    }
}
