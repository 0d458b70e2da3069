// The spectral filter's level changes, by filter type.
#include "engine/SpectralFilter.h"

#include "engine/FastMath.h"
#include "engine/Resynator.h"
#include "engine/TLParameter.h"

#include <cmath>

const CTLParameter& CSpectralFilter::Tables() const
{
    return mTables != nullptr ? *mTables : TLParameter;
}

namespace {
// (1 - x / D): how far a pitch x into a ramp of width D still lies from its far end. A ramp of
// width 0 is only ever met at its very edge, where the level change is the one beyond the edge.
inline float RampPosition(float x, float D)
{
    return D > 0.0f ? x / D : 0.0f;
}

// Largest ratio of partial frequency to cutoff the analog low-pass takes: its fourth power still
// fits a float, and a cutoff of 0 then cuts everything above 0 Hz without 0/0.
constexpr float kAnalogRatioLimit = 1e9f;
} // namespace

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
        const double r = Response(kFastPi * poleFrequency[j], zeroDenominator);
        if (zeroDenominator)
            continue;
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
    mCutoff = shift;
    mGlobalOffset = 0.0f;
}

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

float CSpectralFilter::Shape(float L, float M)
{
    const float N = mCutoff;
    const float B = mResonance;
    const float C = mSlope;
    switch (mType) {
    case kLowPass:
    case kAntiResonance: {
        const float D = mWidth;
        if (M < N - D)
            L = L - B;
        else if (M < N)
            L = L - (1.0f - RampPosition(M - (N - D), D)) * B;
        else if (M <= N + D)
            L = mType == kLowPass ? L - (1.0f - RampPosition((N + D) - M, D)) * B
                                  : L - (1.0f - RampPosition(M - (N + D), D)) * B;
        else
            L = L - ((M - (N + D)) * C + B);
        return L + 0.24f * B;
    }
    case kHighPass: {
        const float D = mWidth;
        if (M > N + D)
            L = L - B;
        else if (M >= N)
            L = L - (1.0f - RampPosition(std::fabs((N + D) - M), D)) * B;
        else
            L = L - (N - M) * C;
        return L + 0.24f * B;
    }
    case kCombI:
    case kCombII: {
        // Every partial and bin processed widens the comb, for the rest of the block.
        mWidth = mWidth + 0.001f;
        float P = (M + N) / mWidth;
        P = (P - std::trunc(P) - 0.5f) * 2.0f;
        if (mType == kCombI)
            return L - C * 0.2f * (P * P);
        return L - (1.0f - P * P) * C * 0.2f;
    }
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

float CSpectralFilter::Partial(float L, float M, int k)
{
    switch (mType) {
    case kLowPass:
    case kHighPass:
    case kCombI:
    case kCombII:
    case kAntiResonance: return Shape(L, M);
    case kSineRipple:
        return L - (1.0f - std::fabs(std::sin(static_cast<float>(k) * 6.28f * mCutoff * mCutoff))) *
                       mResonance;
    case kInverse: {
        if (mDataSet == nullptr)
            return L;
        const float at = M + mCutoff;
        if (k == 1)
            mGlobalOffset = mDataSet->GetGlobalEnvelope(at);
        if (M > 0.99f)
            return -1.0f;
        return mW0 * mDataSet->GetBandEnvelope(mFrameA, at) +
               mW1 * mDataSet->GetBandEnvelope(mFrameB, at) + L + mGlobalOffset;
    }
    case kAnalog: {
        const float f = Tables().Pitch(M);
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
    case kPoleZero: return PoleZeroChange(kFastPi * Tables().Pitch(M), L);
    default: return L;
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
    case kPoleZero: return PoleZeroChange(static_cast<float>(j) * kFastPi / 256.0f, 0.0f);
    default: return 0.0f;
    }
}
