// Record class SpectralPeakDetectConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class SpectralPeakDetectConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SpectralPeakDetectConfig, 3, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TSize, MaxPeaks)
    ODSP_DYN_ATTRIBUTE(1, TData, MagThreshold)
    ODSP_DYN_ATTRIBUTE(2, TData, MaxFreq)
};

} // namespace ODSP
