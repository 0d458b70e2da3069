// Default attributes of SpectralPeak.
#include "odsp/SpectralPeak.h"

namespace ODSP {

void SpectralPeak::InitDefaults()
{
    AddScale();
    AddFreq();
    AddMag();
    UpdateLayout();
}

} // namespace ODSP
