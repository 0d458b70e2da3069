// MIDI messages placed at frames of a stream, as the tests that play a stream through changes write
// them, and the host's hand-over of those that fall in one render call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "support/TestSynth.h"

struct TimedMidi
{
    long frame;
    TestSynth::Midi midi;
};

// Orders the messages by frame, keeping the order of those at one frame.
inline void SortByFrame(std::vector<TimedMidi>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
}

// Hands the events of the frames [from, from + n) to the event call, from `next` on, as a host
// does before it renders them.
inline void SendFrames(TestSynth& rig, const std::vector<TimedMidi>& events, size_t& next,
                       long from, int n)
{
    std::vector<TestSynth::Midi> due;
    for (; next < events.size() && events[next].frame < from + n; ++next) {
        TestSynth::Midi midi = events[next].midi;
        midi.delta = static_cast<int>(events[next].frame - from);
        due.push_back(midi);
    }
    if (!due.empty())
        rig.SendMidi(due);
}
