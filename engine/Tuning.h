// The tuning table of a MIDI handler: one pitch per MIDI key, in log-frequency units relative to
// A4 (one semitone = 1/192, one octave = 0.0625), read from a Scala scale or a cents table.
//
// Built with the equal-tempered pitches and "not loaded"; Read fills it from a text file on the
// thread that builds the plug-in, before any voice starts. The audio thread only reads it.
#pragma once

#include <cstdio>

class CTuning
{
public:
    static constexpr int kKeys = 128;

    CTuning();

    // True once a tuning file has set entries.
    bool IsLoaded() const { return mLoaded; }
    // The pitch of key 0..127 (equal temperament until a file overrides it); keys outside that
    // range answer the equal-tempered pitch.
    float GetPitch(int key) const;
    // Equal temperament again, not loaded.
    void Reset();

    // Reads an open text file. The first line that begins with "!" (a Scala scale) or ";" (a
    // cents table, lines "note KEY=CENTS") decides the kind; lines before it are skipped. Lines
    // are read with a 256-character buffer and a trailing carriage return is dropped. A cents
    // table sets the keys it lists; a Scala scale replaces every key, or, when it is not usable
    // (note count outside 1..128, a ratio that is not positive, fewer degree lines than its
    // count), leaves the table as it was. True when something was loaded.
    bool Read(std::FILE* file);

private:
    bool ReadCentsTable(std::FILE* file);
    bool ReadScala(std::FILE* file);

    bool mLoaded = false;
    float mPitch[kKeys];
};
