// Record class SpecAdder2Config and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class SpecAdder2Config : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SpecAdder2Config, 0, ProcessingConfig)
};

} // namespace ODSP
