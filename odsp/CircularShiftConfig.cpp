// Default attributes of CircularShiftConfig: no shift.
#include "odsp/CircularShiftConfig.h"

namespace ODSP {

void CircularShiftConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetAmount(0);
}

} // namespace ODSP
