// Default attributes of SinTrackingConfig.
#include "odsp/SinTrackingConfig.h"

namespace ODSP {

void SinTrackingConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
