// The tuning table of a MIDI handler: one pitch per MIDI key, in log-frequency units relative to
// A4 (one semitone = 1/192).
// Minimal stand-in until the tuning files land: nothing is loaded, so voices use equal temperament.
#pragma once

class CTuning
{
public:
    // True once a tuning file has set entries.
    bool IsLoaded() const { return false; }
    // The pitch of key 0..127 (equal temperament until a file overrides it).
    float GetPitch(int key) const { return static_cast<float>((key - 69) / 192.0); }
    // Reads the tuning files of part 0 from the data folder.
    void Load() {}
};
