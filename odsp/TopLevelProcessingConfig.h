// Record class TopLevelProcessingConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class TopLevelProcessingConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(TopLevelProcessingConfig, 0, ProcessingConfig)
};

} // namespace ODSP
