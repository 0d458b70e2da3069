// Record class AudioFileHeader and its attributes.
#pragma once

#include "odsp/AudioFileFormats.h"
#include "odsp/DynamicType.h"

namespace ODSP {

// Dynamic record of a file's sample rate, size, channel count, length, format, encoding and byte
// order. InitDefaults adds nothing, so a new header has no attributes until a codec fills them or
// a caller adds them.
class AudioFileHeader : public DynamicType
{
    // The seven attributes are numbered 0 to 6. Callers such as HeaderRate test Has before reading
    // any of them.
    ODSP_DYNAMIC_TYPE(AudioFileHeader, 7, DynamicType)
    ODSP_DYN_ATTRIBUTE(0, TData, SampleRate)
    ODSP_DYN_ATTRIBUTE(1, TSize, Samples)
    ODSP_DYN_ATTRIBUTE(2, TSize, Channels)
    ODSP_DYN_ATTRIBUTE(3, TTime, Length)
    ODSP_DYN_ATTRIBUTE(4, EAudioFileFormat, Format)
    ODSP_DYN_ATTRIBUTE(5, EAudioFileEncoding, Encoding)
    ODSP_DYN_ATTRIBUTE(6, EAudioFileEndianess, Endianess)
};

} // namespace ODSP
