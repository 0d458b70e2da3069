// Default attributes of SynthSineSpectrumConfig: 1024 bins at 44100 Hz, no zero padding.
#include "odsp/SynthSineSpectrumConfig.h"

namespace ODSP {

void SynthSineSpectrumConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetSpectrumSize(1024);
    SetSamplingRate(44100);
    SetZeroPadding(0);
}

} // namespace ODSP
