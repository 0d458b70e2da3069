// Protocol choice and kernels of the spectrum subtracter and adder.
#include "analysis/SpectrumCombiner2.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace ODSP {

namespace {

struct Holds
{
    bool m, c, p, b;
    bool Any() const { return m || c || p; }
    bool BPFOnly() const { return b && !Any(); }
};

Holds HoldsOf(const Spectrum& s)
{
    SpecTypeFlags flags;
    s.GetType(flags);
    return Holds{flags.bMagPhase, flags.bComplex, flags.bPolar, flags.bMagPhaseBPF};
}

// With one input held as a break-point function only: the protocol that reads the other input
// and writes the output in the form both hold (magnitudes, complex values, polar values, in that
// order), else in the first form either holds; first, first + 1, first + 2 or -1 for none.
int BPFProtocol(const Holds& other, const Holds& o, int first)
{
    return other.m && o.m   ? first
           : other.c && o.c ? first + 1
           : other.p && o.p ? first + 2
           : other.m || o.m ? first
           : other.c || o.c ? first + 1
           : other.p || o.p ? first + 2
                            : -1;
}

bool IsLog(const Spectrum& s)
{
    return s.HasScale() && s.GetScale().GetValue() == EScale::eLog;
}

} // namespace

// Representation helpers: which flag a kernel representation is, and adding or removing it.
namespace {

unsigned FlagOf(int rep)
{
    switch (rep) {
    case 0: return SpecTypeFlags::eMagPhase;
    case 1: return SpecTypeFlags::eComplex;
    default: return SpecTypeFlags::ePolar;
    }
}

SpecTypeFlags OnlyFlag(unsigned bit)
{
    SpecTypeFlags flags;
    for (unsigned b = 0; b < 4; ++b)
        flags.SetFlag(b, b == bit);
    return flags;
}

// Adds the representation when missing (filled from the present ones when synchronize is
// set); answers whether it was added.
bool AddRepresentation(Spectrum& s, unsigned bit, bool synchronize)
{
    SpecTypeFlags flags = s.GetType();
    if (flags.IsSet(bit))
        return false;
    flags.SetFlag(bit, true);
    if (synchronize)
        s.SetTypeSynchronize(flags);
    else
        s.SetType(flags);
    return true;
}

void RemoveRepresentation(Spectrum& s, unsigned bit)
{
    switch (bit) {
    case SpecTypeFlags::eMagPhase:
        s.RemoveMagBuffer();
        s.RemovePhaseBuffer();
        break;
    case SpecTypeFlags::eComplex: s.RemoveComplexArray(); break;
    default: s.RemovePolarArray(); break;
    }
    s.UpdateLayout();
}

// Removes the representation again from the spectra a combination added it to.
void RemoveAdded(unsigned bit, std::initializer_list<std::pair<Spectrum*, bool>> spectra)
{
    for (const auto& [spectrum, added] : spectra)
        if (added)
            RemoveRepresentation(*spectrum, bit);
}

// a + sign * b, part by part.
Complex SignedSum(const Complex& a, const Complex& b, TData sign)
{
    return Complex(a.Real() + sign * b.Real(), a.Imag() + sign * b.Imag());
}

// out[i] = combine(a[i], b[i]) for the first n elements.
template <class T, class Combine>
void CombineArrays(const Array<T>& a, const Array<T>& b, Array<T>& out, TSize n, Combine combine)
{
    for (TIndex i = 0; i < n; ++i)
        out[i] = combine(a[i], b[i]);
}

// Elements the representation holds in a spectrum.
TSize RepSize(const Spectrum& s, unsigned bit)
{
    switch (bit) {
    case SpecTypeFlags::eMagPhase:
        return std::min(s.GetMagBuffer().Size(), s.GetPhaseBuffer().Size());
    case SpecTypeFlags::eComplex: return s.GetComplexArray().Size();
    default: return s.GetPolarArray().Size();
    }
}

} // namespace

void SpectrumCombiner2::SetProtocols(const Spectrum& in1, const Spectrum& in2, const Spectrum& out)
{
    const Holds a = HoldsOf(in1), b = HoldsOf(in2), o = HoldsOf(out);

    mBinCount = a.Any()   ? in1.GetprSize()
                : b.Any() ? in2.GetprSize()
                : o.Any() ? out.GetprSize()
                          : 0;

    const bool log1 = IsLog(in1), log2 = IsLog(in2);
    mScaleCombination = !log1 && !log2 ? 0 : log1 && log2 ? 1 : !log1 ? 2 : 3;

    if (o.BPFOnly()) {
        mProtocol = 3;
        return;
    }
    int chosen = a.BPFOnly() ? BPFProtocol(b, o, 4) : -1;
    if (chosen < 0 && b.BPFOnly())
        chosen = BPFProtocol(a, o, 7);
    if (chosen >= 0) {
        mProtocol = chosen;
        return;
    }
    if (a.m && b.m && o.m)
        mProtocol = 0;
    else if (a.c && b.c && o.c)
        mProtocol = 1;
    else if (a.p && b.p && o.p)
        mProtocol = 2;
    else if (a.m && (b.m || o.m))
        mProtocol = 0;
    else if (b.m && o.m)
        mProtocol = 0;
    else if (a.c && (b.c || o.c))
        mProtocol = 1;
    else if (b.c && o.c)
        mProtocol = 1;
    else if (a.p && (b.p || o.p))
        mProtocol = 2;
    else if (b.p && o.p)
        mProtocol = 2;
    else
        mProtocol = 0;
}

