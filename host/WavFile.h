// Writes rendered stereo audio as a WAV file: 16-bit PCM through libsndfile, 32-bit float as
// WAVE_FORMAT_IEEE_FLOAT with the format chunk's extension size and a fact chunk.
#pragma once

#include <string>
#include <vector>

enum class WavSampleFormat
{
    Float32,
    Pcm16
};

// Writes left and right (of equal length) at the given rate; 32-bit float keeps every value
// exactly, 16-bit PCM is clipped to full scale. False with a message when the file cannot be
// written.
bool WriteStereoWav(const std::string& path, const std::vector<float>& left,
                    const std::vector<float>& right, int sampleRate, WavSampleFormat format,
                    std::string& error);
