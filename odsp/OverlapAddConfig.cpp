// Default attributes of OverlapAddConfig.
#include "odsp/OverlapAddConfig.h"

namespace ODSP {

void OverlapAddConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
