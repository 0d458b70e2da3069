// The part's modulation effect: block preparation and the per-sample phaser, flanger and chorus.
#include "engine/ModEffect.h"

#include <cmath>
#include <cstring>

#include "engine/Constants.h"
#include "engine/Finite.h"
#include "engine/ParamNames.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"

namespace {
constexpr int kModMask = CModEffect::kLineLength - 1;

// Reading a modulation line at a fractional delay t interpolates linearly between the samples
// n - 1 and n behind the write position, n being t rounded to the nearest integer, so that both
// weights (n + 0.5 - t and t + 0.5 - n) lie in 0..1 and the read never amplifies: with truncation
// one weight would reach -0.5 and the other 1.5, and feedback near +-0.99 would make the flanger
// and chorus grow without bound. The effective delay is t - 0.5 samples.
//
// n must be at least 2 (n = 1 would read the slot about to be overwritten, the oldest sample in
// the line) and at most the line's length; at sample rates above 44.1 kHz the rate-scaled Delay
// reaches past the line, and the tap is held at its end instead of wrapping to a short delay.
constexpr float kTapMin = 1.5f;
constexpr float kTapMax = 4095.0f;

// The largest phaser coefficient the all-pass chain takes (the value its sweep reaches at
// 44.1 kHz with Delay and Depth at their maximum). Above 1 the chain is unstable.
constexpr float kPhaserCoefLimit = 0.9995f;

inline float ClampTap(float t)
{
    if (!(t >= kTapMin)) // NaN included
        return kTapMin;
    return t > kTapMax ? kTapMax : t;
}

// Reads a modulation line at a fractional delay t behind write position p.
inline float ReadTap(const float* line, int p, float t)
{
    t = ClampTap(t);
    const int n = static_cast<int>(t + 0.5f);
    const float nf = static_cast<float>(n);
    return (nf + 0.5f - t) * line[(p - n + 1) & kModMask] +
           (t + 0.5f - nf) * line[(p - n) & kModMask];
}

// An LFO phase increment: trunc(x), 0 for NaN or below 0, at most one whole cycle.
inline int32_t PhaseIncrement(float x)
{
    if (!(x > 0.0f))
        return 0;
    return x >= 16777216.0f ? 0xFFFFFF : static_cast<int32_t>(x);
}
} // namespace

CModEffect::CModEffect() : mState{}
{
    ClearLines();
}

void CModEffect::Prepare(double sampleRate, int blockSize)
{
    mRateRatio = 44100.0f / static_cast<float>(sampleRate);
    mRampScale = 1.0f / static_cast<float>(blockSize);
}

void CModEffect::Reset()
{
    mState.PhaserOutput = 0.0f;
    for (float& s : mState.PhaserState)
        s = 0.0f;
}

void CModEffect::ClearLines()
{
    std::memset(mLines, 0, sizeof(mLines));
}

void CModEffect::PrepareBlock(EngineWord* V, const CTLParameter& curves, float tempoLfoFactor)
{
    if (V[kParamMFxOn].i == 0)
        return;
    ModEffectState& s = mState;
    const float rate = V[kParamMFxRate].f;
    if (V[kParamMFxSync].i != 0) {
        const int32_t inc = PhaseIncrement(rate * tempoLfoFactor);
        for (int32_t& i : s.ModLfoIncrement)
            i = inc;
    } else {
        const float spread = Constants.ModRateSpread;
        V[kParamMFxSpread].f = spread;
        const float rates[4] = {rate, rate + spread, rate - spread, rate + 2.0f * spread};
        for (int j = 0; j < 4; ++j)
            s.ModLfoIncrement[j] = PhaseIncrement(curves.Rate(rates[j]));
    }
    for (int j = 0; j < 4; ++j) {
        s.ModLfoPhase[j] = (s.ModLfoPhase[j] + s.ModLfoIncrement[j]) & 0xFFFFFF;
        s.ModLfoValue[j] = TLLFOWaves.Wave(CTLLFOWaves::kSine, s.ModLfoPhase[j]);
    }
    // The phaser's sweep is kept on the 44.1 kHz scale so that its all-pass coefficient stays
    // below 1 whatever the rate.
    float delay = V[kParamMFxDelay].f;
    if (V[kParamMFxType].i == 0 && mRateRatio < 1.0f)
        delay *= mRateRatio;
    const float depth = V[kParamMFxDepth].f;
    for (int j = 0; j < 4; ++j) {
        const float target = delay * (1.0f + s.ModLfoValue[j] * depth) * 2047.0f;
        s.TapDelay[j][1] = (target - s.TapDelay[j][0]) * mRampScale;
    }
    s.ModFeedbackRamp = (V[kParamMFxFeedback].f - s.ModFeedback) * mRampScale;
}

