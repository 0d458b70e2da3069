// The curves from a stored parameter value to its unit, shared by the conversion into engine units
// (PIBaseConvert.cpp) and the value texts (PIBaseText.cpp), so that a knob's text always shows
// what the engine is given. Each function keeps the exact arithmetic (precision and order of the
// operations) its callers had, so converted values and texts are unchanged to the last bit.
//
// v is a stored value (0..128 for most parameters), n = v / 128, e = trunc(v + 0.4999).
#pragma once

#include <cmath>
#include <cstdint>

namespace ParamCurves {
inline constexpr float kEpsilon = 1e-7f; // keeps a converted value off exact zero

// v / 128: a stored value of the usual 0..128 scale, normalised to 0..1.
inline float Normalized(float v)
{
    return v * 0.0078125f;
}

// -1..1 around the middle of the range: 2n - 1.
inline float Bipolar(float n)
{
    return 2.0f * n - 1.0f;
}

// -1..1 around the stored value 64: (v - 64) / 64.
inline float Centred(float v)
{
    return (v - 64.0f) / 64.0f;
}

// The resonance curves: v^2 / 16384 (0..1).
inline float Square128(float v)
{
    return v * v / 16384.0f;
}

// Shelf gain of the equaliser in dB (-40..40).
inline float ShelfGainDb(float v)
{
    return (Centred(v) + kEpsilon) * 40.0f;
}
// Low-shelf frequency in Hz (20..200).
inline float LowShelfHz(float n)
{
    return (n + kEpsilon) * 180.0f + 20.0f;
}
// High-shelf frequency in Hz (4000..16000).
inline float HighShelfHz(float n)
{
    return (n + kEpsilon) * 12000.0f + 4000.0f;
}

// Pan of a part or of the master: 1 - n, the left gain share.
inline float PanShare(float n)
{
    return 1.0f - n + kEpsilon;
}
// The pan text's number: -64..64.
inline double PanSteps(float n)
{
    return std::floor(static_cast<double>((n + kEpsilon - 0.5f) * 128.0f));
}

// A time in seconds from a stored time value: 10^(v / 25) / divisor, or 1e-7 s for e = 0.
inline double StoredTime(float v, int32_t e, double divisor)
{
    return e == 0 ? 1e-7 : std::pow(10.0, static_cast<double>(v) / 25.0) / divisor;
}

// Time-stretch rate 0.1..10 (the caller handles e = 0).
inline double StretchRate(float n)
{
    return std::pow(10.0, static_cast<double>((n - 0.5f) * 2.0f));
}

// Fine tune: the magnitude of the quadratic curve in cents, (v - 50)^2 / 50 (0..50).
inline float FineCents(float v)
{
    const double d = static_cast<double>(v) - 50.0;
    return static_cast<float>(d * d / 50.0);
}

// The LFO rate is a tempo-synced note value in sync modes 1 and 4.
inline bool LfoRateSynced(float sync)
{
    return sync == 1.0f || sync == 4.0f;
}
// LFO fade-in time in seconds; 0 (no fade) below a stored 0.2.
inline float LfoFadeSeconds(float v)
{
    return v < 0.2f ? 0.0f : v * 20.0f / 128.0f;
}

// The ensemble's depth: (n + eps)^2 / 16.
inline float EnsembleDepth(float n)
{
    const float a = n + kEpsilon;
    return a * 0.0625f * a;
}

// The modulation effect's rate when it is not synced, in the engine's log-frequency units.
inline float ModFreeRate(float n)
{
    return (n + kEpsilon) * 0.8f;
}
// The modulation effect's delay as a fraction of its line at the sample rate (the line grows with
// the rate): (n + eps)^2 x rate / 44100 + 2e-5.
inline float ModDelayFraction(float n, float rate)
{
    const float a = n + kEpsilon;
    return a * a * (rate / 44100.0f) + 0.00002f;
}
// The modulation effect's feedback around the stored 64: -0.99..0.98.
inline float ModFeedback(float v)
{
    return (v - 64.0f) * 0.99f / 64.0f + kEpsilon;
}

// The delay's feedback gain, 0..0.99.
inline float DelayFeedbackGain(float n)
{
    return 0.99f * n + kEpsilon;
}
// The delay's damping corner in Hz, 345 x 2^(6n).
inline float DelayDampingHz(float n)
{
    return static_cast<float>(345.0 * std::pow(2.0, 6.0 * static_cast<double>(n)));
}
// The distortion's filter corner in Hz, 40 x 2^(8v / 127).
inline float DistortionCutoffHz(float v)
{
    return static_cast<float>(40.0 * std::pow(2.0, static_cast<double>(8.0f * v / 127.0f)));
}

// Partial LFO rate 0.01..50 Hz, exponential; float for the engine, double for the text.
template <typename F> F PartialLfoRate(F n)
{
    return static_cast<F>(0.01) * std::exp(std::log(static_cast<F>(5000)) * n);
}

// Reverb predelay in samples (before truncation), 1..4411.
inline float ReverbPredelay(float n)
{
    return n * 4410.0f + 1.0f;
}
// Reverb time in seconds, 0.05 x 2^(v / 10); the stored 127 means endless (see ReverbEndless).
inline double ReverbSeconds(float v)
{
    return 0.05 * std::pow(2.0, static_cast<double>(v) / 10.0);
}
inline constexpr int32_t kReverbEndless = 127;
inline constexpr float kReverbEndlessSeconds = 999999.0f;
// Reverb size in metres, 1..100.
inline float ReverbMetres(float n)
{
    return (n + kEpsilon) * 99.0f + 1.0f;
}

// Part and master level in dB: 76 sqrt(n) - 64 (the square root in 32 bits).
inline double LevelDb(float n)
{
    return 76.0 * static_cast<double>(std::sqrt(n)) - 64.0;
}
// The same level as a gain.
inline float LevelGain(float n)
{
    return static_cast<float>(std::pow(10.0, LevelDb(n) / 20.0)) + kEpsilon;
}

// Reverb send gain, 10^((0.40625 v - 40) / 20): -40..+12 dB.
inline float ReverbSendGain(float v)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>((0.40625f * v - 40.0f) / 20.0f))) +
           kEpsilon;
}
} // namespace ParamCurves
