// Overlap-add of half-overlapping frames.
#include "analysis/OverlapAdd.h"

#include <algorithm>

namespace ODSP {

OverlapAdd::OverlapAdd()
{
    Configure(OverlapAddConfig());
}

bool OverlapAdd::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    const TSize f = mConfig.GetFrameSize();
    // A negative frame size would size the ports and the store negatively.
    if (f < 0)
        return false;
    mInput.SetSize(2 * f);
    mInput.SetHop(2 * f);
    mOutput.SetSize(f);
    mOutput.SetHop(f);
    // Resizing keeps old samples; the carried half must not survive a configuration.
    mStore.SetSize(0);
    mStore.SetSize(2 * f + 1);
    return true;
}

bool OverlapAdd::Do(const Audio& input, Audio& output)
{
    DataArray& s = mStore.GetBuffer();
    const DataArray& in = input.GetBuffer();
    const TSize capacity = s.Size();
    const TSize d = std::min(in.Size(), capacity);
    const TSize e = d / 2;
    // The first half of the new frame meets the second half of the previous one; s[e + i]
    // lies beyond every index written so far in this step.
    for (TSize i = 0; i < e; ++i)
        s[i] = in[i] + s[e + i];
    for (TSize i = e; i < d; ++i)
        s[i] = in[i];
    DataArray& out = output.GetBuffer();
    const TSize b = std::min(out.Size(), capacity);
    for (TSize i = 0; i < b; ++i)
        out[i] = s[i];
    return true;
}

bool OverlapAdd::Do()
{
    return ConsumeAndProduce(Do(mInput.GetAudio(), mOutput.GetAudio()), mInput, mOutput);
}

} // namespace ODSP
