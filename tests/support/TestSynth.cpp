// The tests' in-process plug-in rig.
#include "support/TestSynth.h"

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "host/VstHost.h"
#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

void FeedPartZero(CEngine& engine, void (*fill)(void* context, float* mix, int frames),
                  void* context)
{
    // A null fill removes the signal; the mix and equaliser settings below are still applied.
    engine.SetTestSource(fill, context);
    // The targets and the values in use are both written, so level 1 and pan 0.5 (centre) hold
    // from the first block.
    engine.Data.MixTargets[0][kMixLevel] = 1.0f;
    engine.Data.MixTargets[0][kMixPan] = 0.5f;
    engine.Data.MixValues[0][kMixLevel].f = 1.0f;
    engine.Data.MixValues[0][kMixPan].f = 0.5f;
    // Sections 0 and 1 become low shelves at 200 Hz and sections 2 and 3 high shelves at 4000 Hz,
    // each with 0 dB gain at 44.1 kHz.
    for (int i = 0; i < 4; ++i)
        engine.Equaliser[i].Design(i < 2 ? CBiQuad::kLowShelf : CBiQuad::kHighShelf, 0.0f,
                                   i < 2 ? 200.0f : 4000.0f, 44100.0f, 1.0f);
}

AEffect* TestSynth::Entry(audioMasterCallback callback)
{
    return VstPluginEntry(callback, createEffectInstance);
}

namespace {
// Opens before switching on, as the host order requires. When loading failed, nothing further is
// called on the host.
bool OpenLoaded(CVstHost& host, bool loaded, bool switchOn)
{
    if (!loaded)
        return false;
    host.Open();
    if (switchOn)
        host.Resume();
    return true;
}
} // namespace

bool TestSynth::OpenIn(CVstHost& host, std::string& error, bool switchOn)
{
    return OpenLoaded(host, host.LoadEntry(&TestSynth::Entry, error), switchOn);
}

bool TestSynth::OpenLibraryIn(CVstHost& host, std::string& error, bool switchOn)
{
    return OpenLoaded(host, host.Load(TESSARAN_PLUGIN_PATH, error), switchOn);
}

CVSTSynth& TestSynth::SynthOf(AEffect* effect)
{
    // The cast holds only for instances made by this product's entry, whose object is a CVSTSynth.
    return *static_cast<CVSTSynth*>(AudioEffect::FromAEffect(effect));
}

bool TestSynth::Build(audioMasterCallback callback)
{
    // Closing first sends effClose to any previous instance before its record is dropped.
    Close();
    // A callback of the test's own answers instead of `host`, which then stays out of the way
    // (making it current writes the one process-wide pointer, which instances built at once on
    // several threads must not race on).
    if (callback == nullptr)
        host.MakeCurrent();
    mEffect = Entry(callback != nullptr ? callback : &SpineTestHost::Callback);
    // On failure mSynth stays null, because Close already cleared it.
    if (mEffect == nullptr)
        return false;
    mSynth = &SynthOf(mEffect);
    return true;
}

void TestSynth::Start(float sampleRate, int blockSize) const
{
    Dispatch(effOpen);
    // The sample rate travels in opt and the block size in value. A block size of 0 or less sends
    // no block-size call at all.
    Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    if (blockSize > 0)
        Dispatch(effSetBlockSize, 0, blockSize);
}

bool TestSynth::Open(float sampleRate, int blockSize, audioMasterCallback callback)
{
    // When Build fails, nothing is left open.
    if (!Build(callback))
        return false;
    Start(sampleRate, blockSize);
    Resume();
    return true;
}

void TestSynth::Close()
{
    // Both pointers are cleared because the record is gone after effClose; a second call does
    // nothing.
    if (mEffect != nullptr)
        Dispatch(effClose);
    mEffect = nullptr;
    mSynth = nullptr;
}

CEngine& TestSynth::Engine() const
{
    // Requires an open instance, since mSynth is null otherwise.
    return mSynth->GetEngine();
}

void TestSynth::RenderBlock(int n)
{
    const size_t size = n > 0 ? static_cast<size_t>(n) : 0;
    // The buffers only grow and are not refilled. After a 128-frame block, a 64-frame block
    // overwrites only the first 64 samples and leaves the rest from before.
    if (mLeft.size() < size) {
        mLeft.resize(size);
        mRight.resize(size);
    }
    float* outputs[2] = {mLeft.data(), mRight.data()};
    mEffect->processReplacing(mEffect, nullptr, outputs, n);
}

void TestSynth::SendMidi(const std::vector<Midi>& events) const
{
    // The records and the list storage live until the dispatch returns, and neither vector is
    // resized after the pointers into them are taken.
    std::vector<VstMidiEvent> records(events.size());
    // A host's list holds as many pointers as it has events, more than the record declares.
    std::vector<unsigned char> storage(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    list->reserved = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        VstMidiEvent& r = records[i];
        r = VstMidiEvent{};
        r.type = kVstMidiType;
        r.byteSize = sizeof(VstMidiEvent);
        // delta is the event's frame within the next block; the MIDI bytes are narrowed to char as
        // they stand.
        r.deltaFrames = events[i].delta;
        r.midiData[0] = static_cast<char>(events[i].status);
        r.midiData[1] = static_cast<char>(events[i].data1);
        r.midiData[2] = static_cast<char>(events[i].data2);
        (&list->events[0])[i] = reinterpret_cast<VstEvent*>(&r);
    }
    Dispatch(effProcessEvents, 0, 0, list);
}

void TestSynth::SendNotes(int status, std::initializer_list<int> keys, int velocity) const
{
    // The records and a list shaped like VstEvents with room for 16 pointers live on the stack,
    // which is why nothing is allocated. Keys beyond the sixteenth are dropped.
    constexpr int kMaxEvents = 16;
    // Value-initialisation leaves deltaFrames at 0, placing every note at the start of the block.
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
