// The ring of time-stamped MIDI events, drained once per engine block.
// Minimal stand-in until the MIDI input lands: it accepts nothing and holds nothing.
#pragma once

#include <cstdint>

class CMIDIQueue
{
public:
    CMIDIQueue() = default;
    virtual ~CMIDIQueue() = default;

    // Host events (audio thread): due block, message word, delta frames, auxiliary value (-1),
    // two option bytes. False when the event was not queued.
    bool Push(int32_t /*block*/, int32_t /*message*/, int32_t /*deltaFrames*/, int32_t /*auxiliary*/,
              uint8_t /*option1*/, uint8_t /*option2*/)
    {
        return false;
    }
    bool HasEvents() const { return false; }
};
