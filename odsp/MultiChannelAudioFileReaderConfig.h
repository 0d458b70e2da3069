// Record class MultiChannelAudioFileReaderConfig and its attributes.
#pragma once

#include "odsp/Array.h"
#include "odsp/AudioFile.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// InitDefaults adds only SourceFile, so SelectedChannels is absent until it is added.
class MultiChannelAudioFileReaderConfig : public ProcessingConfig
{
    // The 2 counts SourceFile and SelectedChannels, indexed 0 and 1.
    ODSP_DYNAMIC_TYPE(MultiChannelAudioFileReaderConfig, 2, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, AudioFile, SourceFile)
    ODSP_DYN_ATTRIBUTE(1, Array<TIndex>, SelectedChannels)
};

} // namespace ODSP
