// Record class Segment and its attributes.
#pragma once

#include "odsp/Audio.h"
#include "odsp/Frame.h"
#include "odsp/List.h"
#include "odsp/ProcessingData.h"
#include <string>

namespace ODSP {

class Segment : public ProcessingData {
    ODSP_DYNAMIC_TYPE(Segment, 8, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TTime, BeginTime)
    ODSP_DYN_ATTRIBUTE(1, TTime, EndTime)
    ODSP_DYN_ATTRIBUTE(2, bool, prHoldsData)
    ODSP_DYN_ATTRIBUTE(3, List<Frame>, prFramesArray)
    ODSP_DYN_ATTRIBUTE(4, Audio, Audio)
    ODSP_DYN_ATTRIBUTE(5, List<Segment>, Children)
    ODSP_DYN_ATTRIBUTE(6, TData, SamplingRate)
    ODSP_DYN_ATTRIBUTE(7, std::string, Id)
};

} // namespace ODSP
