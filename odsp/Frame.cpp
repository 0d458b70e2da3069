// Default attributes of Frame.
#include "odsp/Frame.h"

namespace ODSP {

void Frame::InitDefaults()
{
    AddCenterTime();
    AddDuration();
    UpdateLayout();
}

} // namespace ODSP
