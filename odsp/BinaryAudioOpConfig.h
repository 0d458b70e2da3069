// Record class BinaryAudioOpConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

class BinaryAudioOpConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(BinaryAudioOpConfig, 0, ProcessingConfig)
};

} // namespace ODSP
