// Record class SpectralSynthesisConfig and its attributes.
#pragma once

#include "odsp/CircularShiftConfig.h"
#include "odsp/IFFTConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

class SpectralSynthesisConfig : public ProcessingConfig {
    ODSP_DYNAMIC_TYPE(SpectralSynthesisConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, WindowGeneratorConfig, AnalWindowGenerator)
    ODSP_DYN_ATTRIBUTE(1, WindowGeneratorConfig, SynthWindowGenerator)
    ODSP_DYN_ATTRIBUTE(2, CircularShiftConfig, CircularShift)
    ODSP_DYN_ATTRIBUTE(3, IFFTConfig, IFFT)
    ODSP_DYN_ATTRIBUTE(4, int, prZeroPadding)
    ODSP_DYN_ATTRIBUTE(5, int, prSamplingRate)
    ODSP_DYN_ATTRIBUTE(6, bool, Residual)
};

} // namespace ODSP
