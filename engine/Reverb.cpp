// The shared reverb: design of its lengths and gains, and the per-sample network.
#include "engine/Reverb.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Finite.h"
#include "engine/ParamNames.h"

namespace {
constexpr int kReverbLineMask = CReverb::kLineLength - 1;
constexpr int kDiffusionMask = CReverb::kDiffusionLength - 1;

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

CReverb::CReverb() : mState{}
{
    // The smoothing stages pass their input through until the first design.
    mState.NewWeight = 1.0f;
    std::memcpy(mMatrix, kReverbMatrix, sizeof(mMatrix));
    std::memset(mDamping, 0, sizeof(mDamping));
    ClearLines();
}

void CReverb::Prepare(double sampleRate, int /*blockSize*/)
{
    mSampleRate = sampleRate;
}

void CReverb::Reset()
{
    std::memset(mDamping, 0, sizeof(mDamping));
}

void CReverb::ClearLines()
{
    std::memset(mPredelay, 0, sizeof(mPredelay));
    std::memset(mLines, 0, sizeof(mLines));
    std::memset(mDiffusion, 0, sizeof(mDiffusion));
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

void CReverb::Process(const EngineWord* globals, const float (&input)[2], float (&master)[2])
{
    if (globals[kGlobalReverbOn].i == 0)
        return;
    ReverbState& r = mState;
    const int p = r.LinePosition & kReverbLineMask;
    const int q = r.DiffusionPosition & kDiffusionMask;
    const float newWeight = r.NewWeight;
    const float oldWeight = r.OldWeight;

    // 1. Predelay.
    const float a = mPredelay[p];
    mPredelay[(p + r.PredelayLength) & kReverbLineMask] =
        (input[0] + input[1] + 1e-7f) * r.InputGain;

    // 2. Damped line outputs.
    float y[6];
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

    // 3. Feedback through the mixing matrix.
    for (int i = 0; i < 6; ++i) {
        const float* row = &mMatrix[6 * i];
        float sum = a * r.LineGain[i];
        for (int j = 0; j < 6; ++j)
            sum += row[j] * y[j];
        mLines[i][(p + r.LineLength[i]) & kReverbLineMask] = sum;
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
            line[(q + lengths[k]) & kDiffusionMask] = w;
            x = coefs[k] * w - d;
        }
        master[side] += x * outputLevel;
    }

    // 7. Positions.
    r.LinePosition = (p + 1) & kReverbLineMask;
    r.DiffusionPosition = (q + 1) & kDiffusionMask;
}

void CReverb::RecoverNonFinite()
{
    if (!Finite(mPredelay) || !Finite(&mLines[0][0], sizeof(mLines) / sizeof(float)) ||
        !Finite(&mDiffusion[0][0], sizeof(mDiffusion) / sizeof(float)) || !Finite(mDamping) ||
        !Finite(mState.LineOutput)) {
        ClearLines();
        Reset();
        for (float& y : mState.LineOutput)
            y = 0.0f;
    }
}
