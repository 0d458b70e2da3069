// Audio blocks and spectra made for the tests of processings on them, audio read back, and the
// ports that feed a processing and read what it gives.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Flags.h"
#include "odsp/InPort.h"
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

// Feeds the processing from `source` in steps of `sourceSize` and reads it into `sink` in steps of
// `sinkSize` (each port's hop its size), then starts it.
template <class Source, class Processing>
void ConnectAndStart(Source& source, ODSP::TSize sourceSize, Processing& processing,
                     ODSP::AudioInPort& sink, ODSP::TSize sinkSize)
{
    source.SetSize(sourceSize);
    source.SetHop(sourceSize);
    sink.SetSize(sinkSize);
    sink.SetHop(sinkSize);
    source.ConnectToIn(processing.GetInput());
    processing.GetOutput().ConnectToIn(sink);
    processing.Start();
}

} // namespace analysistest
