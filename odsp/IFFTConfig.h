// Record class IFFTConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class IFFTConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(IFFTConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, int, AudioSize)
};

} // namespace ODSP
