// The part's modulation effect: a phaser (eight swept all-pass stages), a flanger or a chorus
// (four taps on four 4,096-sample lines), each driven by four sine LFOs.
//
// Threads: Prepare runs where the engine is set up (construction, a change of sample rate); the
// rest on the audio thread. Nothing allocates.
#pragma once

#include "engine/EngineData.h"

class CTLParameter;

// The modulation effect's working record (all words zero after construction).
struct ModEffectState
{
    int32_t ModLfoIncrement[4];
    int32_t ModLfoPhase[4];
    float ModLfoValue[4];
    float TapDelay[4][2]; // per tap: delay in samples (phaser: sweep position), ramp
    float ModFeedback;
    float ModFeedbackRamp;
    int32_t ModWritePos; // 0..4095
    float PhaserOutput;
    float PhaserState[8];
};

class CModEffect
{
public:
    static constexpr int kLineLength = 4096;

    CModEffect();

    // The sample rate (the phaser's sweep is kept on the 44.1 kHz scale) and the engine block's
    // length, over which every ramp reaches its target.
    void Prepare(double sampleRate, int blockSize);
    // Zeroes the phaser's memories; the lines are ClearLines'.
    void Reset();
    void ClearLines();
    // Block preparation from the part's value row: LFO increments (from the engine's rate curve,
    // or tempo-synchronised from its LFO factor), phases and values, tap and feedback ramps.
    // Writes the spread it uses into the row. Nothing while the effect is off.
    void PrepareBlock(EngineWord* values, const CTLParameter& curves, float tempoLfoFactor);
    // One sample on the effect pair (in place), while the effect is on.
    void Process(float (&pair)[2], const EngineWord* values);
    // Clears the lines and the phaser's memories when any of them or the feedback is not finite.
    void RecoverNonFinite();

    ModEffectState& State() { return mState; }
    const ModEffectState& State() const { return mState; }
    float* Line(int index) { return mLines[index & 3]; }

private:
    ModEffectState mState;
    float mRateRatio = 1.0f; // 44,100 / the sample rate
    float mRampScale = 1.0f / kEngineBlockSize;
    float mLines[4][kLineLength]; // A and B fed from the left input, C and D from the right
};
