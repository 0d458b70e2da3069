// Record class MonoAudioFileReaderConfig and its attributes.
#pragma once

#include "odsp/AudioFile.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class MonoAudioFileReaderConfig : public ProcessingConfig
{
    ODSP_DYNAMIC_TYPE(MonoAudioFileReaderConfig, 3, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, AudioFile, SourceFile)
    ODSP_DYN_ATTRIBUTE(1, TIndex, SelectedChannel)
    ODSP_DYN_ATTRIBUTE(2, bool, Loop)
};

} // namespace ODSP
