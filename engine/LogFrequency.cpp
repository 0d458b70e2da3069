// The engine's units of pitch and level.
#include "engine/LogFrequency.h"

#include <cmath>

#include "engine/ResynatorUnits.h"

double HzToLogFreq(double hz)
{
    // The negated test also sends NaN to -10.
    if (!(hz > 0.0))
        return -10.0;
    // 440 Hz: log2(440 * 131072 / 44100) is about 10.353, and dividing by 16 gives about 0.6471,
    // the stored kLogFreqA4.
    return std::log2(hz * 131072.0 / 44100.0) / 16.0;
}

double ShiftedFrequency(double a, double b)
{
    return std::exp2(16.0 * (a + HzToLogFreq(b))) * kLogFreqBaseHz;
}

float AmplitudeToLevel(double amplitude)
{
    if (!(amplitude > 0.0))
        return resyn::kSilence;
    // An amplitude of 0.1 is -20 dB, stored as -0.2.
    return resyn::ToFloat(20.0 * std::log10(amplitude) / 100.0);
}
