// Record class WindowGeneratorConfig and its attributes.
#pragma once

#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// Settings of a window generator held as indexed attributes, set through accessors such as SetType
// and SetSize.
class WindowGeneratorConfig : public ProcessingConfig
{
    // The count 6 matches the attribute indices 0 to 5 declared below.
    ODSP_DYNAMIC_TYPE(WindowGeneratorConfig, 6, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, EWindowType, Type)
    ODSP_DYN_ATTRIBUTE(1, TSize, Size)
    ODSP_DYN_ATTRIBUTE(2, TSize, MaxSize)
    ODSP_DYN_ATTRIBUTE(3, bool, UseTable)
    ODSP_DYN_ATTRIBUTE(4, EWindowNormalize, Normalize)
    ODSP_DYN_ATTRIBUTE(5, bool, Invert)
};

} // namespace ODSP
