// Default attributes of AudioFileConfig.
#include "odsp/AudioFileConfig.h"

namespace ODSP {

void AudioFileConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
