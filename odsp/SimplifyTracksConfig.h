// Record class SimplifyTracksConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

// Defaulted in SimplifyTracksConfig::InitDefaults to MaxDropOut 3, MinLength 3, FreqDev 20,
// SamplingRate 44100 and SpecSize 22050, half that rate.
class SimplifyTracksConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SimplifyTracksConfig, 5, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TSize, MaxDropOut)
    ODSP_DYN_ATTRIBUTE(1, TSize, MinLength)
    ODSP_DYN_ATTRIBUTE(2, TData, FreqDev)
    ODSP_DYN_ATTRIBUTE(3, TData, SamplingRate)
    ODSP_DYN_ATTRIBUTE(4, int, SpecSize)
};

} // namespace ODSP
