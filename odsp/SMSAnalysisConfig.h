// Record class SMSAnalysisConfig and its attributes.
#pragma once

#include "odsp/FundFreqDetectConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/SinTrackingConfig.h"
#include "odsp/SpectralAnalysisConfig.h"
#include "odsp/SpectralPeakDetectConfig.h"
#include "odsp/SynthSineSpectrumConfig.h"

namespace ODSP {

class SMSAnalysisConfig : public ProcessingConfig {
    ODSP_DYNAMIC_TYPE(SMSAnalysisConfig, 9, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, SpectralAnalysisConfig, SinSpectralAnalysis)
    ODSP_DYN_ATTRIBUTE(1, SpectralAnalysisConfig, ResSpectralAnalysis)
    ODSP_DYN_ATTRIBUTE(2, SpectralPeakDetectConfig, PeakDetect)
    ODSP_DYN_ATTRIBUTE(3, FundFreqDetectConfig, FundFreqDetect)
    ODSP_DYN_ATTRIBUTE(4, SinTrackingConfig, SinTracking)
    ODSP_DYN_ATTRIBUTE(5, int, prSamplingRate)
    ODSP_DYN_ATTRIBUTE(6, int, prFFTSize)
    ODSP_DYN_ATTRIBUTE(7, SynthSineSpectrumConfig, SynthSineSpectrum)
    ODSP_DYN_ATTRIBUTE(8, int, NoiseAnalysis)
};

} // namespace ODSP
