// The part's delay: damping design, block preparation and the per-sample echo.
#include "engine/Delay.h"

#include <cmath>
#include <cstring>

#include "engine/EffectRing.h"
#include "engine/Finite.h"
#include "engine/ParamNames.h"

namespace {
// A delay length for a ring of mask + 1 samples: at least 1 and at most the ring minus one
// sample, so a long tempo-synchronised length stays the longest delay instead of wrapping to a
// short one.
inline int32_t DelayLength(double samples, int32_t mask)
{
    if (!(samples >= 1.0))
        return 1;
    if (samples > mask)
        return mask;
    return static_cast<int32_t>(samples);
}
} // namespace

CDelay::CDelay() : mState{}
{
    // The damping passes its input through until its first design.
    mState.DampingGain = 1.0f;
    // Only the ring in use is zeroed: every index into a line goes through the mask, so the
    // storage beyond it is never read until a change of rate brings it into the ring, which
    // clears the whole new ring (Prepare). The rest of the storage stays untouched.
    ClearLines();
}

void CDelay::Prepare(double sampleRate, int /*blockSize*/)
{
    if (!(sampleRate > 0.0))
        return;
    mSampleRate = sampleRate;
    const int32_t ring = RingFor(kLineLength, sampleRate);
    static_assert(kMaxLineLength == 8 * kLineLength, "the lines hold the ring at 192 kHz");
    if (ring - 1 != mMask) {
        // Samples a larger ring would bring back from an earlier rate are stale.
        mMask = ring - 1;
        ClearLines();
    }
}

void CDelay::Reset()
{
    mState.DampingState[0] = mState.DampingState[1] = 0.0f;
}

void CDelay::ClearLines()
{
    const size_t bytes = static_cast<size_t>(mMask + 1) * sizeof(float);
    std::memset(mLines[0], 0, bytes);
    std::memset(mLines[1], 0, bytes);
}

void CDelay::DesignDamping(double f)
{
    if (f > 22000.0) {
        mState.DampingGain = 1.0f;
        mState.DampingTerm = 0.0f;
        return;
    }
    const double fs = mSampleRate;
    const double d = 2.0 - std::cos(6.283185 * f / fs);
    const double r = std::sqrt(d * d - 1.0) - d;
    mState.DampingGain = static_cast<float>(1.0 + r);
    mState.DampingTerm = static_cast<float>(r);
}

void CDelay::PrepareBlock(const EngineWord* V, float samplesPerTick)
{
    if (V[kParamDelayOn].i == 0)
        return;
    for (int c = 0; c < 2; ++c) {
        const float d = V[kParamDelay1 + c].f;
        const double samples = V[kParamDelayMIDI].i != 0 ? static_cast<double>(d * samplesPerTick)
                                                         : static_cast<double>(d * 32768.0f + 1.0f);
        mState.DelayLength[c] = DelayLength(samples, mMask);
    }
}

void CDelay::Process(float (&pair)[2], const EngineWord* V)
{
    if (V[kParamDelayOn].i == 0)
        return;
    const int type = V[kParamDelayType].i;
    if (type < 0 || type > 2)
        return;
    DelayState& s = mState;
    float* left = mLines[0];
    float* right = mLines[1];
    const int32_t mask = mMask;
    const int pos = s.DelayWritePos & mask;
    const float fb = V[kParamDelayFeedback].f;
    const float lvl = V[kParamDelayLevel].f;
    const float inL = pair[0];
    const float inR = pair[1];

    const float dL = left[pos] * s.DampingGain - s.DampingTerm * s.DampingState[0];
    s.DampingState[0] = dL;
    const float dR = right[pos] * s.DampingGain - s.DampingTerm * s.DampingState[1];
    s.DampingState[1] = dR;
    const int writeL = (pos + s.DelayLength[0]) & mask;
    const int writeR = (pos + s.DelayLength[1]) & mask;

    switch (type) {
    case 0: // stereo
        left[writeL] = dL * fb + inL;
        right[writeR] = dR * fb + inR;
        pair[0] = inL + dL * lvl;
        pair[1] = inR + dR * lvl;
        break;
    case 1: // mono
    {
        left[writeL] = dL * fb + (inL + inR);
        right[writeR] = (inL + inR) + dR * fb;
        const float w = (dL + dR) * lvl;
        pair[0] = inL + w;
        pair[1] = inR + w;
        break;
    }
    default: // cross: the left line feeds the right one, the right line feeds back into the left
        right[writeR] = dL;
        left[writeL] = (inL + inR) + dR * fb;
        pair[0] = inL + dL * lvl;
        pair[1] = inR + dR * lvl;
        break;
    }
    s.DelayWritePos = (pos + 1) & mask;
}

void CDelay::RecoverNonFinite()
{
    const size_t ring = static_cast<size_t>(mMask + 1);
    if (!Finite(mLines[0], ring) || !Finite(mLines[1], ring) || !Finite(mState.DampingState)) {
        ClearLines();
        Reset();
    }
}
