// Default attributes of SpectralPeakArray.
#include "odsp/SpectralPeakArray.h"

namespace ODSP {

void SpectralPeakArray::InitDefaults()
{
    AddScale();
    AddMagBuffer();
    AddFreqBuffer();
    AddPhaseBuffer();
    AddBinPosBuffer();
    AddBinWidthBuffer();
    AddMinimizeResizes();
    UpdateLayout();
}

} // namespace ODSP
