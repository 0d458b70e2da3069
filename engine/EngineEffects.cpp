// The part's insert effects (distortion, delay, modulation effect), their block preparation, and
// the shared reverb.
//
// Everything here runs on the audio thread, per sample or once per block, on fixed rings
// addressed by masks; nothing allocates. Coefficients designed by the parameter interface are
// read as they are at the moment of use.
#include "engine/Engine.h"

#include <cstring>

#include "common/sys/GlobalData.h"
#include "engine/Constants.h"
#include "engine/ParamNames.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"
#include "engine/TLShapes.h"

namespace {
constexpr int kDelayMask = 0x7FFF;
constexpr int kModMask = 0xFFF;
constexpr int kReverbLineMask = 0x3FFF;
constexpr int kDiffusionMask = 0xFFF;
constexpr float kRampScale = 1.0f / kEngineBlockSize;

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

// A delay length for the 32,768-sample line: at least 1 and at most the line minus one sample, so
// a long tempo-synchronised length stays the longest delay instead of wrapping to a short one.
inline int32_t DelayLength(double samples)
{
    if (!(samples >= 1.0))
        return 1;
    if (samples > kDelayMask)
        return kDelayMask;
    return static_cast<int32_t>(samples);
}

// An LFO phase increment: trunc(x), 0 for NaN or below 0, at most one whole cycle.
inline int32_t PhaseIncrement(float x)
{
    if (!(x > 0.0f))
        return 0;
    return x >= 16777216.0f ? 0xFFFFFF : static_cast<int32_t>(x);
}
} // namespace

void CEngine::UpdateEffects()
{
    // The engine's sample rate: the phaser's sweep is kept on the 44.1 kHz scale so that its
    // all-pass coefficient stays below 1 whatever the rate.
    const float rateRatio = 44100.0f / static_cast<float>(TLParameter.SampleRate());

    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p || PartActive[p] != 1)
            continue;
        EngineWord* V = Data.ValueRow[p];
        PartState& s = Data.PartStates[p];

        // 1. Modulation effect.
        if (V[kParamMFxOn].i != 0) {
            const float rate = V[kParamMFxRate].f;
            if (V[kParamMFxSync].i != 0) {
                const int32_t inc = PhaseIncrement(rate * TempoLfoFactor);
                for (int32_t& i : s.ModLfoIncrement)
                    i = inc;
            } else {
                const float spread = Constants.ModRateSpread;
                V[kParamMFxSpread].f = spread;
                const float rates[4] = {rate, rate + spread, rate - spread, rate + 2.0f * spread};
                for (int j = 0; j < 4; ++j)
                    s.ModLfoIncrement[j] = PhaseIncrement(TLParameter.Rate(rates[j]));
            }
            for (int j = 0; j < 4; ++j) {
                s.ModLfoPhase[j] = (s.ModLfoPhase[j] + s.ModLfoIncrement[j]) & 0xFFFFFF;
                s.ModLfoValue[j] = TLLFOWaves.Wave(CTLLFOWaves::kSine, s.ModLfoPhase[j]);
            }
            float delay = V[kParamMFxDelay].f;
            if (V[kParamMFxType].i == 0 && rateRatio < 1.0f)
                delay *= rateRatio;
            const float depth = V[kParamMFxDepth].f;
            for (int j = 0; j < 4; ++j) {
                const float target = delay * (1.0f + s.ModLfoValue[j] * depth) * 2047.0f;
                s.TapDelay[j][1] = (target - s.TapDelay[j][0]) * kRampScale;
            }
            s.ModFeedbackRamp = (V[kParamMFxFeedback].f - s.ModFeedback) * kRampScale;
        }

        // 2. Delay.
        if (V[kParamDelayOn].i != 0) {
            for (int c = 0; c < 2; ++c) {
                const float d = V[kParamDelay1 + c].f;
                const double samples = V[kParamDelayMIDI].i != 0
                                           ? static_cast<double>(d * SamplesPerTick)
                                           : static_cast<double>(d * 32768.0f + 1.0f);
                s.DelayLength[c] = DelayLength(samples);
            }
        }

        // 3. Distortion.
        if (V[kParamDistOn].i != 0) {
            const float level = V[kParamDistLevel].f;
            const float targets[4] = {level * s.ToneDesign[0], s.ToneDesign[1],
                                      level * s.ToneDesign[2], s.ToneDesign[3]};
            for (int j = 0; j < 4; ++j)
                s.ToneRamp[j] = (targets[j] - s.ToneCoefficient[j]) * kRampScale;
            const float drive = V[kParamDistDrive].f;
            s.DriveRamp = (drive - s.Drive) * kRampScale;
            const float makeUp = drive < 1.0f ? 1.0f / (drive + 0.01f) : 1.0f;
            s.MakeUpRamp = (makeUp - s.MakeUpGain) * kRampScale;
        }
    }
}

