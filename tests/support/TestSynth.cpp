// The tests' in-process plug-in rig.
#include "support/TestSynth.h"

#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

bool TestSynth::Open(float sampleRate, int blockSize, audioMasterCallback callback)
{
    Close();
    host.MakeCurrent();
    mEffect = VstPluginEntry(callback != nullptr ? callback : &SpineTestHost::Callback,
                             createEffectInstance);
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

void TestSynth::SendNotes(int status, std::initializer_list<int> keys, int velocity) const
{
    constexpr int kMaxEvents = 16;
    VstMidiEvent notes[kMaxEvents]{};
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    } list{0, 0, {}};
    for (int key : keys) {
        if (list.numEvents == kMaxEvents)
            break;
        VstMidiEvent& note = notes[list.numEvents];
        note.type = kVstMidiType;
        note.byteSize = sizeof(VstMidiEvent);
        note.midiData[0] = static_cast<char>(status);
        note.midiData[1] = static_cast<char>(key);
        note.midiData[2] = static_cast<char>(velocity);
        list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&note);
    }
    Dispatch(effProcessEvents, 0, 0, &list);
}
