// Audio blocks and spectra made for the tests of processings on them, and audio read back.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Flags.h"
#include "odsp/Spectrum.h"
#include "odsp/SpectrumConfig.h"

#include <cstddef>
#include <vector>

namespace analysistest {

// A block holding the samples.
inline ODSP::Audio Block(const std::vector<float>& v)
{
    ODSP::Audio a;
    a.SetSize(static_cast<ODSP::TSize>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        a.GetBuffer()[static_cast<ODSP::TSize>(i)] = v[i];
    return a;
}

// The block's samples.
inline std::vector<float> Samples(const ODSP::Audio& a)
{
    return std::vector<float>(a.GetBuffer().GetPtr(), a.GetBuffer().GetPtr() + a.GetSize());
}

// The spectrum kind that holds complex values only.
inline ODSP::SpecTypeFlags ComplexOnly()
{
    ODSP::SpecTypeFlags f;
    f.bComplex = true;
    f.bMagPhase = false;
    return f;
}

// A spectrum of `bins` bins held as complex values only, every value zero.
inline ODSP::Spectrum ComplexSpectrum(ODSP::TSize bins)
{
    ODSP::SpectrumConfig cfg;
    cfg.SetType(ComplexOnly());
    cfg.SetSize(bins);
    return ODSP::Spectrum(cfg);
}

} // namespace analysistest
