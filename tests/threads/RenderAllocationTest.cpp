// The render allocates nothing while a second thread writes parameters and changes programs: many
// blocks with voices sounding, counted on the render thread only (the writer may allocate, the audio
// path may not); this program also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/ParamNames.h"
#include "support/TestSynth.h"
#include "support/alloc/AllocationCounter.h"

namespace {
// Writes that rebuild effect state, reallocate voices, read neighbours, or are plain.
const int kWritten[] = {kParamReverbSize, kParamVoices,   kParamUnisono,   kParamDelayMIDI,
                        kParamDelay1,     kParamLFO1Sync, kParamLFO1Rate,  kParamCutoff,
                        kParamMFxType,    kParamMFxRate,  kParamDelayType, kParamDelayFeedback,
                        kParamEG1Sustain, kParamVolume};

void SendNotes(TestSynth& synth, int status)
{
    VstMidiEvent notes[4]{};
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[4];
    } list{4, 0, {}};
    for (int i = 0; i < 4; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].midiData[0] = static_cast<char>(status);
        notes[i].midiData[1] = static_cast<char>(48 + 7 * i);
        notes[i].midiData[2] = 100;
        list.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    synth.Dispatch(effProcessEvents, 0, 0, &list);
}
} // namespace

TEST(RenderAllocation, BlocksAllocateNothingWhileAnotherThreadWrites)
{
    TestSynth synth;
    ASSERT_TRUE(synth.Open());
    SendNotes(synth, 0x90);
    for (int b = 0; b < 8; ++b)
        synth.RenderBlock(512); // voices started, buffers sized

    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::thread writer([&] {
        unsigned state = 11;
        while (!stop.load()) {
            state = state * 1664525u + 1013904223u;
            const int k = kWritten[state % std::size(kWritten)];
            synth.SetParameter(k, static_cast<float>(state >> 8) / 16777216.0f);
            if (writes.fetch_add(1) % 400 == 399)
                synth.SetProgram(static_cast<int>(state % 4));
        }
    });
    while (writes.load() < 10)
        std::this_thread::yield();

    bool finite = true;
    long before = 0;
    std::size_t allocations = 0;
    {
        ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
        before = writes.load();
        for (int b = 0; b < 300; ++b) {
            if (b % 50 == 0)
                SendNotes(synth, 0x90);
            synth.RenderBlock(64 + 37 * (b % 9));
            finite = finite && std::isfinite(synth.Left()[0]);
        }
        // Blocks went on until the writer was seen writing among them.
        while (writes.load() < before + 1000)
            synth.RenderBlock(128);
        allocations = count.Stop();
    }
    stop.store(true);
    writer.join();

    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(finite);
    EXPECT_GT(writes.load(), before);
}

TEST(RenderAllocation, TheThreadCounterSeesItsOwnThreadOnly)
{
    // Guards the guard: the count above must see the render thread's allocations and only those.
    std::atomic<int> step{0};
    std::thread other([&] {
        while (step.load() == 0)
            std::this_thread::yield();
        int* volatile q = new int(1); // volatile: the allocation cannot be left out
        delete q;
        step.store(2);
    });
    ScopedAllocationCount count(ScopedAllocationCount::kThisThread);
    step.store(1);
    while (step.load() != 2)
        std::this_thread::yield();
    int* volatile p = new int(3);
    delete p;
    const std::size_t seen = count.Stop();
    other.join();
    EXPECT_EQ(seen, 1u);
}
