// The spectral filter's level changes, by filter type.
#include "engine/SpectralFilter.h"

#include "engine/FastMath.h"
#include "engine/FloatVector.h"
#include "engine/Resynator.h"
#include "engine/TLParameter.h"

#include <cmath>

// Tables set on the filter take precedence; without them the shared TLParameter tables are used.
const CTLParameter& CSpectralFilter::Tables() const
{
    return mTables != nullptr ? *mTables : TLParameter;
}

namespace {
// Largest ratio of partial frequency to cutoff the analog low-pass takes: its fourth power still
// fits a float, and a cutoff of 0 then cuts everything above 0 Hz without 0/0.
constexpr float kAnalogRatioLimit = 1e9f;
} // namespace

// Starts a filter setup: it clears the pole-zero pairs and norm and detaches the inverse data set.
// SetPoleZero or SetInverse must follow for those types to change anything.
void CSpectralFilter::Begin(int32_t type, float cutoff, float width, float resonance, float slope,
                            float normalisedCutoff)
{
    mType = type;
    mCutoff = cutoff;
    mWidth = width;
    mResonance = resonance;
    mSlope = slope;
    mFc = normalisedCutoff;
    mPairs = 0;
    mNorm = kNoNorm;
    mDataSet = nullptr;
    mGlobalOffset = 0.0f;
}

void CSpectralFilter::SetPoleZero(int count, const double* zeroRe, const double* zeroIm,
                                  const double* poleRe, const double* poleIm,
                                  const float* poleFrequency)
{
    mPairs = 0;
    mNorm = kNoNorm;
    // A count outside 1..kMaxPairs leaves zero pairs and copies nothing.
    if (count < 1 || count > kMaxPairs)
        return;
    mPairs = count;
    for (int j = 0; j < count; ++j) {
        mZeroRe[j] = zeroRe[j];
        mZeroIm[j] = zeroIm[j];
        mPoleRe[j] = poleRe[j];
        mPoleIm[j] = poleIm[j];
    }
    // The response is normalised by its largest value at the poles' own frequencies.
    for (int j = 0; j < count; ++j) {
        bool zeroDenominator = false;
        // poleFrequency is scaled by pi, so a value of 1 lands on theta = pi.
        const double r = Response(kFastPi * poleFrequency[j], zeroDenominator);
        if (zeroDenominator)
            continue;
        // This is the same level formula PoleZeroChange uses, so the loudest pole frequency later
        // gives a change of 0. For example, r = 100 gives 0.2 - 0.4 = -0.2.
        const float level = 0.1f * FastLog10(static_cast<float>(r)) - 0.4f;
        if (level > mNorm)
            mNorm = level;
    }
}

void CSpectralFilter::SetInverse(const CResynator* dataSet, int32_t frameA, int32_t frameB,
                                 float w0, float w1, float shift)
{
    mDataSet = dataSet;
    mFrameA = frameA;
    mFrameB = frameB;
    mW0 = w0;
    mW1 = w1;
    // mCutoff is reused here as the pitch shift that Inverse and NoiseBin add to M.
    mCutoff = shift;
    mGlobalOffset = 0.0f;
}

// Returns the squared magnitude of the product of zero factors over the product of pole factors at
// angle theta. With no pairs the result is 1. An exactly zero denominator returns 0 and sets the
// flag.
double CSpectralFilter::Response(float theta, bool& zeroDenominator) const
{
    const double c = FastCos(theta);
    const double s = FastSin(theta);
    // e^(-i theta) = (c, -s); each factor 1 - w e^(-i theta) = (1 - (wr c + wi s), -(wi c - wr s)).
    double numRe = 1.0, numIm = 0.0, denRe = 1.0, denIm = 0.0;
    for (int k = 0; k < mPairs; ++k) {
        const double zr = 1.0 - (mZeroRe[k] * c + mZeroIm[k] * s);
        const double zi = -(mZeroIm[k] * c - mZeroRe[k] * s);
        const double nr = numRe * zr - numIm * zi;
        numIm = numRe * zi + numIm * zr;
        numRe = nr;
        const double pr = 1.0 - (mPoleRe[k] * c + mPoleIm[k] * s);
        const double pi = -(mPoleIm[k] * c - mPoleRe[k] * s);
        const double dr = denRe * pr - denIm * pi;
        denIm = denRe * pi + denIm * pr;
        denRe = dr;
    }
    const double den = denRe * denRe + denIm * denIm;
    zeroDenominator = den == 0.0;
    if (zeroDenominator)
        return 0.0;
    return (numRe * numRe + numIm * numIm) / den;
}

namespace {
inline float Abs(float x)
{
    return std::fabs(x);
}
inline Float4 Abs(Float4 x)
{
    // Clears the sign bit of each lane through its integer view.
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(x) & 0x7FFFFFFF);
}

// (1 - x / D) as RampPosition gives it, with the test of D made once by the caller.
template <typename V> inline V Ramp(V x, float D, bool positive)
{
    // The caller has already tested D, so a width of 0 or below gives 0 rather than dividing by
    // it.
    return positive ? x / fvec::Set<V>(D) : fvec::Set<V>(0.0f);
}
} // namespace

