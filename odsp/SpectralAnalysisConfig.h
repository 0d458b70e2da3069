// Record class SpectralAnalysisConfig and its attributes.
#pragma once

#include "odsp/CircularShiftConfig.h"
#include "odsp/FFTConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

class SpectralAnalysisConfig : public ProcessingConfig {
    ODSP_DYNAMIC_TYPE(SpectralAnalysisConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, WindowGeneratorConfig, WindowGenerator)
    ODSP_DYN_ATTRIBUTE(1, CircularShiftConfig, CircularShift)
    ODSP_DYN_ATTRIBUTE(2, FFTConfig, FFT)
    ODSP_DYN_ATTRIBUTE(3, int, prHopSize)
    ODSP_DYN_ATTRIBUTE(4, int, prZeroPadding)
    ODSP_DYN_ATTRIBUTE(5, int, prSamplingRate)
    ODSP_DYN_ATTRIBUTE(6, int, prFFTSize)
};

} // namespace ODSP
