// Record class SynthSineSpectrumConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class SynthSineSpectrumConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SynthSineSpectrumConfig, 3, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TSize, SpectrumSize)
    ODSP_DYN_ATTRIBUTE(1, TData, SamplingRate)
    ODSP_DYN_ATTRIBUTE(2, TData, ZeroPadding)
};

} // namespace ODSP
