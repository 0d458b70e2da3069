// The process-wide debug log: appends lines to "Debug.txt" in the data folder while switched on.
//
// It is off, and nothing in the product switches it on. User-interface thread only (it does I/O).
#pragma once

#include <cstdint>

class CDebug
{
public:
    // When on, appends text and a line end to "Debug.txt"; a file that does not open is skipped.
    void Print(const char* text);
    void SetOn(bool on) { mOn = on ? 1 : 0; }
    bool IsOn() const { return mOn != 0; }

private:
    uint8_t mOn = 0;
};

// The one debug log of the process.
CDebug& Debug();
