// Writing sound files for tests: 16-bit PCM WAV files of given samples, and long ones that take
// next to no disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes the interleaved samples of `channels` channels as a 16-bit PCM WAV file at the rate;
// false when the file cannot be written.
bool WritePcm16WavFile(const std::string& path, std::span<const float> samples, int sampleRate,
                       int channels = 1);

// Writes a 16-bit mono WAV file whose header announces `frames` frames at the rate, byte by byte:
// the given samples first, the rest a hole in the file (silence that takes no disk and no time
// to write). False when the file cannot be written.
bool WriteLongPcm16WavFile(const std::string& path, std::int64_t frames, int sampleRate,
                           std::span<const float> head = {});
