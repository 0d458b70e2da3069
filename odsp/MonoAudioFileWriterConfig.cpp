// Default attributes of MonoAudioFileWriterConfig.
#include "odsp/MonoAudioFileWriterConfig.h"

namespace ODSP {

void MonoAudioFileWriterConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
