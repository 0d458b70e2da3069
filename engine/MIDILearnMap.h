// The process-wide MIDI-learn map: which parameter (group, index) each controller 0..127 drives.
// Minimal stand-in until the learn map lands: every controller answers "no mapping".
#pragma once

#include <cstdint>

class CMIDILearnMap
{
public:
    // The process-wide map.
    static CMIDILearnMap& Instance()
    {
        static CMIDILearnMap map;
        return map;
    }

    // The parameter controller c drives; false when it drives none (or c is out of range).
    bool Lookup(int /*controller*/, int& group, int& index) const
    {
        group = -1;
        index = 0;
        return false;
    }
    // Maps controller c to (group, index) (the armed learn of a MIDI handler).
    void Assign(int /*controller*/, int /*group*/, int /*index*/) {}
};