// The low-pass (and, with antiResonance, the antiresonance) at pitches M from levels L.
template <typename V> V CSpectralFilter::LowPass(V L, V M, bool antiResonance) const
{
    const float N = mCutoff;
    const float B = mResonance;
    const float C = mSlope;
    const float D = mWidth;
    const bool positive = D > 0.0f;
    const V b = fvec::Set<V>(B);
    const V one = fvec::Set<V>(1.0f);
    const V below = fvec::Set<V>(N - D);
    const V above = fvec::Set<V>(N + D);
    // The later Selects override the earlier ones, so the regions are decided from the top of the
    // pitch range down. Take N = 0.5, D = 0.1, B = 1 for a low-pass. M = 0.3 gives L - 1, M = 0.5
    // gives L, and M = 0.6 gives L - 1. Above 0.6 the slope C adds to the cut. The final +0.24 b
    // lifts every region. In the antiresonance branch M = N gives L - 2b instead.
    const V inside = antiResonance ? L - (one - Ramp<V>(M - above, D, positive)) * b
                                   : L - (one - Ramp<V>(above - M, D, positive)) * b;
    V r = fvec::Select(M <= above, inside, L - ((M - above) * fvec::Set<V>(C) + b));
    r = fvec::Select(M < fvec::Set<V>(N), L - (one - Ramp<V>(M - below, D, positive)) * b, r);
    r = fvec::Select(M < below, L - b, r);
    return r + fvec::Set<V>(0.24f) * b;
}

template <typename V> V CSpectralFilter::HighPass(V L, V M) const
{
    const float N = mCutoff;
    const float B = mResonance;
    const float D = mWidth;
    const bool positive = D > 0.0f;
    const V b = fvec::Set<V>(B);
    const V above = fvec::Set<V>(N + D);
    // At or above the cutoff the cut ramps from 0 at N to b at N + D, and stays b beyond. Below N
    // the cut grows with the slope and does not include b.
    V r = fvec::Select(M >= fvec::Set<V>(N),
                       L - (fvec::Set<V>(1.0f) - Ramp<V>(Abs(above - M), D, positive)) * b,
                       L - (fvec::Set<V>(N) - M) * fvec::Set<V>(mSlope));
    r = fvec::Select(M > above, L - b, r);
    return r + fvec::Set<V>(0.24f) * b;
}

float CSpectralFilter::Comb(float L, float M)
{
    // Every partial and bin processed widens the comb, for the rest of the block.
    mWidth = mWidth + 0.001f;
    float P = (M + mCutoff) / mWidth;
    P = (P - std::trunc(P) - 0.5f) * 2.0f;
    if (mType == kCombI)
        return L - mSlope * 0.2f * (P * P);
    return L - (1.0f - P * P) * mSlope * 0.2f;
}

// Types other than the five shape types return the level unchanged.
float CSpectralFilter::Shape(float L, float M)
{
    switch (mType) {
    case kLowPass: return LowPass<float>(L, M, false);
    case kAntiResonance: return LowPass<float>(L, M, true);
    case kHighPass: return HighPass<float>(L, M);
    case kCombI:
    case kCombII: return Comb(L, M);
    default: return L;
    }
}

float CSpectralFilter::PoleZeroChange(float theta, float L) const
{
    if (!HasPoleZero())
        return L;
    bool zeroDenominator = false;
    const double r = Response(theta, zeroDenominator);
    if (zeroDenominator)
        return L;
    return L + 0.1f * FastLog10(static_cast<float>(r)) - 0.4f - mNorm;
}

float CSpectralFilter::SineRipple(float L, int k) const
{
    // The cut depends on the partial index and the squared cutoff, not on pitch. It ranges from 0
    // to mResonance.
    return L - (1.0f - std::fabs(std::sin(static_cast<float>(k) * 6.28f * mCutoff * mCutoff))) *
                   mResonance;
}

float CSpectralFilter::Inverse(float L, float M, int k)
{
    if (mDataSet == nullptr)
        return L;
    const float at = M + mCutoff;
    // Only partial 1 refreshes the global offset. Partial 0 uses whatever offset is stored, which
    // is 0 right after SetInverse.
    if (k == 1)
        mGlobalOffset = mDataSet->GetGlobalEnvelope(at);
    // Pitches above 0.99 are set to -1, the value of kSilence.
    if (M > 0.99f)
        return -1.0f;
    return mW0 * mDataSet->GetBandEnvelope(mFrameA, at) +
           mW1 * mDataSet->GetBandEnvelope(mFrameB, at) + L + mGlobalOffset;
}

