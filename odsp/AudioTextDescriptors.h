// Record class AudioTextDescriptors and its attributes.
#pragma once

#include "odsp/DynamicType.h"

namespace ODSP {

class AudioTextDescriptors : public DynamicType
{
    // Declares six text attributes, numbered 0 to 5 in the order listed below; the count passed to
    // the macro equals the number of attribute lines.
    ODSP_DYNAMIC_TYPE(AudioTextDescriptors, 6, DynamicType)
    ODSP_DYN_ATTRIBUTE(0, Text, Artist)
    ODSP_DYN_ATTRIBUTE(1, Text, Title)
    ODSP_DYN_ATTRIBUTE(2, Text, Album)
    ODSP_DYN_ATTRIBUTE(3, Text, TrackNumber)
    ODSP_DYN_ATTRIBUTE(4, Text, Composer)
    ODSP_DYN_ATTRIBUTE(5, Text, Performer)
};

} // namespace ODSP
