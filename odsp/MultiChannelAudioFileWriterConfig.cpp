// Default attributes of MultiChannelAudioFileWriterConfig.
#include "odsp/MultiChannelAudioFileWriterConfig.h"

namespace ODSP {

void MultiChannelAudioFileWriterConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
