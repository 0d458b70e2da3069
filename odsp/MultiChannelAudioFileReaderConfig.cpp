// Default attributes of MultiChannelAudioFileReaderConfig.
#include "odsp/MultiChannelAudioFileReaderConfig.h"

namespace ODSP {

void MultiChannelAudioFileReaderConfig::InitDefaults()
{
    AddSourceFile();
    UpdateLayout();
}

} // namespace ODSP
