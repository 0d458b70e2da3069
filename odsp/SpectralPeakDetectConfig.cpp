// Default attributes of SpectralPeakDetectConfig.
#include "odsp/SpectralPeakDetectConfig.h"

namespace ODSP {

void SpectralPeakDetectConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
