// Why the sample analyser refuses a sound file, in words for the user: each text names the file
// and says what is wrong with it. The memory budget's refusal and stop have texts of their own
// (CAnalysisBudget). Any thread; each text allocates.
#pragma once

#include <string>

class CSoundFileRefusal
{
public:
    // The file is not there, or it does not open as a sound in a format the sound-file library
    // reads.
    static std::string Unreadable(const std::string& soundName, bool exists);
    // The own partial tracker reads only plain PCM WAV files.
    static std::string NotPcmWave(const std::string& soundName);
    // The file holds no samples at all.
    static std::string Empty(const std::string& soundName);
    // Every sample reads as zero (silence, or values that are not a number or far too large).
    static std::string Silent(const std::string& soundName);
    // The file ends before the samples its header announces.
    static std::string Truncated(const std::string& soundName);
    // The memory for its samples could not be had.
    static std::string NoMemory(const std::string& soundName);
    // The analysis was imported into the part, but its spectrum file could not be written
    // (`failure`: the file and the system's reason).
    static std::string NotSaved(const std::string& soundName, const std::string& failure);
};
