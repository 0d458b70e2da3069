// One analysis frame: its time, spectra, peaks, fundamental and audio.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Fundamental.h"
#include "odsp/ProcessingData.h"
#include "odsp/SpectralPeakArray.h"
#include "odsp/Spectrum.h"

namespace ODSP {

// Holds one analysis frame as numbered attributes: centre time and duration, five spectra, the
// peak array, the fundamental, four audio buffers and a harmonic flag.
class Frame : public ProcessingData
{
    // The 14 equals the number of attribute lines below, indexed 0 to 13.
    ODSP_DYNAMIC_TYPE(Frame, 14, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TData, CenterTime)
    ODSP_DYN_ATTRIBUTE(1, TData, Duration)
    ODSP_DYN_ATTRIBUTE(2, Spectrum, Spectrum)
    ODSP_DYN_ATTRIBUTE(3, Spectrum, SinusoidalAnalSpectrum)
    ODSP_DYN_ATTRIBUTE(4, SpectralPeakArray, SpectralPeakArray)
    ODSP_DYN_ATTRIBUTE(5, Fundamental, Fundamental)
    ODSP_DYN_ATTRIBUTE(6, Spectrum, OutSpec)
    ODSP_DYN_ATTRIBUTE(7, Spectrum, ResidualSpec)
    ODSP_DYN_ATTRIBUTE(8, Spectrum, SinusoidalSpec)
    ODSP_DYN_ATTRIBUTE(9, Audio, AudioFrame)
    ODSP_DYN_ATTRIBUTE(10, Audio, SinusoidalAudioFrame)
    ODSP_DYN_ATTRIBUTE(11, Audio, ResidualAudioFrame)
    ODSP_DYN_ATTRIBUTE(12, Audio, SynthAudioFrame)
    ODSP_DYN_ATTRIBUTE(13, bool, IsHarmonic)

public:
    // Frames are ordered by centre time (single-precision comparisons).
    bool operator<=(const Frame& other) const { return GetCenterTime() <= other.GetCenterTime(); }
    // Frames with equal centre times give true for <= and false for > in both directions.
    bool operator>(const Frame& other) const { return GetCenterTime() > other.GetCenterTime(); }
};

} // namespace ODSP
