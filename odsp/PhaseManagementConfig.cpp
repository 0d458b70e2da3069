// Default attributes of PhaseManagementConfig.
#include "odsp/PhaseManagementConfig.h"

namespace ODSP {

void PhaseManagementConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetMaxSines(100);
    SetSamplingRate(44100);
    GetType().SetValue(EPhaseGeneration::eContinuation);
}

} // namespace ODSP
