// Default attributes of SpectralSynthesisConfig.
#include "odsp/SpectralSynthesisConfig.h"

namespace ODSP {

void SpectralSynthesisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