void CEngine::ProcessDistortion()
{
    constexpr int p = 0;
    const EngineWord* V = Data.ValueRow[p];
    if (V[kParamDistOn].i == 0)
        return;
    PartState& s = Data.PartStates[p];

    for (int j = 0; j < 4; ++j)
        s.ToneCoefficient[j] += s.ToneRamp[j];
    s.Drive += s.DriveRamp;
    s.MakeUpGain += s.MakeUpRamp;

    const float x = EffectPair[0] + EffectPair[1];
    int type = V[kParamDistType].i;
    if (type < 0 || type > 2)
        type = 3;
    float shaped;
    if (type <= 1)
        shaped = TLShapes.Shape(type, s.Drive * 16384.0f * x);
    else
        shaped = TLShapes.Shape(type, s.Drive * 2048.0f * x) * s.MakeUpGain;

    const float lpGain = s.ToneCoefficient[0];
    const float lpTerm = s.ToneCoefficient[1];
    const float hpGain = s.ToneCoefficient[2];
    const float hpPole = s.ToneCoefficient[3];
    const float tone = V[kParamDistTone].f;
    for (int c = 0; c < 2; ++c) {
        float* m = s.ToneMemory[c]; // low-pass, high-pass, previous shaped value
        m[0] = shaped * lpGain - lpTerm * m[0];
        m[1] = (shaped - m[2]) * hpGain + hpPole * m[1];
        m[2] = shaped;
        const float o = 2.0f * tone * m[1] + (1.0f - tone) * m[0] + 1e-7f;
        s.DcEstimate[c] = s.DcEstimate[c] * 0.9995f + o * 0.0005f;
        EffectPair[c] = o - s.DcEstimate[c];
    }
}

void CEngine::ProcessDelay(int part)
{
    if (part < 0 || part >= kEngineParts)
        return;
    const EngineWord* V = Data.ValueRow[part];
    if (V[kParamDelayOn].i == 0)
        return;
    const int type = V[kParamDelayType].i;
    if (type < 0 || type > 2)
        return;
    PartState& s = Data.PartStates[part];
    float* left = DelayLines[part][0];
    float* right = DelayLines[part][1];
    const int pos = s.DelayWritePos & kDelayMask;
    const float fb = V[kParamDelayFeedback].f;
    const float lvl = V[kParamDelayLevel].f;
    const float inL = EffectPair[0];
    const float inR = EffectPair[1];

    const float dL = left[pos] * s.DampingGain - s.DampingTerm * s.DampingState[0];
    s.DampingState[0] = dL;
    const float dR = right[pos] * s.DampingGain - s.DampingTerm * s.DampingState[1];
    s.DampingState[1] = dR;
    const int writeL = (pos + s.DelayLength[0]) & kDelayMask;
    const int writeR = (pos + s.DelayLength[1]) & kDelayMask;

    switch (type) {
    case 0: // stereo
        left[writeL] = dL * fb + inL;
        right[writeR] = dR * fb + inR;
        EffectPair[0] = inL + dL * lvl;
        EffectPair[1] = inR + dR * lvl;
        break;
    case 1: // mono
    {
        left[writeL] = dL * fb + (inL + inR);
        right[writeR] = (inL + inR) + dR * fb;
        const float w = (dL + dR) * lvl;
        EffectPair[0] = inL + w;
        EffectPair[1] = inR + w;
        break;
    }
    default: // cross: the left line feeds the right one, the right line feeds back into the left
        right[writeR] = dL;
        left[writeL] = (inL + inR) + dR * fb;
        EffectPair[0] = inL + dL * lvl;
        EffectPair[1] = inR + dR * lvl;
        break;
    }
    s.DelayWritePos = (pos + 1) & kDelayMask;
}

