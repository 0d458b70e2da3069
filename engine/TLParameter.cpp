// The sample-rate dependent parameter curves.
#include "engine/TLParameter.h"

#include <cmath>

CTLParameter TLParameter;

void CTLParameter::Init(double sampleRate)
{
    if (!(sampleRate > 0.0))
        sampleRate = mSampleRate;
    // Every engine builds its curves at 44.1 kHz at least once, and most hosts run at that rate:
    // the tables of that rate are computed once per process (on first use, thread-safe, never
    // written again) and copied.
    if (sampleRate == kDefaultRate) {
        static const CTLParameter atDefaultRate = [] {
            CTLParameter curves;
            curves.Build(kDefaultRate);
            return curves;
        }();
        *this = atDefaultRate;
        return;
    }
    Build(sampleRate);
}

void CTLParameter::Build(double sampleRate)
{
    mSampleRate = sampleRate;
    const double rateRatio = 44100.0 / sampleRate;
    // The block duration as the settings hold it: a 32-bit float of milliseconds.
    const double blockMs = static_cast<float>(128.0 * 1000.0 / sampleRate);

    BuildTableFlatEnds([=](double x) { return std::exp2(x / 256.0) / 65536.0 * rateRatio; },
                       PitchTable, kPitchSegments, 0.0, 1.0);
    BuildTableFlatEnds([=](double x) { return std::exp2(x / 256.0) * 128.0 * rateRatio; },
                       RateTable, kRateSegments, 0.0, 1.0);
    BuildTableFlatEnds([](double x) { return std::pow(10.0, -5.0 * (1.0 - x / 1024.0)); },
                       LevelTable, kLevelSegments, 0.0, 1.0);
    // The fraction of the remaining distance a one-pole glide covers per block so that 20 % of a
    // step remains after t milliseconds; t = 2^(17x/128) ms, 0.01 ms below 1, nothing above 127.
    BuildTableFlatEnds(
        [=](double x) {
            if (x > 127.0)
                return 0.0;
            const double t = x < 1.0 ? 0.01 : std::exp2(x / 7.529411764705882);
            return 1.0 - std::exp(std::log(0.2) * blockMs / t);
        },
        EnvelopeRateTable, kEnvelopeRateSegments, 0.0, 1.0);

    PitchTable[0] = {0.0f, 0.0f};
    RateTable[0] = {0.0f, 0.0f};
}

float CTLParameter::PerBlock(float fraction) const
{
    if (mSampleRate == 44100.0 || !(fraction > 0.0f && fraction < 1.0f))
        return fraction;
    const double remaining = std::pow(1.0 - static_cast<double>(fraction), 44100.0 / mSampleRate);
    return static_cast<float>(1.0 - remaining);
}

float LogFreqToHz(float x)
{
    return static_cast<float>(std::exp2(16.0 * static_cast<double>(x)) * 0.336456298828125);
}
