// Default attributes of SinTrackingConfig: a 20 % match distance, 200 guides, free tracking.
#include "odsp/SinTrackingConfig.h"

namespace ODSP {

void SinTrackingConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetThreshold(20);
    SetnMaxSines(200);
    SetIsHarmonic(false);
}

} // namespace ODSP
