// Default attributes of MonoAudioFileReaderConfig.
#include "odsp/MonoAudioFileReaderConfig.h"

namespace ODSP {

void MonoAudioFileReaderConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
