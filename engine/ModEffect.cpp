// The part's modulation effect: block preparation and the per-sample phaser, flanger and chorus.
#include "engine/ModEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Constants.h"
#include "engine/EffectRing.h"
#include "engine/Finite.h"
#include "engine/ParamNames.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"

namespace {
// Reading a modulation line at a fractional delay t interpolates linearly between the samples
// n - 1 and n behind the write position, n being t rounded to the nearest integer, so that both
// weights (n + 0.5 - t and t + 0.5 - n) lie in 0..1 and the read never amplifies: with truncation
// one weight would reach -0.5 and the other 1.5, and feedback near +-0.99 would make the flanger
// and chorus grow without bound. The effective delay is t - 0.5 samples.
//
// n must be at least 2 (n = 1 would read the slot about to be overwritten, the oldest sample in
// the line) and at most the ring's length minus one: a longer tap is held at the ring's end
// instead of wrapping to a short delay.
constexpr float kTapMin = 1.5f;

// The phaser's sweep value per unit of all-pass coefficient.
constexpr float kSweepToCoef = 0.000244141f;

// The largest phaser coefficient the all-pass chain takes (the value its sweep reaches at
// 44.1 kHz with Delay and Depth at their maximum). Above 1 the chain is unstable.
constexpr float kPhaserCoefLimit = 0.9995f;

inline float ClampTap(float t, float tapMax)
{
    if (!(t >= kTapMin)) // NaN included
        return kTapMin;
    return t > tapMax ? tapMax : t;
}

// Reads a modulation line (a ring of mask + 1 samples) at a fractional delay t behind write
// position p.
inline float ReadTap(const float* line, int p, float t, int32_t mask)
{
    t = ClampTap(t, static_cast<float>(mask));
    const int n = static_cast<int>(t + 0.5f);
    const float nf = static_cast<float>(n);
    return (nf + 0.5f - t) * line[(p - n + 1) & mask] + (t + 0.5f - nf) * line[(p - n) & mask];
}

// An LFO phase increment: trunc(x), 0 for NaN or below 0, at most one whole cycle.
inline int32_t LfoPhaseIncrement(float x)
{
    if (!(x > 0.0f))
        return 0;
    return x >= 16777216.0f ? 0xFFFFFF : static_cast<int32_t>(x);
}
} // namespace

CModEffect::CModEffect() : mState{}
{
    // Only the ring in use is zeroed: every index into a line goes through the mask, so the
    // storage beyond it is never read until a change of rate brings it into the ring, which
    // clears the whole new ring (Prepare).
    ClearLines();
}

void CModEffect::Prepare(double sampleRate, int blockSize)
{
    if (sampleRate > 0.0) {
        mRateRatio = 44100.0f / static_cast<float>(sampleRate);
        // The read's lag of half a sample (see ReadTap) is 11.3 us at 44.1 kHz but 22.7 us at
        // 22.05 kHz and 2.6 us at 192 kHz: enough to move a chorus's comb at its top octaves
        // (0.35 rad at 5 kHz) and, with it, a bright sound's level by half a decibel.
        mTapShift = static_cast<float>(0.5 - 0.5 * sampleRate / 44100.0);
        const int32_t ring = RingFor(kLineLength, sampleRate);
        static_assert(kMaxLineLength == 8 * kLineLength, "the lines hold the ring at 192 kHz");
        if (ring - 1 != mMask) {
            // Samples a larger ring would bring back from an earlier rate are stale.
            mMask = ring - 1;
            ClearLines();
        }
    }
    if (blockSize > 0)
        mRampScale = 1.0f / static_cast<float>(blockSize);
}

// The phaser's sweep as designed for 44.1 kHz, moved to the current rate: the all-pass stage
// (z^-1 - a) / (1 - a z^-1) turns its phase by a quarter at fc with tan(pi fc / fs) =
// (1 - a) / (1 + a); the coefficient that puts fc at the same frequency in hertz follows.
float CModEffect::SweepAtRate(float sweep) const
{
    const double a = std::clamp(static_cast<double>(sweep * kSweepToCoef), 0.0,
                                static_cast<double>(kPhaserCoefLimit));
    // The angle pi fc / fs stays below a quarter turn: fc stays below the Nyquist frequency.
    const double angle =
        std::min(std::atan((1.0 - a) / (1.0 + a)) * static_cast<double>(mRateRatio), 1.5);
    const double t = std::tan(angle);
    return static_cast<float>((1.0 - t) / (1.0 + t) / static_cast<double>(kSweepToCoef));
}

void CModEffect::Reset()
{
    // The whole record, LFO phases and ramps too, as after construction: the sound after a reset
    // never depends on how long the stage ran before it.
    mState = ModEffectState{};
}