bool SpectrumCombiner2::Do(Spectrum& in1, Spectrum& in2, Spectrum& out)
{
    // State 1 is never entered; the test mirrors the other processings that skip their work in it.
    if (static_cast<int>(GetExecState()) == 1)
        return true;
    if (mProtocol == kProtocolUnchosen) {
        const int previousScale = mScaleCombination;
        SetProtocols(in1, in2, out);
        RunKernel(in1, in2, out);
        mProtocol = kProtocolUnchosen;
        mScaleCombination = previousScale;
        return true;
    }
    RunKernel(in1, in2, out);
    return true;
}

bool SpectrumCombiner2::DoFromPorts(bool takeInput1Shape)
{
    Spectrum& in1 = mInput1.GetData();
    Spectrum& in2 = mInput2.GetData();
    Spectrum& out = mOutput.GetData();
    if (mSetsOutputType && !(out.GetType() == mOutputType))
        out.SetType(mOutputType);
    if (takeInput1Shape) {
        out.SetSize(in1.GetprSize());
        out.SetSpectralRange(in1.GetSpectralRange());
    }
    const bool result = Do(in1, in2, out);
    mInput1.Consume();
    mInput2.Consume();
    mOutput.Produce();
    return result;
}

void SpectrumCombiner2::RunKernel(Spectrum& in1, Spectrum& in2, Spectrum& out)
{
    const int sc = mScaleCombination;
    switch (mProtocol) {
    case 0:
    case 1:
    case 2:
        if (sc == 0)
            CombineIn(static_cast<Rep>(mProtocol), in1, in2, out);
        break;
    case 3: CombineBPFs(in1, in2, out); break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
        // 4..6: the first input is the break-point function, 7..9 the second; each in its own
        // scale combination when in decibels.
        const bool bpfIsInput1 = mProtocol < 7;
        const int decibels = bpfIsInput1 ? 3 : 2;
        if (sc == 0 || sc == decibels)
            CombineWithBPF(static_cast<Rep>((mProtocol - 4) % 3), bpfIsInput1, sc == decibels, in1,
                           in2, out);
        break;
    }
    default: break;
    }
}

void SpectrumCombiner2::CombineIn(Rep rep, Spectrum& in1, Spectrum& in2, Spectrum& out)
{
    const unsigned bit = FlagOf(static_cast<int>(rep));
    // A second input held as complex values only is combined from them as they stand: turned
    // into magnitudes and phases first (a square root and an angle a bin, and their arrays
    // allocated), it would only be turned back into the same values, within rounding. The
    // analysis subtracts its synthesised sines this way at every frame.
    const bool complex2 = rep == Rep::MagPhase && &in2 != &in1 && &out != &in2 &&
                          !in2.GetType().IsSet(bit) && in2.HasComplexArray();
    const bool added1 = AddRepresentation(in1, bit, true);
    const bool added2 = &in2 != &in1 && !complex2 && AddRepresentation(in2, bit, true);
    const bool addedOut = &out != &in1 && &out != &in2 && AddRepresentation(out, bit, false);

    // Spectra with fewer bins than the chosen count are combined over the bins they hold.
    const TSize n = std::min({mBinCount, RepSize(in1, bit),
                              complex2 ? RepSize(in2, SpecTypeFlags::eComplex) : RepSize(in2, bit),
                              RepSize(out, bit)});
    const TData sign = mAdds ? 1.0f : -1.0f;
    switch (rep) {
    case Rep::MagPhase: {
        if (complex2) {
            const DataArray &m1 = in1.GetMagBuffer(), &p1 = in1.GetPhaseBuffer();
            const Array<Complex>& c2 = in2.GetComplexArray();
            DataArray &mo = out.GetMagBuffer(), &po = out.GetPhaseBuffer();
            for (TIndex i = 0; i < n; ++i) {
                // As a polar sum or difference: the first magnitude counts as its absolute value.
                const TData m = std::fabs(m1[i]);
                const TData x = m * std::cos(p1[i]) + sign * c2[i].Real();
                const TData y = m * std::sin(p1[i]) + sign * c2[i].Imag();
                mo[i] = std::sqrt(y * y + x * x);
                po[i] = BoundedAtan2(y, x);
            }
            break;
        }
        const DataArray &m1 = in1.GetMagBuffer(), &p1 = in1.GetPhaseBuffer();
        const DataArray &m2 = in2.GetMagBuffer(), &p2 = in2.GetPhaseBuffer();
        DataArray &mo = out.GetMagBuffer(), &po = out.GetPhaseBuffer();
        for (TIndex i = 0; i < n; ++i) {
            const Polar a(m1[i], p1[i]), b(m2[i], p2[i]);
            const Polar r = mAdds ? a + b : a - b;
            mo[i] = r.Mag();
            po[i] = r.Ang();
        }
        break;
    }
    case Rep::Complex:
        CombineArrays(in1.GetComplexArray(), in2.GetComplexArray(), out.GetComplexArray(), n,
                      [&](const Complex& a, const Complex& b) { return SignedSum(a, b, sign); });
        break;
    case Rep::Polar:
        CombineArrays(in1.GetPolarArray(), in2.GetPolarArray(), out.GetPolarArray(), n,
                      [&](const Polar& a, const Polar& b) { return mAdds ? a + b : a - b; });
        break;
    }

    out.Synchronize(OnlyFlag(bit));
    RemoveAdded(bit, {{&in1, added1}, {&in2, added2}, {&out, addedOut}});
}

