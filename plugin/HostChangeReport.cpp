// Changes the host did not make, told to it as gestures.
#include "plugin/HostChangeReport.h"

#include "plugin/VSTSynth.h"

void CHostChangeReport::Enter()
{
    // Only the outermost Enter notes the values. Nested actions only raise the depth, so their
    // changes are reported together by the outermost Leave.
    if (mDepth++ > 0)
        return;
    mProgramLoaded = 0;
    for (int i = 0; i < kHostParams; ++i)
        mKnown[i].store(mSynth.getParameter(i), std::memory_order_relaxed);
}

void CHostChangeReport::Leave()
{
    // A Leave without a matching Enter does nothing. Inner Leaves only lower the depth, so the
    // comparison runs once, when the depth returns to zero.
    if (mDepth <= 0 || --mDepth > 0)
        return;
    // The flag is cleared so the next action reports again.
    if (mProgramLoaded != 0) {
        mProgramLoaded = 0;
        return;
    }
    for (int i = 0; i < kHostParams; ++i) {
        const float value = mSynth.getParameter(i);
        if (value != mKnown[i].load(std::memory_order_relaxed))
            mSynth.TellHost(i, value);
    }
}

void CHostChangeReport::Known(int index, float value)
{
    if (index >= 0 && index < kHostParams)
        mKnown[index].store(value, std::memory_order_relaxed);
}

void CHostChangeReport::Told(int index)
{
    // Stores the synth's current value, so the coming Leave does not send this change a second
    // time.
    if (index >= 0 && index < kHostParams)
        Known(index, mSynth.getParameter(index));
}
