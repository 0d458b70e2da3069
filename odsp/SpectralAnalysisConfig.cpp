// Default attributes of SpectralAnalysisConfig.
#include "odsp/SpectralAnalysisConfig.h"

namespace ODSP {

void SpectralAnalysisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
