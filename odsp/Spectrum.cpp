// Spectrum representations, conversions, decibel scale and bin lookups.
#include "odsp/Spectrum.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ODSP {

namespace {

// Maps a linear magnitude to decibels, with 0 going to -200 rather than to the logarithm of zero.
TData ToDecibel(TData x)
{
    return x == 0 ? -200.0f : 20.0f * std::log10(x);
}

// Inverse of ToDecibel: -200 and below give 0, the value ToDecibel gives back for 0.
TData ToLinearValue(TData x)
{
    return x <= -200.0f ? 0.0f : std::exp(x * 0.115129255f);
}

// Both the reserved space and the visible size become n; SetSize is given at least 0, so a
// negative n leaves an empty array.
template <class T> void SizeArray(Array<T>& a, TSize n)
{
    a.Resize(n);
    a.SetSize(std::max<TSize>(n, 0));
}

// Elements both sides hold: a source shorter than this spectrum is never read past its end.
template <class A, class B> TSize Common(const A& a, const B& b)
{
    return std::min(a.Size(), b.Size());
}

void MagPhaseToComplex(const DataArray& mag, const DataArray& ph, Array<Complex>& out)
{
    const TSize n = std::min(Common(mag, ph), out.Size());
    for (TSize i = 0; i < n; ++i)
        out[i] = Complex(mag[i] * std::cos(ph[i]), mag[i] * std::sin(ph[i]));
}

void MagPhaseToPolar(const DataArray& mag, const DataArray& ph, Array<Polar>& out)
{
    const TSize n = std::min(Common(mag, ph), out.Size());
    for (TSize i = 0; i < n; ++i)
        out[i] = Polar(mag[i], ph[i]);
}

// Only the first min(in, mag, phase) elements are written, with the same magnitude and phase
// formulas as MagnitudeOf and PhaseOf.
void ComplexToMagPhase(const Array<Complex>& in, DataArray& mag, DataArray& ph)
{
    const TSize n = std::min(in.Size(), Common(mag, ph));
    for (TSize i = 0; i < n; ++i) {
        mag[i] = Spectrum::MagnitudeOf(in[i]);
        ph[i] = Spectrum::PhaseOf(in[i]);
    }
}

void ComplexToPolar(const Array<Complex>& in, Array<Polar>& out)
{
    const TSize n = Common(in, out);
    for (TSize i = 0; i < n; ++i) {
        const TData re = in[i].Real(), im = in[i].Imag();
        out[i] = Polar(std::sqrt(re * re + im * im), BoundedAtan2(im, re));
    }
}

void PolarToMagPhase(const Array<Polar>& in, DataArray& mag, DataArray& ph)
{
    const TSize n = std::min(in.Size(), Common(mag, ph));
    for (TSize i = 0; i < n; ++i) {
        mag[i] = in[i].Mag();
        ph[i] = in[i].Ang();
    }
}

void PolarToComplex(const Array<Polar>& in, Array<Complex>& out)
{
    const TSize n = Common(in, out);
    for (TSize i = 0; i < n; ++i) {
        // A negative magnitude counts as its absolute value: Polar(-2, 0) gives Complex(2, 0).
        const TData m = std::fabs(in[i].Mag());
        out[i] = Complex(m * std::cos(in[i].Ang()), m * std::sin(in[i].Ang()));
    }
}

} // namespace

void Spectrum::InitDefaults()
{
    Configure(SpectrumConfig());
}

// The attributes must be added and the layout updated before any Set call. With no BPFSize in the
// config, the break-point size equals Size, and SetBPFSize then drops prBPFSize.
void Spectrum::Configure(const SpectrumConfig& config)
{
    AddScale();
    AddSpectralRange();
    AddprSize();
    SetPreallocateAllAttributes(true);
    UpdateLayout();
    SetScale(config.GetScale());
    SetSpectralRange(config.GetSpectralRange());
    SetTypeSized(config.GetType(), config.GetSize(),
                 config.HasBPFSize() ? config.GetBPFSize() : config.GetSize());
}