void CModEffect::Process(float (&pair)[2], const EngineWord* V)
{
    if (V[kParamMFxOn].i == 0)
        return;
    ModEffectState& s = mState;
    const float lvl = V[kParamMFxLevel].f;
    const float inL = pair[0];
    const float inR = pair[1];
    const int pos = s.ModWritePos & kModMask;
    float(&lines)[4][kLineLength] = mLines;

    switch (V[kParamMFxType].i) {
    case 0: // phaser: eight first-order all-pass stages swept by tap 1
    {
        s.TapDelay[0][0] += s.TapDelay[0][1];
        s.ModFeedback += s.ModFeedbackRamp;
        float a = s.TapDelay[0][0] * 0.000244141f;
        if (!(a > -kPhaserCoefLimit))
            a = -kPhaserCoefLimit;
        else if (a > kPhaserCoefLimit)
            a = kPhaserCoefLimit;
        float u = inL + inR + s.ModFeedback * s.PhaserOutput;
        for (float& st : s.PhaserState) {
            const float w = u + a * st;
            u = st - a * w;
            st = w;
        }
        s.PhaserOutput = u;
        pair[0] = inL + u * lvl;
        pair[1] = inR + u * lvl;
        break;
    }
    case 1: // flanger: lines A (left) and C (right) at tap 1
    {
        s.TapDelay[0][0] += s.TapDelay[0][1];
        s.ModFeedback += s.ModFeedbackRamp;
        const float fb = s.ModFeedback;
        const float t = s.TapDelay[0][0];
        const float vL = ReadTap(lines[0], pos, t);
        lines[0][pos] = inL - vL * fb;
        const float vR = ReadTap(lines[2], pos, t);
        lines[2][pos] = inR - vR * fb;
        pair[0] = inL + vL * lvl;
        pair[1] = inR + vR * lvl;
        s.ModWritePos = (pos + 1) & kModMask;
        break;
    }
    case 2: // chorus: two taps per side
    {
        for (auto& tap : s.TapDelay)
            tap[0] += tap[1];
        s.ModFeedback += s.ModFeedbackRamp;
        const float fb = s.ModFeedback;
        const float q1 = ReadTap(lines[0], pos, s.TapDelay[0][0]);
        lines[0][pos] = inL - q1 * fb;
        const float q2 = ReadTap(lines[1], pos, s.TapDelay[1][0]);
        lines[1][pos] = inL - q2 * fb;
        const float q3 = ReadTap(lines[2], pos, s.TapDelay[2][0]);
        lines[2][pos] = inR - q3 * fb;
        const float q4 = ReadTap(lines[3], pos, s.TapDelay[3][0]);
        lines[3][pos] = inR - q4 * fb;
        pair[0] = inL + (q1 + q2) * lvl;
        pair[1] = inR + (q3 + q4) * lvl;
        s.ModWritePos = (pos + 1) & kModMask;
        break;
    }
    default: break;
    }
}

void CModEffect::RecoverNonFinite()
{
    if (!Finite(&mLines[0][0], sizeof(mLines) / sizeof(float)) || !Finite(mState.PhaserState) ||
        !std::isfinite(mState.PhaserOutput) || !std::isfinite(mState.ModFeedback)) {
        ClearLines();
        Reset();
    }
}
