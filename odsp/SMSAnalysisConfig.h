// Record class SMSAnalysisConfig and its attributes.
#pragma once

#include "odsp/FundFreqDetectConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/SinTrackingConfig.h"
#include "odsp/SpectralAnalysisConfig.h"
#include "odsp/SpectralPeakDetectConfig.h"
#include "odsp/SynthSineSpectrumConfig.h"

namespace ODSP {

class SMSAnalysisConfig : public ProcessingConfig
{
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

public:
    // The hop of the sinusoidal analysis, which both analyses share.
    int GetHopSize() const { return GetSinSpectralAnalysis().GetprHopSize(); }
    int GetSinWindowSize() const { return GetSinSpectralAnalysis().GetWindowSize(); }
    int GetResWindowSize() const { return GetResSpectralAnalysis().GetWindowSize(); }
    float GetSamplingRate() const { return static_cast<float>(GetprSamplingRate()); }

    // Sets the hop of both analyses.
    void SetHopSize(int h);
    void SetSinWindowSize(int n);
    // Also sizes the synthesised sine spectrum to the residual transform's bins.
    void SetResWindowSize(int n);
    void SetSinWindowType(const EWindowType& type);
    void SetResWindowType(const EWindowType& type);
    void SetSinZeroPadding(int z);
    // Kept truncated to whole hertz here; handed on unchanged to both analyses and the sine
    // spectrum synthesis.
    void SetSamplingRate(float rate);
};

} // namespace ODSP