float CSpectralFilter::Analog(float L, float M) const
{
    const float f = Tables().Pitch(M);
    // x is the partial's frequency over the cutoff. At x = 0 with B = 0 the change is 0. At x = 1
    // the real part is -4, the magnitude is 16, and the change is about -0.12.
    float x = mFc > 0.0f ? f / mFc : (f > 0.0f ? kAnalogRatioLimit : 0.0f);
    if (x > kAnalogRatioLimit)
        x = kAnalogRatioLimit;
    // (1 + ix)^4 + 4B
    const float x2 = x * x;
    const float re = 1.0f - 6.0f * x2 + x2 * x2 + 4.0f * mResonance;
    const float im = 4.0f * x * (1.0f - x2);
    const float magnitude = re * re + im * im;
    return L + 0.1f * FastLog10(1.0f / magnitude);
}

float CSpectralFilter::Partial(float L, float M, int k)
{
    switch (mType) {
    case kLowPass:
    case kHighPass:
    case kCombI:
    case kCombII:
    case kAntiResonance: return Shape(L, M);
    case kSineRipple: return SineRipple(L, k);
    case kInverse: return Inverse(L, M, k);
    case kAnalog: return Analog(L, M);
    // The pitch is turned into a frequency through the tables and scaled by pi, matching the scale
    // SetPoleZero normalises at.
    case kPoleZero: return PoleZeroChange(kFastPi * Tables().Pitch(M), L);
    default: return L;
    }
}

void CSpectralFilter::Partials(float* level, const float* pitch, int first, int end)
{
    switch (mType) {
    case kLowPass:
    case kAntiResonance: {
        const bool anti = mType == kAntiResonance;
        // Low-pass, antiresonance and high-pass levels do not depend on each other, so ForEach
        // processes them in vector widths. The comb and inverse types keep state between elements
        // and stay in a scalar loop in index order.
        fvec::ForEach(first, end, [&]<typename V>(int k) {
            fvec::Store(level + k,
                        LowPass<V>(fvec::Load<V>(level + k), fvec::Load<V>(pitch + k), anti));
        });
        return;
    }
    case kHighPass:
        fvec::ForEach(first, end, [&]<typename V>(int k) {
            fvec::Store(level + k, HighPass<V>(fvec::Load<V>(level + k), fvec::Load<V>(pitch + k)));
        });
        return;
    case kCombI:
    case kCombII:
        for (int k = first; k < end; ++k)
            level[k] = Comb(level[k], pitch[k]);
        return;
    case kSineRipple:
        for (int k = first; k < end; ++k)
            level[k] = SineRipple(level[k], k);
        return;
    case kInverse:
        for (int k = first; k < end; ++k)
            level[k] = Inverse(level[k], pitch[k], k);
        return;
    case kAnalog:
        for (int k = first; k < end; ++k)
            level[k] = Analog(level[k], pitch[k]);
        return;
    case kPoleZero:
        // Without pairs the levels stay as they are.
        if (!HasPoleZero())
            return;
        for (int k = first; k < end; ++k)
            level[k] = PoleZeroChange(kFastPi * Tables().Pitch(pitch[k]), level[k]);
        return;
    default: return;
    }
}

// Each change is computed against a level of 0. replaceResidual ends up as whatever the last bin's
// NoiseBin call set.
void CSpectralFilter::NoiseBins(const float* pitch, float* change, int count, bool& replaceResidual)
{
    replaceResidual = false;
    switch (mType) {
    case kLowPass:
    case kAntiResonance: {
        const bool anti = mType == kAntiResonance;
        fvec::ForEach(0, count, [&]<typename V>(int j) {
            fvec::Store(change + j, LowPass<V>(fvec::Set<V>(0.0f), fvec::Load<V>(pitch + j), anti));
        });
        return;
    }
    case kHighPass:
        fvec::ForEach(0, count, [&]<typename V>(int j) {
            fvec::Store(change + j, HighPass<V>(fvec::Set<V>(0.0f), fvec::Load<V>(pitch + j)));
        });
        return;
    default:
        for (int j = 0; j < count; ++j)
            change[j] = NoiseBin(pitch[j], j, replaceResidual);
        return;
    }
}

float CSpectralFilter::NoiseBin(float g, int j, bool& replaceResidual)
{
    replaceResidual = false;
    switch (mType) {
    case kLowPass:
    case kHighPass:
    case kCombI:
    case kCombII:
    case kAntiResonance: return Shape(0.0f, g);
    case kSineRipple:
        return 0.0f -
               (1.0f - std::fabs(std::sin(static_cast<float>(j) * 6.28f * mCutoff * mCutoff))) *
                   mResonance;
    case kInverse: {
        if (mDataSet == nullptr)
            return 0.0f;
        const float at = g + mCutoff;
        // Bin 0 keeps the offset taken at the first partial; bin 1 takes its own.
        if (j == 1)
            mGlobalOffset = mDataSet->GetGlobalEnvelope(at);
        replaceResidual = true;
        return mW0 * mDataSet->GetBandEnvelope(mFrameA, at) +
               mW1 * mDataSet->GetBandEnvelope(mFrameB, at) + mGlobalOffset;
    }
    // Bin j sits at angle j pi / 256, so bin 256 reaches pi.
    case kPoleZero: return PoleZeroChange(static_cast<float>(j) * kFastPi / 256.0f, 0.0f);
    default: return 0.0f;
    }
}
