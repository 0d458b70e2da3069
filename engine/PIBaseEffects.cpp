// The parameter interface: the effect designs that parameter conversion triggers (delay damping,
// distortion tone filters, reverb lengths and gains).
//
// These run on whichever thread stores the parameter, without a lock: every value they write is one
// aligned 32-bit word, and every length is applied through its ring's mask by the audio thread.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"

namespace {
// The primes from 2 to 16,381 (the largest below the feedback lines' 16,384 samples) and a final
// 0 entry.
constexpr int kPrimeCount = 1900;
constexpr int kPrimeLimit = 16381;

constexpr std::array<int32_t, kPrimeCount + 1> BuildPrimes()
{
    std::array<bool, kPrimeLimit + 1> composite{};
    std::array<int32_t, kPrimeCount + 1> primes{};
    int count = 0;
    for (int i = 2; i <= kPrimeLimit; ++i) {
        if (composite[i])
            continue;
        if (count < kPrimeCount)
            primes[count] = i;
        ++count;
        for (int j = i * i; j <= kPrimeLimit; j += i)
            composite[j] = true;
    }
    primes[kPrimeCount] = 0;
    return primes;
}

constexpr std::array<int32_t, kPrimeCount + 1> kPrimes = BuildPrimes();
static_assert(kPrimes[0] == 2 && kPrimes[kPrimeCount - 1] == kPrimeLimit &&
              kPrimes[kPrimeCount] == 0);
static_assert(kPrimes[kPrimeCount - 2] < kPrimeLimit);

// The largest prime a diffusion line (4,096 samples) takes.
constexpr int32_t kDiffusionPrimeLimit = 4093;

// The first prime not smaller than target, with the target capped at cap (a prime of the table):
// a target beyond the line's length takes the longest prime that fits it, so no line gets length 0
// (a full-ring delay whose decay gain, computed from 0, would be 1).
int32_t PrimeAtLeast(int64_t target, int32_t cap)
{
    if (target > cap)
        target = cap;
    int lo = 0;
    int hi = kPrimeCount - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (kPrimes[mid] < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    return kPrimes[lo];
}

// trunc(x) for a length target; NaN and negatives give 0 (the prime search then answers 2).
int64_t TruncTarget(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x > 1e9)
        return 1000000000;
    return static_cast<int64_t>(x);
}
} // namespace

void CPIBase::UpdateDelayDamping(int part)
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return;
    PartState& s = mEngine->Data.PartStates[part];
    const double f = mEngine->Data.ValueRow[part][kParamDelayCutoff].f;
    if (f > 22000.0) {
        s.DampingGain = 1.0f;
        s.DampingTerm = 0.0f;
        return;
    }
    const double fs = GetSampleRate();
    const double d = 2.0 - std::cos(6.283185 * f / fs);
    const double r = std::sqrt(d * d - 1.0) - d;
    s.DampingGain = static_cast<float>(1.0 + r);
    s.DampingTerm = static_cast<float>(r);
}

void CPIBase::UpdateDistortionFilters(int part)
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return;
    PartState& s = mEngine->Data.PartStates[part];
    const double fs = GetSampleRate();
    // The cutoff reaches 10 kHz: above the Nyquist frequency of low rates the high-pass term
    // g would leave -1..1 and the tone filter would diverge. It is held just below it.
    const double f = std::min(static_cast<double>(mEngine->Data.ValueRow[part][kParamDistCutoff].f),
                              static_cast<double>(CBiQuad::kHighestCorner) * fs);
    const double d = 2.0 - std::cos(6.283185 * f / fs);
    const double r = std::sqrt(d * d - 1.0) - d;
    const double g = 1.0 - f / (fs * 0.5);
    s.ToneDesign[0] = static_cast<float>(1.0 + r);
    s.ToneDesign[1] = static_cast<float>(r);
    s.ToneDesign[2] = static_cast<float>(2.0 - g);
    s.ToneDesign[3] = static_cast<float>(g);
}

void CPIBase::UpdateReverb()
{
    if (mEngine == nullptr)
        return;
    CEngineData& data = mEngine->Data;
    ReverbState& r = data.Reverb;
    const float fs = GetSampleRate();
    const float decayTime = data.GlobalValues[kGlobalReverbTime].f;
    const float size = data.GlobalValues[kGlobalReverbSize].f;
    const float structure = data.GlobalValues[kGlobalReverbStructure].f;
    const float fusion = data.GlobalValues[kGlobalReverbFusion].f;
    const float damping = data.GlobalValues[kGlobalReverbDamping].f;

    r.PredelayLength = data.GlobalValues[kGlobalReverbPredelay].i;

    const double b = static_cast<double>(fs * size) / 340.0;
    r.LineLength[0] = PrimeAtLeast(TruncTarget(b), kPrimeLimit);
    r.LineLength[1] = PrimeAtLeast(TruncTarget(b * 0.894), kPrimeLimit);
    for (int i = 2; i < 6; ++i) {
        const float product = structure * static_cast<float>(r.LineLength[i - 2]);
        r.LineLength[i] = PrimeAtLeast(TruncTarget(product), kPrimeLimit);
    }

    r.DiffusionLengthLeft[0] = PrimeAtLeast(TruncTarget(fusion * 2048.0f), kDiffusionPrimeLimit);
    r.DiffusionLengthRight[0] = PrimeAtLeast(TruncTarget(fusion * 1911.0f), kDiffusionPrimeLimit);
    for (int k = 1; k < 6; ++k) {
        r.DiffusionLengthLeft[k] =
            PrimeAtLeast(TruncTarget(r.DiffusionLengthLeft[k - 1] * 0.79), kDiffusionPrimeLimit);
        r.DiffusionLengthRight[k] =
            PrimeAtLeast(TruncTarget(r.DiffusionLengthRight[k - 1] * 0.8), kDiffusionPrimeLimit);
    }

    if (decayTime > 0.0f) {
        // Every line decays by the gain of line 1's length.
        const float g = std::pow(0.001f, static_cast<float>(r.LineLength[0]) / (fs * decayTime));
        for (int i = 0; i < 6; ++i)
            r.LineGain[i] = (i & 1) == 0 ? -g : g;
    }

    r.InputGain = 1.0f;
    double c = 0.7;
    for (int k = 0; k < 6; ++k) {
        r.DiffusionCoefLeft[k] = static_cast<float>(c);
        r.DiffusionCoefRight[k] = static_cast<float>(c);
        c *= 0.96;
    }

    const double newWeight = 1.0 - static_cast<double>(damping) * 0.5;
    r.NewWeight = static_cast<float>(newWeight);
    r.OldWeight = static_cast<float>(1.0 - newWeight);
}
