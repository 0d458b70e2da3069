// Default attributes of CircularShiftConfig.
#include "odsp/CircularShiftConfig.h"

namespace ODSP {

void CircularShiftConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