void CEngine::ProcessModEffect(int part)
{
    if (part < 0 || part >= kEngineParts)
        return;
    const EngineWord* V = Data.ValueRow[part];
    if (V[kParamMFxOn].i == 0)
        return;
    PartState& s = Data.PartStates[part];
    const float lvl = V[kParamMFxLevel].f;
    const float inL = EffectPair[0];
    const float inR = EffectPair[1];
    const int pos = s.ModWritePos & kModMask;
    float(&lines)[4][4096] = ModLines[part];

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
        EffectPair[0] = inL + u * lvl;
        EffectPair[1] = inR + u * lvl;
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
        EffectPair[0] = inL + vL * lvl;
        EffectPair[1] = inR + vR * lvl;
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
        EffectPair[0] = inL + (q1 + q2) * lvl;
        EffectPair[1] = inR + (q3 + q4) * lvl;
        s.ModWritePos = (pos + 1) & kModMask;
        break;
    }
    default: break;
    }
}

void CEngine::ProcessReverb()
{
    if (Data.GlobalValues[kGlobalReverbOn].i == 0)
        return;
    ReverbState& r = Data.Reverb;
    const int p = r.LinePosition & kReverbLineMask;
    const int q = r.DiffusionPosition & kDiffusionMask;
    const float newWeight = r.NewWeight;
    const float oldWeight = r.OldWeight;

    // 1. Predelay.
    const float a = ReverbPredelayLine[p];
    ReverbPredelayLine[(p + r.PredelayLength) & kReverbLineMask] =
        (ReverbInput[0] + ReverbInput[1] + 1e-7f) * r.InputGain;

    // 2. Damped line outputs.
    float y[6];
    for (int i = 0; i < 6; ++i) {
        float* m = &ReverbDamping[4 * i];
        const float x0 = ReverbLines[i][p];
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
        const float* row = &ReverbMatrix[6 * i];
        float sum = a * r.LineGain[i];
        for (int j = 0; j < 6; ++j)
            sum += row[j] * y[j];
        ReverbLines[i][(p + r.LineLength[i]) & kReverbLineMask] = sum;
    }

    // 4. Diffusion input.
    const float u = a + (y[0] + y[1] + y[2] + y[3] + y[4] + y[5]) * r.InputGain;

    // 5, 6. Two chains of six all-pass diffusers.
    const float outputLevel = Data.GlobalValues[kGlobalReverb].f;
    for (int side = 0; side < 2; ++side) {
        const int32_t* lengths = side == 0 ? r.DiffusionLengthLeft : r.DiffusionLengthRight;
        const float* coefs = side == 0 ? r.DiffusionCoefLeft : r.DiffusionCoefRight;
        float x = u;
        for (int k = 0; k < 6; ++k) {
            float* line = ReverbDiffusionLines[6 * side + k];
            const float d = line[q];
            const float w = x + coefs[k] * d;
            line[(q + lengths[k]) & kDiffusionMask] = w;
            x = coefs[k] * w - d;
        }
        Master[side] += x * outputLevel;
    }

    // 7. Positions.
    r.LinePosition = (p + 1) & kReverbLineMask;
    r.DiffusionPosition = (q + 1) & kDiffusionMask;
}

void CEngine::ClearEffects()
{
    std::memset(DelayLines[0], 0, sizeof(DelayLines[0]));
    std::memset(ModLines[0], 0, sizeof(ModLines[0]));
    std::memset(ReverbPredelayLine, 0, sizeof(ReverbPredelayLine));
    std::memset(ReverbLines, 0, sizeof(ReverbLines));
    std::memset(ReverbDiffusionLines, 0, sizeof(ReverbDiffusionLines));
}