void SpectrumCombiner2::CombineBPFs(Spectrum& in1, Spectrum& in2, Spectrum& out)
{
    // Spectra without break-point functions have nothing to combine here.
    if (!in1.HasMagBPF() || !in1.HasPhaseBPF() || !in2.HasMagBPF() || !in2.HasPhaseBPF() ||
        !out.HasMagBPF() || !out.HasPhaseBPF())
        return;
    const Array<Point>& m1 = in1.GetMagBPF().GetPointArray();
    const Array<Point>& m2 = in2.GetMagBPF().GetPointArray();
    const Array<Point>& p1 = in1.GetPhaseBPF().GetPointArray();
    const Array<Point>& p2 = in2.GetPhaseBPF().GetPointArray();
    Array<Point>& mo = out.GetMagBPF().GetPointArray();
    Array<Point>& po = out.GetPhaseBPF().GetPointArray();
    const TSize n =
        std::min({mBinCount, m1.Size(), m2.Size(), p1.Size(), p2.Size(), mo.Size(), po.Size()});
    for (TIndex i = 0; i < n; ++i) {
        mo[i].SetY(mAdds ? m1[i].GetY() * m2[i].GetY() : m1[i].GetY() / m2[i].GetY());
        po[i].SetY(mAdds ? p1[i].GetY() + p2[i].GetY() : p1[i].GetY() - p2[i].GetY());
    }
    out.GetMagBPF().ResetSearch();
    out.GetPhaseBPF().ResetSearch();
}

void SpectrumCombiner2::CombineWithBPF(Rep rep, bool bpfIsInput1, bool inDecibels, Spectrum& in1,
                                       Spectrum& in2, Spectrum& out)
{
    Spectrum& s = bpfIsInput1 ? in1 : in2;
    Spectrum& t = bpfIsInput1 ? in2 : in1;
    const unsigned bit = FlagOf(static_cast<int>(rep));
    const bool addedT = &t != &s && AddRepresentation(t, bit, true);
    const bool addedOut = &out != &t && &out != &s && AddRepresentation(out, bit, false);

    const TData delta = out.GetSpectralRange() / static_cast<TData>(out.GetprSize() - 1);
    const TSize n = std::min({mBinCount, RepSize(t, bit), RepSize(out, bit)});
    BPF& magBPF = s.GetMagBPF();
    BPF& phaseBPF = s.GetPhaseBPF();
    TData f = 0;
    for (TIndex i = 0; i < n; ++i, f += delta) {
        TData m = magBPF.GetValue(f);
        const TData phi = phaseBPF.GetValue(f);
        if (inDecibels)
            m = mAdds ? std::pow(10.0f, m / 10.0f) : std::pow(10.0f, m / 20.0f);
        switch (rep) {
        case Rep::MagPhase: {
            const Polar sv(m, phi), tv(t.GetMagBuffer()[i], t.GetPhaseBuffer()[i]);
            const Polar r = mAdds ? sv + tv : bpfIsInput1 ? sv - tv : tv - sv;
            out.GetMagBuffer()[i] = r.Mag();
            out.GetPhaseBuffer()[i] = r.Ang();
            break;
        }
        case Rep::Complex: {
            const TData am = std::fabs(m);
            const Complex sv(am * std::cos(phi), am * std::sin(phi));
            const Complex tv = t.GetComplexArray()[i];
            const Complex& first = bpfIsInput1 ? sv : tv;
            const Complex& second = bpfIsInput1 ? tv : sv;
            out.GetComplexArray()[i] = SignedSum(first, second, mAdds ? 1.0f : -1.0f);
            break;
        }
        case Rep::Polar: {
            const Polar sv(m, phi);
            const Polar tv = t.GetPolarArray()[i];
            out.GetPolarArray()[i] = mAdds ? sv + tv : bpfIsInput1 ? sv - tv : tv - sv;
            break;
        }
        }
    }

    out.Synchronize(OnlyFlag(bit));
    RemoveAdded(bit, {{&t, addedT}, {&out, addedOut}});
}

} // namespace ODSP
