// What the MIDI handler asks of the plug-in object that owns it. The plug-in object implements
// it, so the MIDI handler needs nothing of the plug-in layer or the host ABI.
//
// Threads: every call comes from the audio thread (the MIDI dispatch once per engine block).
#pragma once

class CArpeggiator;

class CMIDIOwner
{
public:
    // Whether the part's arpeggiator takes its notes.
    virtual bool isArpeggiatorActive(int part) = 0;
    // A controller, pitch bend or pressure value (0..1) for parameter index of group skip.
    virtual void setPartValue(int part, int skip, int index, float value) = 0;
    // The arpeggiator, or null while it is not built.
    virtual CArpeggiator* GetArpeggiator() = 0;
    // A MIDI program change for the user-interface side (the host's idle call, the editor's idle
    // tick or the program-change worker applies it). False when it was dropped (no editor host);
    // a full ring keeps the part's newest change.
    virtual bool PostProgramChange(int part, int program) = 0;
    // Whether a program change posted here is still waiting to be applied (or dropped).
    virtual bool ProgramChangePending() = 0;

protected:
    ~CMIDIOwner() = default;
};
