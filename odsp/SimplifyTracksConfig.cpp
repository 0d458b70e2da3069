// Default attributes of SimplifyTracksConfig.
#include "odsp/SimplifyTracksConfig.h"

namespace ODSP {

void SimplifyTracksConfig::InitDefaults()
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
