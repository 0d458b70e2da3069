// Default attributes of SynthSineSpectrumConfig.
#include "odsp/SynthSineSpectrumConfig.h"

namespace ODSP {

void SynthSineSpectrumConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
