// Reads a Standard MIDI File (format 0 or 1) into channel messages at absolute times in seconds,
// following the file's tempo changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiFileEvent
{
    double seconds = 0.0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

class CMidiFile
{
public:
    // Reads the file; false with a message for a file that is missing, not a MIDI file, of
    // format 2, or truncated. Only channel messages are kept (meta events other than tempo and
    // system exclusive messages are skipped); events are in time order.
    bool Read(const std::string& path, std::string& error);
    // The same from bytes in memory.
    bool Parse(const std::vector<uint8_t>& bytes, std::string& error);

    const std::vector<MidiFileEvent>& Events() const { return mEvents; }
    int Format() const { return mFormat; }
    int TrackCount() const { return mTracks; }
    // Time of the last event of any kind, in seconds (end-of-track included).
    double LengthSeconds() const { return mLength; }

private:
    std::vector<MidiFileEvent> mEvents;
    int mFormat = 0;
    int mTracks = 0;
    double mLength = 0.0;
};
