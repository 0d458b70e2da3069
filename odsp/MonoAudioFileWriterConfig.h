// Record class MonoAudioFileWriterConfig and its attributes.
#pragma once

#include "odsp/AudioFile.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class MonoAudioFileWriterConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(MonoAudioFileWriterConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, AudioFile, TargetFile)
};

} // namespace ODSP
