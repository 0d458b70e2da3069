// Default attributes of OverlapAddConfig.
#include "odsp/OverlapAddConfig.h"

namespace ODSP {

void OverlapAddConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetFrameSize(512);
}

} // namespace ODSP
