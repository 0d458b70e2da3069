// Spectrum of one frame in up to four representations: magnitude and phase arrays, complex
// values, polar values, and magnitude and phase break-point functions over frequency.
#pragma once

#include "odsp/Array.h"
#include "odsp/BoundedAtan2.h"
#include "odsp/BPF.h"
#include "odsp/Enumerations.h"
#include "odsp/Flags.h"
#include "odsp/ProcessingData.h"
#include "odsp/SpectrumConfig.h"

#include <cmath>

namespace ODSP {

// Bin i lies at i * SpectralRange / (prSize - 1) Hz. Every present array representation holds
// prSize elements; each break-point function holds prBPFSize points when that attribute is
// present, prSize otherwise. The record reserves its full layout, so switching
// representations does not reallocate its data block.
class Spectrum : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(Spectrum, 10, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, TData, SpectralRange)
    ODSP_DYN_ATTRIBUTE(2, int, prSize)
    ODSP_DYN_ATTRIBUTE(3, int, prBPFSize)
    ODSP_DYN_ATTRIBUTE(4, DataArray, MagBuffer)
    ODSP_DYN_ATTRIBUTE(5, DataArray, PhaseBuffer)
    ODSP_DYN_ATTRIBUTE(6, Array<Complex>, ComplexArray)
    ODSP_DYN_ATTRIBUTE(7, Array<Polar>, PolarArray)
    ODSP_DYN_ATTRIBUTE(8, BPF, MagBPF)
    ODSP_DYN_ATTRIBUTE(9, BPF, PhaseBPF)

public:
    explicit Spectrum(const SpectrumConfig& config) : Spectrum() { Configure(config); }
    void Configure(const SpectrumConfig& config);

    void GetType(SpecTypeFlags& flags) const;
    SpecTypeFlags GetType() const;
    void SetType(const SpecTypeFlags& flags);
    void SetTypeSized(const SpecTypeFlags& flags, TSize size, TSize bpfSize);
    // Adds the new representations filled from the current ones, then drops the others.
    void SetTypeSynchronize(const SpecTypeFlags& flags);

    TSize GetSize() const { return GetprSize(); }
    void SetSize(TSize n);
    TSize GetBPFSize() const { return HasprBPFSize() ? GetprBPFSize() : GetprSize(); }
    void SetBPFSize(TSize n);

    // Fills the other present representations from this one's representation named by flags.
    void Synchronize(const SpecTypeFlags& flags);
    // Fills the present representations from the other's first present representation.
    void SynchronizeTo(const Spectrum& other);

    void ToDB();
    void ToLinear();
    // What ToDB makes of one linear magnitude (0 becomes -200 dB), and the magnitude and phase
    // the magnitude-and-phase representation takes from one complex value (the phase within
    // BoundedAtan2's error: the analysis makes one for every bin of every frame).
    static TData DecibelOf(TData magnitude)
    {
        return magnitude == 0 ? -200.0f : 20.0f * std::log10(magnitude);
    }
    static TData MagnitudeOf(const Complex& c)
    {
        const TData re = c.Real(), im = c.Imag();
        return std::sqrt(re * re + im * im);
    }
    static TData PhaseOf(const Complex& c) { return BoundedAtan2(c.Imag(), c.Real()); }

    // Bin lookups by frequency; the bin is rounded in the current rounding mode. 0 without a
    // representation or outside the bins.
    TData GetMag(TData freq);
    TData GetPhase(TData freq);
    TIndex BinOf(TData freq) const;

private:
    bool HasMagPhase() const { return HasMagBuffer() && HasPhaseBuffer(); }
    bool HasBPFs() const { return HasMagBPF() && HasPhaseBPF(); }
    // GetMag (phase false) or GetPhase.
    TData ValueAt(TData freq, bool phase);
    void Fill(const SpecTypeFlags& flags, const Spectrum& source);
    void AddTemporaryMagPhase();
    void RemoveTemporaryMagPhase();
    void MagPhaseToBPF(const DataArray& mag, const DataArray& ph);
};

} // namespace ODSP
