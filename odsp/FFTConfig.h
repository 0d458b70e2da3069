// Record class FFTConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class FFTConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(FFTConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, int, AudioSize)
};

} // namespace ODSP
