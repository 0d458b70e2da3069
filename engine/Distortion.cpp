// The part's distortion: tone-filter design, block preparation and the per-sample shaper.
#include "engine/Distortion.h"

#include <algorithm>
#include <cmath>

#include "engine/BiQuad.h"
#include "engine/Finite.h"
#include "engine/ParamNames.h"
#include "engine/TLShapes.h"

CDistortion::CDistortion() : mState{} { }

void CDistortion::Prepare(double sampleRate, int blockSize)
{
    mSampleRate = sampleRate;
    mRampScale = 1.0f / static_cast<float>(blockSize);
}

void CDistortion::Reset()
{
    // Everything but the tone design returns to its state after construction: the first block
    // then ramps the coefficients, drive and make-up gain up from zero as a new stage's does.
    const DistortionState before = mState;
    mState = DistortionState{};
    for (int j = 0; j < 4; ++j)
        mState.ToneDesign[j] = before.ToneDesign[j];
}

void CDistortion::DesignTone(double cutoff)
{
    const double fs = mSampleRate;
    // The cutoff reaches 10 kHz: above the Nyquist frequency of low rates the high-pass term
    // g would leave -1..1 and the tone filter would diverge. It is held just below it.
    const double f = std::min(cutoff, static_cast<double>(CBiQuad::kHighestCorner) * fs);
    const double d = 2.0 - std::cos(6.283185 * f / fs);
    const double r = std::sqrt(d * d - 1.0) - d;
    double g = 1.0 - f / (fs * 0.5);
    double hpGain = 2.0 - g;
    if (fs != 44100.0) {
        // The high-pass's pole, 1 - f / (fs / 2), and its gain 2 - g are not a design in hertz:
        // at 22.05 kHz the stage passed its top 0.7 dB louder than at 44.1 kHz and at 192 kHz
        // 0.6 dB quieter, which moved every Drive program's level with the rate. At any other
        // rate the 44.1 kHz stage is carried over through its analog form (the bilinear map):
        // the same corner in hertz and the same gain at the top of the band.
        const double f44 = std::min(cutoff, static_cast<double>(CBiQuad::kHighestCorner) * 44100.0);
        const double g44 = 1.0 - f44 / 22050.0;
        const double top = (2.0 - g44) * 2.0 / (1.0 + g44);
        const double corner = 44100.0 * (1.0 - g44) / (1.0 + g44) / fs;
        g = (1.0 - corner) / (1.0 + corner);
        hpGain = top * (1.0 + g) / 2.0;
    }
    mState.ToneDesign[0] = static_cast<float>(1.0 + r);
    mState.ToneDesign[1] = static_cast<float>(r);
    mState.ToneDesign[2] = static_cast<float>(hpGain);
    mState.ToneDesign[3] = static_cast<float>(g);
}

void CDistortion::PrepareBlock(const EngineWord* V)
{
    if (V[kParamDistOn].i == 0)
        return;
    DistortionState& s = mState;
    const float level = V[kParamDistLevel].f;
    const float targets[4] = {level * s.ToneDesign[0], s.ToneDesign[1], level * s.ToneDesign[2],
                              s.ToneDesign[3]};
    for (int j = 0; j < 4; ++j)
        s.ToneRamp[j] = (targets[j] - s.ToneCoefficient[j]) * mRampScale;
    const float drive = V[kParamDistDrive].f;
    s.DriveRamp = (drive - s.Drive) * mRampScale;
    const float makeUp = drive < 1.0f ? 1.0f / (drive + 0.01f) : 1.0f;
    s.MakeUpRamp = (makeUp - s.MakeUpGain) * mRampScale;
}

void CDistortion::Process(float (&pair)[2], const EngineWord* V)
{
    if (V[kParamDistOn].i == 0)
        return;
    DistortionState& s = mState;

    for (int j = 0; j < 4; ++j)
        s.ToneCoefficient[j] += s.ToneRamp[j];
    s.Drive += s.DriveRamp;
    s.MakeUpGain += s.MakeUpRamp;

    const float x = pair[0] + pair[1];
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
        pair[c] = o - s.DcEstimate[c];
    }
}

void CDistortion::RecoverNonFinite()
{
    const DistortionState& s = mState;
    const float tone[] = {s.ToneMemory[0][0], s.ToneMemory[0][1], s.ToneMemory[0][2],
                          s.ToneMemory[1][0], s.ToneMemory[1][1], s.ToneMemory[1][2],
                          s.DcEstimate[0],    s.DcEstimate[1],    s.Drive,
                          s.MakeUpGain};
    if (!Finite(tone))
        Reset();
}