void Spectrum::GetType(SpecTypeFlags& flags) const
{
    flags.bComplex = HasComplexArray();
    flags.bPolar = HasPolarArray();
    // MagPhase counts only when both buffers are present; the same holds for the two break-point
    // functions.
    flags.bMagPhase = HasMagPhase();
    flags.bMagPhaseBPF = HasBPFs();
}

SpecTypeFlags Spectrum::GetType() const
{
    SpecTypeFlags flags;
    GetType(flags);
    return flags;
}

void Spectrum::SetTypeSized(const SpecTypeFlags& flags, TSize size, TSize bpfSize)
{
    // Each call adds the attribute when its flag is set and removes it otherwise. The layout must
    // be updated before SetSize, so that newly added arrays exist when they are sized.
    AddOrRemove(*this, flags.bMagPhase, &Spectrum::AddMagBuffer, &Spectrum::RemoveMagBuffer);
    AddOrRemove(*this, flags.bMagPhase, &Spectrum::AddPhaseBuffer, &Spectrum::RemovePhaseBuffer);
    AddOrRemove(*this, flags.bComplex, &Spectrum::AddComplexArray, &Spectrum::RemoveComplexArray);
    AddOrRemove(*this, flags.bPolar, &Spectrum::AddPolarArray, &Spectrum::RemovePolarArray);
    AddOrRemove(*this, flags.bMagPhaseBPF, &Spectrum::AddMagBPF, &Spectrum::RemoveMagBPF);
    AddOrRemove(*this, flags.bMagPhaseBPF, &Spectrum::AddPhaseBPF, &Spectrum::RemovePhaseBPF);
    UpdateLayout();
    SetSize(size);
    SetBPFSize(bpfSize);
}

void Spectrum::SetType(const SpecTypeFlags& flags)
{
    // Keeps the current sizes; GetBPFSize falls back to prSize when no separate break-point size
    // is stored.
    SetTypeSized(flags, GetprSize(), GetBPFSize());
}

void Spectrum::SetTypeSynchronize(const SpecTypeFlags& flags)
{
    // First the union of the current and requested flags is made present. Then every
    // representation is filled from the current one, and finally only the requested ones are kept.
    // For example, complex to MagPhase adds the two buffers, fills them from the complex array,
    // and then drops that array.
    const SpecTypeFlags current = GetType();
    SpecTypeFlags both;
    for (unsigned bit = 0; bit < 4; ++bit)
        both.SetFlag(bit, current.IsSet(bit) || flags.IsSet(bit));
    SetTypeSized(both, GetprSize(), GetBPFSize());
    Synchronize(current);
    SetTypeSized(flags, GetprSize(), GetBPFSize());
}

void Spectrum::SetSize(TSize n)
{
    SetprSize(n);
    if (HasMagBuffer())
        SizeArray(GetMagBuffer(), n);
    if (HasPhaseBuffer())
        SizeArray(GetPhaseBuffer(), n);
    if (HasComplexArray())
        SizeArray(GetComplexArray(), n);
    if (HasPolarArray())
        SizeArray(GetPolarArray(), n);
    // The break-point functions follow prSize only while no separate prBPFSize is stored.
    if (!HasprBPFSize()) {
        if (HasMagBPF())
            GetMagBPF().SetSize(n);
        if (HasPhaseBPF())
            GetPhaseBPF().SetSize(n);
    }
}

void Spectrum::SetBPFSize(TSize n)
{
    // A size equal to prSize is not stored, so GetBPFSize reports prSize and later SetSize calls
    // keep resizing the break-point functions.
    if (n == GetprSize()) {
        RemoveprBPFSize();
        UpdateLayout();
    } else {
        AddprBPFSize();
        UpdateLayout();
        SetprBPFSize(n);
    }
    if (HasBPFs()) {
        GetMagBPF().SetSize(n);
        GetPhaseBPF().SetSize(n);
    }
}

void Spectrum::AddTemporaryMagPhase()
{
    AddMagBuffer();
    AddPhaseBuffer();
    UpdateLayout();
    SizeArray(GetMagBuffer(), GetprSize());
    SizeArray(GetPhaseBuffer(), GetprSize());
}

void Spectrum::RemoveTemporaryMagPhase()
{
    RemoveMagBuffer();
    RemovePhaseBuffer();
    UpdateLayout();
}

