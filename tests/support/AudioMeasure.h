// Measuring rendered audio in tests: reading WAV files, level, exact silence and the dominant
// frequency by FFT.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct StereoAudio
{
    std::vector<float> left;
    std::vector<float> right;
    int sampleRate = 0;
    int channels = 0; // channels in the file; a mono file fills both sides
    size_t Frames() const { return left.size(); }
};

// Reads a WAV (or any file libsndfile knows) into float channels. False with a message when
// the file cannot be read or has more than two channels.
bool ReadWavFile(const std::string& path, StereoAudio& audio, std::string& error);

float PeakLevel(std::span<const float> samples);
double RmsLevel(std::span<const float> samples);
// Level in decibels relative to full scale (1.0); -inf for silence.
double RmsDecibels(std::span<const float> samples);
// True when every sample is exactly 0.0 (or -0.0).
bool IsExactlySilent(std::span<const float> samples);
// True when every sample is a finite number.
bool AllFinite(std::span<const float> samples);

// The frequency in Hz of the strongest spectral peak (DC excluded), from a Hann-windowed FFT of
// the samples, refined between bins by parabolic interpolation of the log magnitudes. 0 for
// fewer than 16 samples or silence.
double DominantFrequency(std::span<const float> samples, double sampleRate);

// A part of a channel: count samples from start (clipped to the channel).
std::span<const float> Slice(const std::vector<float>& samples, size_t start, size_t count);
// The same in seconds.
std::span<const float> SliceSeconds(const std::vector<float>& samples, double sampleRate,
                                    double start, double duration);
