// Record class SMSSynthesisConfig and its attributes.
#pragma once

#include "odsp/OverlapAddConfig.h"
#include "odsp/PhaseManagementConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/SpectralSynthesisConfig.h"
#include "odsp/SynthSineSpectrumConfig.h"

namespace ODSP {

class SMSSynthesisConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SMSSynthesisConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, SynthSineSpectrumConfig, SynthSineSpectrum)
    ODSP_DYN_ATTRIBUTE(1, PhaseManagementConfig, PhaseMan)
    ODSP_DYN_ATTRIBUTE(2, SpectralSynthesisConfig, SpectralSynth)
    ODSP_DYN_ATTRIBUTE(3, OverlapAddConfig, OverlapAddSin)
    ODSP_DYN_ATTRIBUTE(4, OverlapAddConfig, OverlapAddRes)
    ODSP_DYN_ATTRIBUTE(5, OverlapAddConfig, OverlapAddGlobal)
    ODSP_DYN_ATTRIBUTE(6, int, prSamplingRate)

public:
    // The hop of the spectral synthesis: the samples each frame adds to the signals.
    TSize GetHopSize() const { return GetSpectralSynth().GetHopSize(); }
};

} // namespace ODSP
