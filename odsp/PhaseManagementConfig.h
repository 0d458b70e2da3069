// Record class PhaseManagementConfig and its attributes.
#pragma once

#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class PhaseManagementConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(PhaseManagementConfig, 3, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TSize, MaxSines)
    ODSP_DYN_ATTRIBUTE(1, TData, SamplingRate)
    ODSP_DYN_ATTRIBUTE(2, EPhaseGeneration, Type)
};

} // namespace ODSP
