// Default attributes of PhaseManagementConfig.
#include "odsp/PhaseManagementConfig.h"

namespace ODSP {

void PhaseManagementConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
