// Block of samples: size changes and zero-padded chunks.
#include "odsp/Audio.h"

#include "platform/Assert.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace ODSP {

void Audio::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetSampleRate(44100);
    SetBeginTime(0);
}

// A request for the size the buffer already has changes nothing, so its samples are kept as they
// are.
void Audio::SetSize(TSize n)
{
    DataArray& buffer = GetBuffer();
    if (n == buffer.Size())
        return;
    // Resize sets the capacity to exactly n and keeps at most n old samples, and SetSize then
    // brings the rest into use as zeros; for n of 0 or below Resize empties the buffer and SetSize
    // gets 0.
    buffer.Resize(n);
    buffer.SetSize(std::max<TSize>(n, 0));
}

void Audio::SetSizeFromTime(TTime t)
{
    // Milliseconds times samples per millisecond: 10 ms at 44100 Hz gives 441 samples.
    SetSize(
        static_cast<TSize>(RoundCurrentMode(static_cast<double>(GetSampleRate()) / 1000.0 * t)));
}

TTime Audio::GetTimeFromIndex(TIndex i) const
{
    return static_cast<double>(i) / static_cast<double>(GetSampleRate()) * 1000.0;
}

void Audio::GetAudioChunk(TIndex begin, TIndex end, Audio& chunk, bool configure) const
{
    const DataArray& source = GetBuffer();
    const TSize n = source.Size();
    const TData sr = GetSampleRate();
    const TSize length = std::max<TSize>(end - begin, 0);
    // A chunk starting at or past the end is all zeros, and its begin time and sample rate are
    // left as they were.
    if (begin >= n) {
        if (configure)
            chunk.SetSize(length);
        TS_ASSERT(chunk.GetSize() >= length);
        DataArray& out = chunk.GetBuffer();
        for (TSize k = 0; k < length; ++k)
            out[k] = 0;
        return;
    }
    chunk.SetBeginTime(static_cast<double>(begin) / static_cast<double>(sr) * 1000.0);
    if (configure) {
        chunk.SetSampleRate(sr);
        chunk.SetSize(length);
    }
    TS_ASSERT(chunk.GetSize() >= length);
    DataArray& out = chunk.GetBuffer();
    TSize lead = 0;
    // Example: 100 samples, begin -10, end 110 gives length 120: zeros at 0..9, source 0..99 at
    // 10..109, and zeros from 10 + 100 - 0 = 110 up to 120.
    if (begin < 0) {
        lead = std::min(-begin, length);
        for (TSize k = 0; k < lead; ++k)
            out[k] = 0;
        begin = 0;
    }
    if (end >= n) {
        for (TSize k = lead + n - begin; k < length; ++k)
            out[k] = 0;
        end = n;
    }
    for (TIndex i = begin; i < end; ++i)
        out[lead + i - begin] = source[i];
}

void Audio::GetAudioChunkByTime(TTime beginTime, TTime endTime, Audio& chunk, bool configure) const
{
    const double perMs = static_cast<double>(GetSampleRate()) / 1000.0;
    // The product is made a float before rounding, so very large times lose precision.
    const TIndex begin =
        static_cast<TIndex>(RoundCurrentMode(static_cast<float>(perMs * beginTime)));
    const TIndex end = static_cast<TIndex>(RoundCurrentMode(static_cast<float>(perMs * endTime)));
    GetAudioChunk(begin, end, chunk, configure);
}

} // namespace ODSP