void Spectrum::MagPhaseToBPF(const DataArray& mag, const DataArray& ph)
{
    // Bins are spaced SpectralRange / (prSize - 1) apart: 22050 Hz over 513 bins gives about 43.07
    // Hz.
    const TData step = GetSpectralRange() / static_cast<TData>(GetprSize() - 1);
    struct Target
    {
        BPF& bpf;
        const DataArray& values;
    } targets[] = {{GetMagBPF(), mag}, {GetPhaseBPF(), ph}};
    for (Target& t : targets) {
        Array<Point>& points = t.bpf.GetPointArray();
        const TSize n = std::min(t.values.Size(), points.Size());
        // x grows by repeated addition of step, so point i lies at the sum of i steps. At most
        // min(values, points) points are written.
        TData x = 0;
        for (TSize i = 0; i < n; ++i) {
            if (i > 0)
                x += step;
            points[i] = Point(x, t.values[i]);
        }
        // The point coordinates have changed, so the break-point search state is reset.
        t.bpf.ResetSearch();
    }
}

void Spectrum::Fill(const SpecTypeFlags& flags, const Spectrum& source)
{
    // Only the first set flag in the order MagPhase, complex or polar, break-point is used. This
    // branch writes the polar, complex and break-point representations from the source's buffers.
    if (flags.bMagPhase) {
        const DataArray& mag = source.GetMagBuffer();
        const DataArray& ph = source.GetPhaseBuffer();
        if (HasPolarArray())
            MagPhaseToPolar(mag, ph, GetPolarArray());
        if (HasComplexArray())
            MagPhaseToComplex(mag, ph, GetComplexArray());
        if (HasBPFs())
            MagPhaseToBPF(mag, ph);
    } else if (flags.bComplex || flags.bPolar) {
        // Complex wins when both the complex and polar flags are set.
        const bool complex = flags.bComplex;
        auto fillMagPhase = [&](DataArray& m, DataArray& p) {
            if (complex)
                ComplexToMagPhase(source.GetComplexArray(), m, p);
            else
                PolarToMagPhase(source.GetPolarArray(), m, p);
        };
        if (complex && HasPolarArray())
            ComplexToPolar(source.GetComplexArray(), GetPolarArray());
        if (!complex && HasComplexArray())
            PolarToComplex(source.GetPolarArray(), GetComplexArray());
        const bool magPhase = HasMagPhase();
        if (magPhase)
            fillMagPhase(GetMagBuffer(), GetPhaseBuffer());
        // The break-point functions can only be filled from magnitude and phase buffers, so
        // buffers are added for the duration when absent.
        if (HasBPFs()) {
            if (!magPhase) {
                AddTemporaryMagPhase();
                fillMagPhase(GetMagBuffer(), GetPhaseBuffer());
            }
            MagPhaseToBPF(GetMagBuffer(), GetPhaseBuffer());
            if (!magPhase)
                RemoveTemporaryMagPhase();
        }
    } else if (flags.bMagPhaseBPF) {
        const bool temporary = !HasMagPhase();
        if (temporary)
            AddTemporaryMagPhase();
        // GetValue runs on local copies, leaving the const source's break-point functions
        // untouched.
        BPF magBPF = source.GetMagBPF();
        BPF phaseBPF = source.GetPhaseBPF();
        DataArray& mag = GetMagBuffer();
        DataArray& ph = GetPhaseBuffer();
        const TData step = GetSpectralRange() / static_cast<TData>(GetprSize() - 1);
        const TSize n = Common(mag, ph);
        for (TSize i = 0; i < n; ++i) {
            // Unlike MagPhaseToBPF, the frequency here is computed as step * i rather than summed.
            const TData f = step * static_cast<TData>(i);
            mag[i] = magBPF.GetValue(f);
            ph[i] = phaseBPF.GetValue(f);
        }
        if (HasPolarArray())
            MagPhaseToPolar(mag, ph, GetPolarArray());
        if (HasComplexArray())
            MagPhaseToComplex(mag, ph, GetComplexArray());
        if (temporary)
            RemoveTemporaryMagPhase();
    }
}

