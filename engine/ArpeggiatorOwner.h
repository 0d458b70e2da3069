// What the arpeggiator asks of the plug-in object that owns it: the engine and the MIDI handler
// its notes go to. The plug-in object implements it, so the arpeggiator needs nothing of the
// plug-in layer or the host ABI.
#pragma once

class CEngine;
class CMIDI;

class CArpeggiatorOwner
{
public:
    virtual CEngine& GetEngine() = 0;
    // Null while the MIDI handler is not built.
    virtual CMIDI* GetMIDI() = 0;

protected:
    ~CArpeggiatorOwner() = default;
};
