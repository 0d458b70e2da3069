// Default attributes of IFFTConfig.
#include "odsp/IFFTConfig.h"

namespace ODSP {

// The transform length starts at 0, which a processing refuses until it is given a size.
void IFFTConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetAudioSize(0);
}

} // namespace ODSP