void Spectrum::Synchronize(const SpecTypeFlags& flags)
{
    // Source and target are the same record, so representations are filled from this spectrum's
    // own representation named by flags.
    Fill(flags, *this);
}

void Spectrum::SynchronizeTo(const Spectrum& other)
{
    Fill(other.GetType(), other);
}

namespace {

template <class Convert> void ConvertMagnitudes(Spectrum& s, Convert convert)
{
    const TSize n = s.GetprSize();
    if (s.HasMagBuffer()) {
        DataArray& mag = s.GetMagBuffer();
        // Each loop stops at the smaller of prSize and the array's size; the break-point loop uses
        // GetBPFSize instead.
        for (TSize i = 0; i < std::min(n, mag.Size()); ++i)
            mag[i] = convert(mag[i]);
    }
    if (s.HasPolarArray()) {
        Array<Polar>& polar = s.GetPolarArray();
        for (TSize i = 0; i < std::min(n, polar.Size()); ++i)
            polar[i].SetMag(convert(polar[i].Mag()));
    }
    if (s.HasComplexArray()) {
        Array<Complex>& c = s.GetComplexArray();
        for (TSize i = 0; i < std::min(n, c.Size()); ++i) {
            const TData re = c[i].Real(), im = c[i].Imag();
            const TData g = std::sqrt(re * re + im * im);
            const TData h = convert(g);
            // A value of length 0 has no direction: it takes angle 0 rather than 0/0.
            if (g == 0)
                c[i] = Complex(h, 0);
            else
                c[i] = Complex(h * re / g, h * im / g);
        }
    }
    if (s.HasMagBPF()) {
        BPF& bpf = s.GetMagBPF();
        Array<Point>& points = bpf.GetPointArray();
        const TSize count = std::min(s.GetBPFSize(), points.Size());
        for (TSize i = 0; i < count; ++i)
            points[i].SetY(convert(points[i].GetY()));
        // Only the magnitude break-point function is converted; the phase break-point function is
        // left as it is.
        bpf.ResetSearch();
    }
}

} // namespace

void Spectrum::ToDB()
{
    // Converts only from the linear scale, so a second call does nothing.
    if (GetScale().GetValue() != EScale::eLinear)
        return;
    ConvertMagnitudes(*this, ToDecibel);
    GetScale().SetValue(EScale::eLog);
}

void Spectrum::ToLinear()
{
    if (GetScale().GetValue() != EScale::eLog)
        return;
    ConvertMagnitudes(*this, ToLinearValue);
    GetScale().SetValue(EScale::eLinear);
}

TIndex Spectrum::BinOf(TData freq) const
{
    // Example: prSize 513 over 22050 Hz at 1000 Hz gives 512 / 22050 * 1000, about 23.22, which
    // rounds to bin 23.
    const TData k = static_cast<TData>(GetprSize() - 1) / GetSpectralRange() * freq;
    return static_cast<TIndex>(RoundCurrentMode(k));
}

TData Spectrum::GetMag(TData freq)
{
    return ValueAt(freq, false);
}

TData Spectrum::GetPhase(TData freq)
{
    return ValueAt(freq, true);
}

TData Spectrum::ValueAt(TData freq, bool phase)
{
    // The order of lookups is break-point functions, then magnitude and phase buffers, then polar,
    // then complex. A bin outside the array, including one from a negative frequency, yields 0.
    if (HasBPFs())
        return (phase ? GetPhaseBPF() : GetMagBPF()).GetValue(freq);
    const TIndex k = BinOf(freq);
    const auto inside = [k](TSize size) { return k >= 0 && k < size; };
    if (HasMagPhase()) {
        const DataArray& values = phase ? GetPhaseBuffer() : GetMagBuffer();
        return inside(values.Size()) ? values[k] : 0;
    }
    if (HasPolarArray()) {
        if (!inside(GetPolarArray().Size()))
            return 0;
        const Polar& p = GetPolarArray()[k];
        return phase ? p.Ang() : p.Mag();
    }
    if (HasComplexArray()) {
        if (!inside(GetComplexArray().Size()))
            return 0;
        const Complex c = GetComplexArray()[k];
        return phase ? PhaseOf(c) : MagnitudeOf(c);
    }
    return 0;
}

} // namespace ODSP
