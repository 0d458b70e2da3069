// The shared reverb: design of its lengths and gains, and the per-sample network.
#include "engine/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "engine/EffectRing.h"
#include "engine/Finite.h"
#include "engine/ParamNames.h"

namespace {
// Mixing matrix of the six feedback lines: row i gives the weights of the line outputs y1..y6
// that feed line i.
constexpr float kA = 0.666f;
constexpr float kB = -0.333f;
constexpr float kReverbMatrix[36] = {
    0,  kA, 0,  kB, 0,  kA, //
    kA, 0,  kB, 0,  kA, 0,  //
    0,  kA, 0,  kA, 0,  kB, //
    0,  kB, 0,  kA, 0,  kA, //
    kA, 0,  kA, 0,  kB, 0,  //
    kB, 0,  kA, 0,  kA, 0,  //
};

// The frequency at which the damping of other rates matches the two-tap stages of 44.1 kHz.
constexpr double kDampingMatchHz = 4000.0;

bool IsPrime(int32_t n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    for (int32_t d = 3; d * d <= n; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

// The largest prime below n (2 for n of 3 or less).
int32_t LargestPrimeBelow(int32_t n)
{
    for (int32_t p = n - 1; p > 2; --p)
        if (IsPrime(p))
            return p;
    return 2;
}

// The first prime not smaller than target, with the target capped at cap (a prime below the
// ring's length): a target beyond the ring takes the longest prime that fits it, so no line gets
// length 0 (a full-ring delay whose decay gain, computed from 0, would be 1). Trial division:
// the lengths stay below 2^17, a few hundred divisions per candidate.
int32_t PrimeAtLeast(int64_t target, int32_t cap)
{
    if (target > cap)
        target = cap;
    if (target <= 2)
        return 2;
    auto p = static_cast<int32_t>(target);
    while (!IsPrime(p))
        ++p;
    return p;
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

CReverb::CReverb() : mState{}
{
    // The smoothing stages pass their input through until the first design.
    mState.NewWeight = 1.0f;
    std::memcpy(mMatrix, kReverbMatrix, sizeof(mMatrix));
    std::memset(mDamping, 0, sizeof(mDamping));
    // Only the rings in use are zeroed: every index into a line goes through its ring's mask, so
    // the storage beyond is never read until a change of rate brings it into a ring, which
    // clears the whole new rings (Prepare).
    ClearLines();
}

void CReverb::Prepare(double sampleRate, int /*blockSize*/)
{
    if (!(sampleRate > 0.0))
        return;
    mSampleRate = sampleRate;
    const int32_t lineMask = RingFor(kLineLength, mSampleRate) - 1;
    const int32_t diffusionMask = RingFor(kDiffusionLength, mSampleRate) - 1;
    if (lineMask != mLineMask || diffusionMask != mDiffusionMask) {
        // Samples a larger ring would bring back from an earlier rate are stale.
        mLineMask = lineMask;
        mDiffusionMask = diffusionMask;
        ClearLines();
    }
    mLineCap = LargestPrimeBelow(lineMask + 1);
    mDiffusionCap = LargestPrimeBelow(diffusionMask + 1);
    // The two-tap stages are the damping's own design at 44.1 kHz; at any other rate their
    // response would move with the rate.
    mDampingFeedsBack = mSampleRate != 44100.0;
}

void CReverb::Reset()
{
    std::memset(mDamping, 0, sizeof(mDamping));
}

void CReverb::ClearLines()
{
    const size_t line = static_cast<size_t>(mLineMask + 1) * sizeof(float);
    const size_t diffusion = static_cast<size_t>(mDiffusionMask + 1) * sizeof(float);
    std::memset(mPredelay, 0, line);
    for (float* l : mLines)
        std::memset(l, 0, line);
    for (float* d : mDiffusion)
        std::memset(d, 0, diffusion);
}

void CReverb::Design(const EngineWord* globals)
{
    ReverbState& r = mState;
    const float fs = static_cast<float>(mSampleRate);
    const float decayTime = globals[kGlobalReverbTime].f;
    const float size = globals[kGlobalReverbSize].f;
    const float structure = globals[kGlobalReverbStructure].f;
    const float fusion = globals[kGlobalReverbFusion].f;
    const float damping = globals[kGlobalReverbDamping].f;

    r.PredelayLength = globals[kGlobalReverbPredelay].i;

    const double b = static_cast<double>(fs * size) / 340.0;
    r.LineLength[0] = PrimeAtLeast(TruncTarget(b), mLineCap);
    r.LineLength[1] = PrimeAtLeast(TruncTarget(b * 0.894), mLineCap);
    for (int i = 2; i < 6; ++i) {
        const float product = structure * static_cast<float>(r.LineLength[i - 2]);
        r.LineLength[i] = PrimeAtLeast(TruncTarget(product), mLineCap);
    }

    // The diffusers' lengths are samples at 44.1 kHz: at other rates they keep their time.
    const float ratio = static_cast<float>(mSampleRate / 44100.0);
    r.DiffusionLengthLeft[0] = PrimeAtLeast(TruncTarget(fusion * 2048.0f * ratio), mDiffusionCap);
    r.DiffusionLengthRight[0] = PrimeAtLeast(TruncTarget(fusion * 1911.0f * ratio), mDiffusionCap);
    for (int k = 1; k < 6; ++k) {
        r.DiffusionLengthLeft[k] =
            PrimeAtLeast(TruncTarget(r.DiffusionLengthLeft[k - 1] * 0.79), mDiffusionCap);
        r.DiffusionLengthRight[k] =
            PrimeAtLeast(TruncTarget(r.DiffusionLengthRight[k - 1] * 0.8), mDiffusionCap);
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

    // At other rates each stage is a one-pole low-pass whose power response 1 / (1 + c (1 - cos
    // w)) equals that of a two-tap stage at 44.1 kHz, 1 - 2 new old (1 - cos w), at the match
    // frequency; with c = 2 p / (1 - p)^2 the pole p follows.
    const double match = std::min(kDampingMatchHz, 0.25 * mSampleRate);
    const double power = 1.0 - 2.0 * newWeight * (1.0 - newWeight) *
                                   (1.0 - std::cos(2.0 * std::numbers::pi * match / 44100.0));
    const double curve =
        (1.0 / power - 1.0) / (1.0 - std::cos(2.0 * std::numbers::pi * match / mSampleRate));
    const double k = 0.5 * curve;
    const double pole = k > 0.0 && std::isfinite(k)
                            ? ((2.0 * k + 1.0) - std::sqrt(4.0 * k + 1.0)) / (2.0 * k)
                            : 0.0;
    mDampingPole = static_cast<float>(pole);
}

void CReverb::Process(const EngineWord* globals, const float (&input)[2], float (&master)[2])
{
    if (globals[kGlobalReverbOn].i == 0)
        return;
    ReverbState& r = mState;
    const int32_t lineMask = mLineMask;
    const int32_t diffusionMask = mDiffusionMask;
    const int p = r.LinePosition & lineMask;
    const int q = r.DiffusionPosition & diffusionMask;
    const float newWeight = r.NewWeight;
    const float oldWeight = r.OldWeight;

    // 1. Predelay.
    const float a = mPredelay[p];
    mPredelay[(p + r.PredelayLength) & lineMask] = (input[0] + input[1] + 1e-7f) * r.InputGain;

    // 2. Damped line outputs.
    float y[6];
    if (!mDampingFeedsBack) {
        for (int i = 0; i < 6; ++i) {
            float* m = &mDamping[4 * i];
            const float x0 = mLines[i][p];
            const float x1 = x0 * newWeight + m[0] * oldWeight;
            const float x2 = x1 * newWeight + m[1] * oldWeight;
            const float x3 = x2 * newWeight + m[2] * oldWeight;
            const float x4 = x3 * newWeight + m[3] * oldWeight;
            m[0] = x0;
            m[1] = x1;
            m[2] = x2;
            m[3] = x3;
            y[i] = x4 * r.LineGain[i];
            r.LineOutput[i] = y[i];
        }
    } else {
        const float pole = mDampingPole;
        const float gain = 1.0f - pole;
        for (int i = 0; i < 6; ++i) {
            float* m = &mDamping[4 * i];
            float x = mLines[i][p];
            for (int stage = 0; stage < 4; ++stage) {
                x = x * gain + m[stage] * pole;
                m[stage] = x;
            }
            y[i] = x * r.LineGain[i];
            r.LineOutput[i] = y[i];
        }
    }

    // 3. Feedback through the mixing matrix.
    for (int i = 0; i < 6; ++i) {
        const float* row = &mMatrix[6 * i];
        float sum = a * r.LineGain[i];
        for (int j = 0; j < 6; ++j)
            sum += row[j] * y[j];
        mLines[i][(p + r.LineLength[i]) & lineMask] = sum;
    }

    // 4. Diffusion input.
    const float u = a + (y[0] + y[1] + y[2] + y[3] + y[4] + y[5]) * r.InputGain;

    // 5, 6. Two chains of six all-pass diffusers.
    const float outputLevel = globals[kGlobalReverb].f;
    for (int side = 0; side < 2; ++side) {
        const int32_t* lengths = side == 0 ? r.DiffusionLengthLeft : r.DiffusionLengthRight;
        const float* coefs = side == 0 ? r.DiffusionCoefLeft : r.DiffusionCoefRight;
        float x = u;
        for (int k = 0; k < 6; ++k) {
            float* line = mDiffusion[6 * side + k];
            const float d = line[q];
            const float w = x + coefs[k] * d;
            line[(q + lengths[k]) & diffusionMask] = w;
            x = coefs[k] * w - d;
        }
        master[side] += x * outputLevel;
    }

    // 7. Positions.
    r.LinePosition = (p + 1) & lineMask;
    r.DiffusionPosition = (q + 1) & diffusionMask;
}

void CReverb::RecoverNonFinite()
{
    const size_t line = static_cast<size_t>(mLineMask + 1);
    const size_t diffusion = static_cast<size_t>(mDiffusionMask + 1);
    bool finite = Finite(mPredelay, line) && Finite(mDamping) && Finite(mState.LineOutput);
    for (int i = 0; finite && i < 6; ++i)
        finite = Finite(mLines[i], line);
    for (int i = 0; finite && i < 12; ++i)
        finite = Finite(mDiffusion[i], diffusion);
    if (!finite) {
        ClearLines();
        Reset();
        for (float& y : mState.LineOutput)
            y = 0.0f;
    }
}
