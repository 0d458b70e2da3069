// Block of mono float samples with its sample rate and the time of its first sample.
#pragma once

#include "odsp/Array.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// BeginTime is in milliseconds. The record's size is the size of its Buffer.
class Audio : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(Audio, 3, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, TData, SampleRate)
    ODSP_DYN_ATTRIBUTE(1, TTime, BeginTime)
    ODSP_DYN_ATTRIBUTE(2, DataArray, Buffer)

public:
    TSize GetSize() const { return GetBuffer().Size(); }
    // Resizes the buffer to exactly n samples; new samples are 0.
    void SetSize(TSize n);
    // The sample count of t milliseconds, rounded in the current rounding mode.
    void SetSizeFromTime(TTime t);
    TTime GetTimeFromIndex(TIndex i) const;

    // Copies samples [begin, end) into chunk; indices outside this buffer give zeros. With
    // configure the chunk takes the size and sample rate; without it the chunk must already
    // hold end - begin samples.
    void GetAudioChunk(TIndex begin, TIndex end, Audio& chunk, bool configure = true) const;
    // The same with times in milliseconds, converted in the current rounding mode.
    void GetAudioChunkByTime(TTime beginTime, TTime endTime, Audio& chunk,
                             bool configure = true) const;
};

} // namespace ODSP
