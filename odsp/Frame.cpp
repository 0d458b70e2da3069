// Default attributes of an analysis frame: centre time and duration, both -1.
#include "odsp/Frame.h"

namespace ODSP {

void Frame::InitDefaults()
{
    AddCenterTime();
    AddDuration();
    UpdateLayout();
    SetCenterTime(-1);
    SetDuration(-1);
}

} // namespace ODSP
