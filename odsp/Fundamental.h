// Record class Fundamental and its attributes.
#pragma once

#include "odsp/Array.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class Fundamental : public ProcessingData {
    ODSP_DYNAMIC_TYPE(Fundamental, 2, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, DataArray, CandidatesFreq)
    ODSP_DYN_ATTRIBUTE(1, DataArray, CandidatesErr)
};

} // namespace ODSP
