// The tests' in-process plug-in rig.
#include "support/TestSynth.h"

#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

bool TestSynth::Open(float sampleRate, int blockSize)
{
    Close();
    host.MakeCurrent();
    mEffect = VstPluginEntry(&SpineTestHost::Callback, createEffectInstance);
    if (mEffect == nullptr)
        return false;
    mSynth = static_cast<CVSTSynth*>(AudioEffect::FromAEffect(mEffect));
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0)
        Dispatch(effSetBlockSize, 0, blockSize);
    Resume();
    return mSynth != nullptr;
}

void TestSynth::Close()
{
    if (mEffect != nullptr)
        Dispatch(effClose);
    mEffect = nullptr;
    mSynth = nullptr;
}

CEngine& TestSynth::Engine() const
{
    return mSynth->GetEngine();
}

void TestSynth::RenderBlock(int n)
{
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    if (mLeft.size() < size) {
        mLeft.resize(size);
        mRight.resize(size);
    }
    float* outputs[2] = {mLeft.data(), mRight.data()};
    mEffect->processReplacing(mEffect, nullptr, outputs, n);
}
