// A single spectral peak: frequency, magnitude and scale by default.
#include "odsp/SpectralPeak.h"

namespace ODSP {

void SpectralPeak::InitDefaults()
{
    AddFreq();
    AddMag();
    AddScale();
    UpdateLayout();
    GetScale().SetValue(EScale::eLinear);
}

} // namespace ODSP
