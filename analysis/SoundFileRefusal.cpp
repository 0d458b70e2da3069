// The sample analyser's refusals of a sound file.
#include "analysis/SoundFileRefusal.h"

namespace {
// Shared wording for refusals: CannotAnalyse("bell.wav", "it is empty; it holds no samples.")
// gives "bell.wav cannot be analysed: it is empty; it holds no samples."
std::string CannotAnalyse(const std::string& soundName, const char* why)
{
    return soundName + " cannot be analysed: " + why;
}
} // namespace

std::string CSoundFileRefusal::Unreadable(const std::string& soundName, bool exists)
{
    // exists picks between two texts: a file that is there but does not read as sound, or a name
    // with no file behind it.
    return CannotAnalyse(soundName,
                         exists ? "it is not a sound file that can be read (WAV, AIFF, FLAC, "
                                  "Ogg and the other formats of the sound-file library)."
                                : "there is no such file.");
}

std::string CSoundFileRefusal::NotPcmWave(const std::string& soundName)
{
    return CannotAnalyse(soundName, "this sound type reads only WAV files of 8- or 16-bit PCM, "
                                    "mono or stereo, and this is not one (or it is truncated).");
}

std::string CSoundFileRefusal::Empty(const std::string& soundName)
{
    return CannotAnalyse(soundName, "it is empty; it holds no samples.");
}

std::string CSoundFileRefusal::Silent(const std::string& soundName)
{
    return CannotAnalyse(soundName, "it is silent; every sample is zero or unreadable (not a "
                                    "number, or far beyond full scale).");
}

std::string CSoundFileRefusal::Truncated(const std::string& soundName)
{
    return CannotAnalyse(soundName, "it is truncated; it ends before the samples its header "
                                    "announces.");
}

std::string CSoundFileRefusal::NoMemory(const std::string& soundName)
{
    return CannotAnalyse(soundName, "there is not enough memory to hold its samples.");
}

std::string CSoundFileRefusal::NotSaved(const std::string& soundName, const std::string& failure)
{
    // This message does not use the "cannot be analysed" wording, because the analysis did
    // succeed. The code appends a period after failure, so a failure text that already ends in one
    // would show two.
    return soundName + " was analysed, but its spectrum file was not saved. " + failure +
           ". The part plays the analysis until another sound is loaded; no program names it, and "
           "a file of that name is left as it was.";
}
