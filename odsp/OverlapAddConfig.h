// Record class OverlapAddConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class OverlapAddConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(OverlapAddConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TSize, FrameSize)
};

} // namespace ODSP
