// Default attributes of Spectrum.
#include "odsp/Spectrum.h"

namespace ODSP {

void Spectrum::InitDefaults()
{
    AddScale();
    AddSpectralRange();
    AddprSize();
    AddMagBuffer();
    AddPhaseBuffer();
    UpdateLayout();
}

} // namespace ODSP
