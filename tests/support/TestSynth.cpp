// The tests' in-process plug-in rig.
#include "support/TestSynth.h"

#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

bool TestSynth::Open(float sampleRate, int blockSize)
{
    Close();
    host.MakeCurrent();
    m_effect = VstPluginEntry(&SpineTestHost::Callback, createEffectInstance);
    if (m_effect == nullptr)
        return false;
    m_synth = static_cast<CVSTSynth*>(AudioEffect::FromAEffect(m_effect));
    Dispatch(effOpen);
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0)
        Dispatch(effSetBlockSize, 0, blockSize);
    Resume();
    return m_synth != nullptr;
}

void TestSynth::Close()
{
    if (m_effect != nullptr)
        Dispatch(effClose);
    m_effect = nullptr;
    m_synth = nullptr;
}

CEngine& TestSynth::Engine() const
{
    return m_synth->GetEngine();
}

void TestSynth::RenderBlock(int n)
{
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    if (m_left.size() < size) {
        m_left.resize(size);
        m_right.resize(size);
    }
    float* outputs[2] = {m_left.data(), m_right.data()};
    m_effect->processReplacing(m_effect, nullptr, outputs, n);
}
