// Record class SpectralAnalysisConfig and its attributes.
#pragma once

#include "odsp/CircularShiftConfig.h"
#include "odsp/FFTConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

class SpectralAnalysisConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SpectralAnalysisConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, WindowGeneratorConfig, WindowGenerator)
    ODSP_DYN_ATTRIBUTE(1, CircularShiftConfig, CircularShift)
    ODSP_DYN_ATTRIBUTE(2, FFTConfig, FFT)
    ODSP_DYN_ATTRIBUTE(3, int, prHopSize)
    ODSP_DYN_ATTRIBUTE(4, int, prZeroPadding)
    ODSP_DYN_ATTRIBUTE(5, int, prSamplingRate)
    ODSP_DYN_ATTRIBUTE(6, int, prFFTSize)

public:
    // Window length n: the FFT size becomes the smallest power of two not below
    // 2^zero padding × (n − 1), the shift brings the window's centre to sample 0, and a hop
    // longer than half the window is shortened to (n − 1) / 2.
    void SetWindowSize(int n);
    // Zero-padding exponent; the FFT size follows from the current window size.
    void SetZeroPadding(int z);
    // The rate is kept truncated to whole hertz; the window's derived sizes are recomputed.
    void SetSamplingRate(float rate);
    // Not checked against the window length.
    void SetHopSize(int h) { SetprHopSize(h); }
    void SetWindowType(const EWindowType& type) { GetWindowGenerator().SetType(type); }
    int GetWindowSize() const { return GetWindowGenerator().GetSize(); }
    float GetSamplingRate() const { return static_cast<float>(GetprSamplingRate()); }

private:
    void UpdateFFTSize(int n);
};

} // namespace ODSP
