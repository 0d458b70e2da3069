// Default attributes of SpectralPeakDetectConfig.
#include "odsp/SpectralPeakDetectConfig.h"

namespace ODSP {

void SpectralPeakDetectConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetMaxPeaks(500);
    SetMagThreshold(-80);
    SetMaxFreq(8000);
}

} // namespace ODSP
