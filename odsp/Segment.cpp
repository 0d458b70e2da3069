// Default attributes of Segment.
#include "odsp/Segment.h"

namespace ODSP {

void Segment::InitDefaults()
{
    AddBeginTime();
    AddEndTime();
    AddprHoldsData();
    AddprFramesArray();
    AddAudio();
    AddChildren();
    AddSamplingRate();
    UpdateLayout();
}

} // namespace ODSP
