// Units, limits and safe conversions the parts of a resynthesis data set share.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/LogFrequency.h"

namespace resyn {

// lf(1 Hz): the stretch works on ratios, which it measures from 1 Hz.
inline const double kLogFreqOneHz = HzToLogFreq(1.0);
// The reference built from root key and fine tune sits on lf(0.3364 Hz) instead of lf(base):
// Allocate removes that offset again when it derives root key and fine tune from a frequency.
constexpr double kReferenceBaseHz = 0.3364;
inline const double kReferenceOffset = std::log2(0.9998326778628118) / 16.0;

constexpr float kSilence = -1.0f;
// Bands of the spectral envelopes start at lf 0.375 and are two semitones wide.
constexpr double kBandStart = 0.375;
constexpr double kBandsPerLf = 96.0;

inline double Clamp(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo; // NaN lands on the lower bound
    if (v > hi)
        return hi;
    return v;
}

// Largest magnitude a float holds; conversions from double stop there instead of overflowing.
inline float ToFloat(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v);
}

// Truncates toward zero into [lo, hi]; NaN gives lo. Keeps float-to-int conversions defined
// whatever a file or an edit put into a cell.
inline std::int64_t TruncClamp(double v, std::int64_t lo, std::int64_t hi)
{
    if (!(v >= static_cast<double>(lo)))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::int64_t>(v);
}

} // namespace resyn
