// Record class AudioFileConfig and its attributes.
#pragma once

#include "odsp/AudioFileFormats.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// Processing configuration with seven dynamic attributes. An attribute exists only once added,
// which is why readers check Has before each Get.
class AudioFileConfig : public ProcessingConfig
{
    // The count 7 covers the attributes numbered 0 to 6 below.
    ODSP_DYNAMIC_TYPE(AudioFileConfig, 7, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, Filename, Filename)
    ODSP_DYN_ATTRIBUTE(1, EAudioFileType, Filetype)
    ODSP_DYN_ATTRIBUTE(2, TData, SampleRate)
    ODSP_DYN_ATTRIBUTE(3, short, Channels)
    ODSP_DYN_ATTRIBUTE(4, bool, KeepFrameSizes)
    ODSP_DYN_ATTRIBUTE(5, int, FrameSize)
    ODSP_DYN_ATTRIBUTE(6, int, StartFrame)
};

} // namespace ODSP
