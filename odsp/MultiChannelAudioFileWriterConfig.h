// Record class MultiChannelAudioFileWriterConfig and its attributes.
#pragma once

#include "odsp/AudioFile.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class MultiChannelAudioFileWriterConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(MultiChannelAudioFileWriterConfig, 1, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, AudioFile, TargetFile)
};

} // namespace ODSP
