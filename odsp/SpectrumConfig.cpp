// Default attributes of SpectrumConfig.
#include "odsp/SpectrumConfig.h"

namespace ODSP {

void SpectrumConfig::InitDefaults()
{
    AddScale();
    AddSpectralRange();
    AddSize();
    AddType();
    UpdateLayout();
}

} // namespace ODSP
