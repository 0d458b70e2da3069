// Record class CircularShiftConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class CircularShiftConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(CircularShiftConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TData, Amount)
};

} // namespace ODSP
