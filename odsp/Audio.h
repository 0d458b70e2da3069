// Record class Audio and its attributes.
#pragma once

#include "odsp/Array.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class Audio : public ProcessingData {
    ODSP_DYNAMIC_TYPE(Audio, 3, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TData, SampleRate)
    ODSP_DYN_ATTRIBUTE(1, TTime, BeginTime)
    ODSP_DYN_ATTRIBUTE(2, DataArray, Buffer)
};

} // namespace ODSP
