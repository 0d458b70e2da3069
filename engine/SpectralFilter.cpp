// The spectral filter's level changes, by filter type.
#include "engine/SpectralFilter.h"

#include "engine/FastMath.h"
#include "engine/Resynator.h"
#include "engine/TLParameter.h"

#include <cmath>

const CTLParameter& CSpectralFilter::Tables() const
{
    return m_tables != nullptr ? *m_tables : TLParameter;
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
    m_type = type;
    m_cutoff = cutoff;
    m_width = width;
    m_resonance = resonance;
    m_slope = slope;
    m_fc = normalisedCutoff;
    m_pairs = 0;
    m_norm = kNoNorm;
    m_dataSet = nullptr;
    m_globalOffset = 0.0f;
}

void CSpectralFilter::SetPoleZero(int count, const double* zeroRe, const double* zeroIm,
                                  const double* poleRe, const double* poleIm,
                                  const float* poleFrequency)
{
    m_pairs = 0;
    m_norm = kNoNorm;
    if (count < 1 || count > kMaxPairs)
        return;
    m_pairs = count;
    for (int j = 0; j < count; ++j) {
        m_zeroRe[j] = zeroRe[j];
        m_zeroIm[j] = zeroIm[j];
        m_poleRe[j] = poleRe[j];
        m_poleIm[j] = poleIm[j];
    }
    // The response is normalised by its largest value at the poles' own frequencies.
    for (int j = 0; j < count; ++j) {
        bool zeroDenominator = false;
        const double r = Response(kFastPi * poleFrequency[j], zeroDenominator);
        if (zeroDenominator)
            continue;
        const float level = 0.1f * FastLog10(static_cast<float>(r)) - 0.4f;
        if (level > m_norm)
            m_norm = level;
    }
}

void CSpectralFilter::SetInverse(const CResynator* dataSet, int32_t frameA, int32_t frameB,
                                 float w0, float w1, float shift)
{
    m_dataSet = dataSet;
    m_frameA = frameA;
    m_frameB = frameB;
    m_w0 = w0;
    m_w1 = w1;
    m_cutoff = shift;
    m_globalOffset = 0.0f;
}

double CSpectralFilter::Response(float theta, bool& zeroDenominator) const
{
    const double c = FastCos(theta);
    const double s = FastSin(theta);
    // e^(-i theta) = (c, -s); each factor 1 - w e^(-i theta) = (1 - (wr c + wi s), -(wi c - wr s)).
    double numRe = 1.0, numIm = 0.0, denRe = 1.0, denIm = 0.0;
    for (int k = 0; k < m_pairs; ++k) {
        const double zr = 1.0 - (m_zeroRe[k] * c + m_zeroIm[k] * s);
        const double zi = -(m_zeroIm[k] * c - m_zeroRe[k] * s);
        const double nr = numRe * zr - numIm * zi;
        numIm = numRe * zi + numIm * zr;
        numRe = nr;
        const double pr = 1.0 - (m_poleRe[k] * c + m_poleIm[k] * s);
        const double pi = -(m_poleIm[k] * c - m_poleRe[k] * s);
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
    const float N = m_cutoff;
    const float B = m_resonance;
    const float C = m_slope;
    switch (m_type) {
    case kLowPass:
    case kAntiResonance: {
        const float D = m_width;
        if (M < N - D)
            L = L - B;
        else if (M < N)
            L = L - (1.0f - RampPosition(M - (N - D), D)) * B;
        else if (M <= N + D)
            L = m_type == kLowPass ? L - (1.0f - RampPosition((N + D) - M, D)) * B
                                   : L - (1.0f - RampPosition(M - (N + D), D)) * B;
        else
            L = L - ((M - (N + D)) * C + B);
        return L + 0.24f * B;
    }
    case kHighPass: {
        const float D = m_width;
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
        m_width = m_width + 0.001f;
        float P = (M + N) / m_width;
        P = (P - std::trunc(P) - 0.5f) * 2.0f;
        if (m_type == kCombI)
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
    return L + 0.1f * FastLog10(static_cast<float>(r)) - 0.4f - m_norm;
}

float CSpectralFilter::Partial(float L, float M, int k)
{
    switch (m_type) {
    case kLowPass:
    case kHighPass:
    case kCombI:
    case kCombII:
    case kAntiResonance: return Shape(L, M);
    case kSineRipple:
        return L -
               (1.0f - std::fabs(std::sin(static_cast<float>(k) * 6.28f * m_cutoff * m_cutoff))) *
                   m_resonance;
    case kInverse: {
        if (m_dataSet == nullptr)
            return L;
        const float at = M + m_cutoff;
        if (k == 1)
            m_globalOffset = m_dataSet->GetGlobalEnvelope(at);
        if (M > 0.99f)
            return -1.0f;
        return m_w0 * m_dataSet->GetBandEnvelope(m_frameA, at) +
               m_w1 * m_dataSet->GetBandEnvelope(m_frameB, at) + L + m_globalOffset;
    }
    case kAnalog: {
        const float f = Tables().Pitch(M);
        float x = m_fc > 0.0f ? f / m_fc : (f > 0.0f ? kAnalogRatioLimit : 0.0f);
        if (x > kAnalogRatioLimit)
            x = kAnalogRatioLimit;
        // (1 + ix)^4 + 4B
        const float x2 = x * x;
        const float re = 1.0f - 6.0f * x2 + x2 * x2 + 4.0f * m_resonance;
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
    switch (m_type) {
    case kLowPass:
    case kHighPass:
    case kCombI:
    case kCombII:
    case kAntiResonance: return Shape(0.0f, g);
    case kSineRipple:
        return 0.0f -
               (1.0f - std::fabs(std::sin(static_cast<float>(j) * 6.28f * m_cutoff * m_cutoff))) *
                   m_resonance;
    case kInverse: {
        if (m_dataSet == nullptr)
            return 0.0f;
        const float at = g + m_cutoff;
        // Bin 0 keeps the offset taken at the first partial; bin 1 takes its own.
        if (j == 1)
            m_globalOffset = m_dataSet->GetGlobalEnvelope(at);
        replaceResidual = true;
        return m_w0 * m_dataSet->GetBandEnvelope(m_frameA, at) +
               m_w1 * m_dataSet->GetBandEnvelope(m_frameB, at) + m_globalOffset;
    }
    case kPoleZero: return PoleZeroChange(static_cast<float>(j) * kFastPi / 256.0f, 0.0f);
    default: return 0.0f;
    }
}
