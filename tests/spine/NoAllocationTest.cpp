// The audio path allocates nothing: many rendered host blocks of every size, with events and time
// information, under a counting operator new. Stages that land later add their set-up here (voices
// sounding, effects on) so that the whole path stays covered.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc/AllocationCounter.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
struct NoiseSource
{
    unsigned state = 1;
    static void Fill(void* context, float* mix, int frames)
    {
        auto* self = static_cast<NoiseSource*>(context);
        for (int i = 0; i < 2 * frames; ++i) {
            self->state = self->state * 1664525u + 1013904223u;
            mix[i] += static_cast<float>(self->state >> 8) / 16777216.0f - 0.5f;
        }
    }
};
} // namespace

TEST(NoAllocation, RenderingManyHostBlocksAllocatesNothing)
{
    TestSynth synth;
    SpineTestHost& host = synth.host;
    host.vendor = "Steinberg"; // measured: the CPU meter runs too
    host.giveTime = true;
    host.time.tempo = 128.0;
    host.time.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid;
    ASSERT_TRUE(synth.Open());
    AEffect* effect = synth.Effect();

    CEngine& engine = synth.Engine();
    NoiseSource source;
    FeedPartZero(engine, &NoiseSource::Fill, &source);
    // Every voice slot in use and sounding.
    engine.Data.VoiceCount = kEngineVoices;
    for (int v = 0; v < kEngineVoices; ++v) {
        engine.Data.VoicePart[v] = 0;
        engine.Data.VoiceState[v] = 0;
        engine.Data.Voices[v].KeyHeld = 1;
    }

    VstMidiEvent notes[4]{};
    VstEvents* events =
        reinterpret_cast<VstEvents*>(new char[sizeof(VstEvents) + 4 * sizeof(VstEvent*)]);
    events->numEvents = 4;
    for (int i = 0; i < 4; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i * 50;
        notes[i].midiData[0] = static_cast<char>(i % 2 == 0 ? 0x90 : 0x80);
        notes[i].midiData[1] = static_cast<char>(60 + i);
        notes[i].midiData[2] = 100;
        (&events->events[0])[i] =
            reinterpret_cast<VstEvent*>(&notes[i]); // allocated longer than declared
    }

    const int sizes[] = {1, 7, 64, 100, 128, 300, 512, 1000, 4096, 16384, 20000};
    std::vector<float> left(20000), right(20000);
    float* outputs[2] = {left.data(), right.data()};

    ScopedAllocationCount count;
    for (int round = 0; round < 8; ++round) {
        for (int n : sizes) {
            host.time.ppqPos += 0.25;
            host.time.flags ^= (round % 3 == 0) ? kVstTransportChanged : 0;
            synth.Dispatch(effProcessEvents, 0, 0, events);
            effect->processReplacing(effect, nullptr, outputs, n);
        }
    }
    EXPECT_EQ(count.Stop(), 0u);

    EXPECT_TRUE(std::isfinite(left[0]));
    delete[] reinterpret_cast<char*>(events);
}

TEST(NoAllocation, TheCounterSeesAllocations)
{
    // Guards the guard: a counter that missed allocations would let the test above pass silently.
    ScopedAllocationCount count;
    auto* p = new int(3);
    std::vector<float> v(100);
    delete p;
    EXPECT_EQ(count.Stop(), 2u);
}
