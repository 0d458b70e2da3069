// Record class SpectralSynthesisConfig and its attributes.
#pragma once

#include "odsp/CircularShiftConfig.h"
#include "odsp/IFFTConfig.h"
#include "odsp/ProcessingData.h"
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

class SpectralSynthesisConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SpectralSynthesisConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, WindowGeneratorConfig, AnalWindowGenerator)
    ODSP_DYN_ATTRIBUTE(1, WindowGeneratorConfig, SynthWindowGenerator)
    ODSP_DYN_ATTRIBUTE(2, CircularShiftConfig, CircularShift)
    ODSP_DYN_ATTRIBUTE(3, IFFTConfig, IFFT)
    ODSP_DYN_ATTRIBUTE(4, int, prZeroPadding)
    ODSP_DYN_ATTRIBUTE(5, int, prSamplingRate)
    ODSP_DYN_ATTRIBUTE(6, bool, Residual)

public:
    TSize GetAnalWindowSize() const { return GetAnalWindowGenerator().GetSize(); }
    // Sets the analysis window's length n, the inverse transform's size (the smallest power of
    // two not below (n - 1) * 2^prZeroPadding) and the rotation n / 2.
    void SetAnalWindowSize(TSize n);
    void SetAnalWindowType(const EWindowType& type) { GetAnalWindowGenerator().SetType(type); }
    // Half the synthesis window, which has 2 * hop + 1 samples.
    TSize GetHopSize() const { return (GetSynthWindowGenerator().GetSize() - 1) >> 1; }
    void SetHopSize(TSize hop) { GetSynthWindowGenerator().SetSize(2 * hop + 1); }
    // Keeps the whole hertz and recomputes the sizes that follow the analysis window.
    void SetSamplingRate(TData rate);
};

} // namespace ODSP
