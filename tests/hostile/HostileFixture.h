// One plug-in instance opened in-process by our host in a data folder holding the data the build
// generated, with helpers to send raw host events and to measure what it renders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"

namespace hostile {
// The sample rate the tests play at where the rate is not what they vary.
constexpr double kRate = 44100.0;

inline double HzOfKey(int key)
{
    return 440.0 * std::exp2((key - 69) / 12.0);
}

// A VstEvents record the way hosts build it: numEvents pointers after the header, however many
// the declared array holds.
class RawEvents
{
public:
    void Add(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = deltaFrames;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        mEvents.push_back(e);
    }
    // Hands the events to the plug-in in one call.
    void Send(CVstHost& host)
    {
        const size_t n = mEvents.size();
        mBlock.assign(sizeof(VstEvents) + n * sizeof(VstEvent*), 0);
        auto* record = reinterpret_cast<VstEvents*>(mBlock.data());
        record->numEvents = static_cast<VstInt32>(n);
        auto* list = reinterpret_cast<VstEvent**>(mBlock.data() + offsetof(VstEvents, events));
        for (size_t i = 0; i < n; ++i)
            list[i] = reinterpret_cast<VstEvent*>(&mEvents[i]);
        host.Dispatch(effProcessEvents, 0, 0, record);
    }

private:
    std::vector<VstMidiEvent> mEvents;
    std::vector<char> mBlock;
};

// One instance with the built data: the factory bank is loaded at open.
class Instance
{
public:
    explicit Instance(double rate = 44100.0, VstInt32 blockSize = 512)
    {
        host.SetSampleRate(rate);
        host.SetBlockSize(blockSize);
    }
    ~Instance()
    {
        if (host.IsLoaded())
            host.Close();
    }
    // Loads and opens the plug-in and switches it on; false with a message on failure.
    bool Start(std::string& error) { return TestSynth::OpenIn(host, error); }
    CVSTSynth& Synth() { return TestSynth::SynthOf(host.Effect()); }
    // Renders seconds of audio at the host's rate in blocks of `block` frames.
    void Render(double seconds, double rate, std::vector<float>& left, std::vector<float>& right,
                VstInt32 block = 512)
    {
        left.clear();
        right.clear();
        host.Render(static_cast<int64_t>(seconds * rate), {block}, left, right);
    }

    CVstHost host;
};

} // namespace hostile

namespace hostile {
// Levels in dB of half-octave bands from 62.5 Hz up to 16 kHz (rate permitting) of a Hann-windowed
// power spectrum of the samples: a coarse picture of a spectrum that random phases leave alone.
std::vector<double> BandLevels(std::span<const float> samples, double rate);
} // namespace hostile