void CModEffect::ClearLines()
{
    const size_t bytes = static_cast<size_t>(mMask + 1) * sizeof(float);
    for (float* line : mLines)
        std::memset(line, 0, bytes);
}

void CModEffect::PrepareBlock(EngineWord* V, const CTLParameter& curves, float tempoLfoFactor)
{
    if (V[kParamMFxOn].i == 0)
        return;
    ModEffectState& s = mState;
    const float rate = V[kParamMFxRate].f;
    if (V[kParamMFxSync].i != 0) {
        const int32_t inc = LfoPhaseIncrement(rate * tempoLfoFactor);
        for (int32_t& i : s.ModLfoIncrement)
            i = inc;
    } else {
        const float spread = Constants.ModRateSpread;
        V[kParamMFxSpread].f = spread;
        const float rates[4] = {rate, rate + spread, rate - spread, rate + 2.0f * spread};
        for (int j = 0; j < 4; ++j)
            s.ModLfoIncrement[j] = LfoPhaseIncrement(curves.Rate(rates[j]));
    }
    for (int j = 0; j < 4; ++j) {
        s.ModLfoPhase[j] = (s.ModLfoPhase[j] + s.ModLfoIncrement[j]) & 0xFFFFFF;
        s.ModLfoValue[j] = TLLFOWaves.Wave(CTLLFOWaves::kSine, s.ModLfoPhase[j]);
    }
    // The phaser's sweep is designed on the 44.1 kHz scale (the Delay value grows with the rate
    // for the flanger and chorus) and moved to the current rate's coefficients, so the all-pass
    // frequencies stay where they are in hertz and the coefficient below 1.
    const bool movedSweep = V[kParamMFxType].i == 0 && mRateRatio != 1.0f;
    float delay = V[kParamMFxDelay].f;
    if (movedSweep)
        delay *= mRateRatio;
    const float depth = V[kParamMFxDepth].f;
    for (int j = 0; j < 4; ++j) {
        float target = delay * (1.0f + s.ModLfoValue[j] * depth) * 2047.0f;
        if (movedSweep && j == 0)
            target = SweepAtRate(target);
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
    const int32_t mask = mMask;
    const int pos = s.ModWritePos & mask;
    float(&lines)[4][kMaxLineLength] = mLines;

    switch (V[kParamMFxType].i) {
    case 0: // phaser: eight first-order all-pass stages swept by tap 1
    {
        s.TapDelay[0][0] += s.TapDelay[0][1];
        s.ModFeedback += s.ModFeedbackRamp;
        float a = s.TapDelay[0][0] * kSweepToCoef;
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
        const float vL = ReadTap(lines[0], pos, t + mTapShift, mask);
        lines[0][pos] = inL - vL * fb;
        const float vR = ReadTap(lines[2], pos, t + mTapShift, mask);
        lines[2][pos] = inR - vR * fb;
        pair[0] = inL + vL * lvl;
        pair[1] = inR + vR * lvl;
        s.ModWritePos = (pos + 1) & mask;
        break;
    }
    case 2: // chorus: two taps per side
    {
        for (auto& tap : s.TapDelay)
            tap[0] += tap[1];
        s.ModFeedback += s.ModFeedbackRamp;
        const float fb = s.ModFeedback;
        const float q1 = ReadTap(lines[0], pos, s.TapDelay[0][0] + mTapShift, mask);
        lines[0][pos] = inL - q1 * fb;
        const float q2 = ReadTap(lines[1], pos, s.TapDelay[1][0] + mTapShift, mask);
        lines[1][pos] = inL - q2 * fb;
        const float q3 = ReadTap(lines[2], pos, s.TapDelay[2][0] + mTapShift, mask);
        lines[2][pos] = inR - q3 * fb;
        const float q4 = ReadTap(lines[3], pos, s.TapDelay[3][0] + mTapShift, mask);
        lines[3][pos] = inR - q4 * fb;
        pair[0] = inL + (q1 + q2) * lvl;
        pair[1] = inR + (q3 + q4) * lvl;
        s.ModWritePos = (pos + 1) & mask;
        break;
    }
    default: break;
    }
}

void CModEffect::RecoverNonFinite()
{
    const size_t ring = static_cast<size_t>(mMask + 1);
    bool lines = true;
    for (const float* line : mLines)
        lines = lines && Finite(line, ring);
    if (!lines || !Finite(mState.PhaserState) || !std::isfinite(mState.PhaserOutput) ||
        !std::isfinite(mState.ModFeedback)) {
        ClearLines();
        Reset();
    }
}
