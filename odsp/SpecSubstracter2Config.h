// Record class SpecSubstracter2Config and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class SpecSubstracter2Config : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SpecSubstracter2Config, 0, ProcessingConfig)
};

} // namespace ODSP
