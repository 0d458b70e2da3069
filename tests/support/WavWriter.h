// Writing sound files for tests: 16-bit PCM WAV files of given samples.
#pragma once

#include <span>
#include <string>

// Writes the interleaved samples of `channels` channels as a 16-bit PCM WAV file at the rate;
// false when the file cannot be written.
bool WritePcm16WavFile(const std::string& path, std::span<const float> samples, int sampleRate,
                       int channels = 1);
