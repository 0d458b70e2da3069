// Default attributes of FFTConfig: length 0, which a transform refuses until it is given one.
#include "odsp/FFTConfig.h"

namespace ODSP {

void FFTConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetAudioSize(0);
}

} // namespace ODSP
