// The MIDI handler: queue, keyboard state, voice allocation.
// Minimal stand-in until the MIDI input lands: it owns the queue and does nothing else.
#pragma once

#include "engine/MIDIQueue.h"

class CEngine;
class CVSTSynth;

class CMIDI
{
public:
    CMIDI(CEngine* engine, CVSTSynth* synth) : m_engine(engine), m_synth(synth) {}
    virtual ~CMIDI() = default;

    CMIDIQueue& GetQueue() { return m_queue; }

    // Once per engine block on the audio thread: applies the queued events that are due.
    void DispatchEvents() {}
    void AllNotesOff() {}
    void ResetPart(int /*part*/) {}
    // Length of one clock tick (96 per quarter note) in samples.
    void SetTempo(float /*samplesPerTick*/) {}
    // Once a host block brings time information, MIDI start messages no longer reset the clock.
    void ClearNoHostTransport() { m_noHostTransport = false; }
    bool HasNoHostTransport() const { return m_noHostTransport; }

private:
    CEngine* m_engine;
    CVSTSynth* m_synth;
    CMIDIQueue m_queue;
    bool m_noHostTransport = true;
};
