// The spectral filter of one voice and block: the level change that each filter type applies to a
// partial at a given absolute pitch, and to a bin of the voice's noise spectrum.
//
// Levels are in the level unit (decibels / 100), pitches in the log-frequency unit. The engine
// sets the filter up once per voice and block (Begin, then SetPoleZero and SetInverse where they
// apply), runs the partials in ascending order and then the noise bins in ascending order: the
// comb types widen their spacing with every partial and bin they process, and the inverse filter
// takes its normalisation from partial 1 and from bin 1. Audio thread; no allocation.
#pragma once

#include <cstdint>

class CResynator;
class CTLParameter;

class CSpectralFilter
{
public:
    enum EType : int32_t
    {
        kLowPass = 0,
        kHighPass = 1,
        kCombI = 2,
        kCombII = 3,
        kAntiResonance = 4,
        kSineRipple = 5,
        kInverse = 6,
        kAnalog = 7,
        kPoleZero = 8,
        kNoFilter = 100
    };
    static constexpr int kMaxPairs = 8;

    // cutoff N, width D, resonance B, slope C (level units per log-frequency unit), and the
    // normalised cutoff fc (the cutoff as a phase step relative to the Nyquist frequency) of the
    // analog low-pass. Clears the pole-zero pairs and the inverse filter's context.
    void Begin(int32_t type, float cutoff, float width, float resonance, float slope,
               float normalisedCutoff);
    // The curves that turn pitches into phase steps: the engine's own (its sample rate); the
    // process-wide ones until set.
    void SetTables(const CTLParameter& tables) { mTables = &tables; }

    // The pole-zero pairs as complex positions, and the angles (as fractions of the Nyquist
    // frequency) at which the poles sit; computes the normalisation from the poles. count
    // outside 1..8 leaves no pairs, and then the pole-zero type changes nothing.
    void SetPoleZero(int count, const double* zeroRe, const double* zeroIm, const double* poleRe,
                     const double* poleIm, const float* poleFrequency);

    // The data set's spectral envelopes for the inverse filter, read at rows frameA and frameB
    // with weights w0 and w1; shift is the filter's shift of the envelope (and becomes the
    // cutoff for the rest of the block).
    void SetInverse(const CResynator* dataSet, int32_t frameA, int32_t frameB, float w0, float w1,
                    float shift);

    // The level of partial k (1..510) at absolute pitch M, starting from level L.
    float Partial(float L, float M, int k);
    // Partial(level[k], pitch[k], k) into level[k] for k = first .. end - 1 in ascending order,
    // with the filter type chosen once; the band filters run four partials at a time.
    void Partials(float* level, const float* pitch, int first, int end);
    // The level change of noise bin j (0..255) at pitch g, starting from level 0.
    // replaceResidual is set when the filter replaces the bin's residual magnitude by 0.1.
    float NoiseBin(float g, int j, bool& replaceResidual);
    // NoiseBin(pitch[j], j, ...) into change[j] for j = 0 .. count - 1 in ascending order, with the
    // filter type chosen once.
    void NoiseBins(const float* pitch, float* change, int count, bool& replaceResidual);

    // |prod (1 - z e^(-i theta))|^2 / |prod (1 - p e^(-i theta))|^2 over the pairs, with the sine
    // and cosine of theta from the engine's polynomials and the products in double precision.
    // zeroDenominator is set (and 0 returned) when the denominator vanishes.
    double Response(float theta, bool& zeroDenominator) const;

    int32_t Type() const { return mType; }
    float Cutoff() const { return mCutoff; }
    float Width() const { return mWidth; }
    float Resonance() const { return mResonance; }
    float Slope() const { return mSlope; }
    float Norm() const { return mNorm; }
    bool HasPoleZero() const { return mPairs > 0 && mNorm > kNoNorm; }

private:
    static constexpr float kNoNorm = -1000.0f;

    // Types 0 to 4: the level change of the band filters and the combs at absolute pitch M.
    float Shape(float L, float M);
    // The band filters over float or four-lane vectors (FloatVector.h), the comb one at a time.
    template <typename V> V LowPass(V L, V M, bool antiResonance) const;
    template <typename V> V HighPass(V L, V M) const;
    float Comb(float L, float M);
    float SineRipple(float L, int k) const;
    float Inverse(float L, float M, int k);
    float Analog(float L, float M) const;
    float PoleZeroChange(float theta, float L) const;

    int32_t mType = kNoFilter;
    float mCutoff = 0.0f;
    float mWidth = 0.0f;
    float mResonance = 0.0f;
    float mSlope = 0.0f;
    float mFc = 0.0f;

    int mPairs = 0;
    double mZeroRe[kMaxPairs] = {};
    double mZeroIm[kMaxPairs] = {};
    double mPoleRe[kMaxPairs] = {};
    double mPoleIm[kMaxPairs] = {};
    float mNorm = kNoNorm;

    const CResynator* mDataSet = nullptr;
    int32_t mFrameA = 0;
    int32_t mFrameB = 0;
    float mW0 = 1.0f;
    float mW1 = 0.0f;
    float mGlobalOffset = 0.0f; // the negated global envelope at the first partial, then bin 1
    const CTLParameter& Tables() const;
    const CTLParameter* mTables = nullptr;
};
