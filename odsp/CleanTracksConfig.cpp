// Default attributes of CleanTracksConfig.
#include "odsp/CleanTracksConfig.h"

namespace ODSP {

void CleanTracksConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetMaxDropOut(3);
    SetMinLength(3);
    SetFreqDev(20);
    SetSamplingRate(44100);
    SetSpecSize(22050);
}

} // namespace ODSP
