// The arpeggiator of part 0.
// Minimal stand-in until the arpeggiator lands: it keeps its tempo and plays nothing.
#pragma once

class CVSTSynth;

class CArpeggiator
{
public:
    explicit CArpeggiator(CVSTSynth* owner) : m_owner(owner) {}
    virtual ~CArpeggiator() = default;

    void SetHostPosition(double /*quarterNotes*/) {}
    // Tempo in quarter notes per minute; answers the new samples per tick, or 0.
    float SetTempo(float tempo)
    {
        if (tempo > 0.0f)
            m_tempo = tempo;
        return 0.0f;
    }
    float GetTempo() const { return m_tempo; }
    void Start() {}
    void Stop() {}
    // Once per engine block, before the MIDI dispatch.
    void Process() {}
    bool IsActive(int /*part*/) { return false; }

private:
    CVSTSynth* m_owner;
    float m_tempo = 120.0f;
};
