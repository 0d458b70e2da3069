// Default spectrum settings: linear MagPhase spectrum of size 0 over 22050 Hz.
#include "odsp/SpectrumConfig.h"

namespace ODSP {

void SpectrumConfig::InitDefaults()
{
    AddScale();
    AddSpectralRange();
    AddType();
    AddSize();
    UpdateLayout();
    SetType(SpecTypeFlags());
    SetScale(EScale(EScale::eLinear));
    SetSize(0);
    SetSpectralRange(22050);
}

} // namespace ODSP
