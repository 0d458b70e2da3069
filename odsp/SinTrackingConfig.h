// Record class SinTrackingConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class SinTrackingConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(SinTrackingConfig, 3, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TData, Threshold)
    ODSP_DYN_ATTRIBUTE(1, TSize, nMaxSines)
    ODSP_DYN_ATTRIBUTE(2, bool, IsHarmonic)
};

} // namespace ODSP
