// The part's modulation effect: a phaser (eight swept all-pass stages), a flanger or a chorus
// (four taps on four lines), each driven by four sine LFOs. The lines hold 4,096 samples at
// 44.1 kHz and below and grow with the rate (to a power of two, up to 192 kHz); the phaser's
// sweep keeps its frequencies in hertz.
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
    int32_t ModWritePos; // within the ring
    float PhaserOutput;
    float PhaserState[8];
};

class CModEffect
{
public:
    // The ring at 44.1 kHz and below, and the storage for the highest rate (192 kHz).
    static constexpr int kLineLength = 4096;
    static constexpr int kMaxLineLength = 8 * kLineLength;

    CModEffect();

    // The sample rate (sizes the ring; clears the ring's part of the lines when its size changes,
    // storage beyond the ring is never read) and the engine
    // block's length, over which every ramp reaches its target. Called while the host has
    // processing stopped (construction, a change of sample rate).
    void Prepare(double sampleRate, int blockSize);
    // Returns the working record (LFO phases, taps, feedback, ramps, the phaser's memories) to
    // its state after construction; the lines are ClearLines'.
    void Reset();
    // Zeroes the part of the lines that the current rate uses.
    void ClearLines();
    // Samples in each line's ring at the current rate.
    int Ring() const { return mMask + 1; }
    // Block preparation from the part's value row: LFO increments (from the engine's rate curve,
    // or tempo-synchronised from its LFO factor), phases and values, tap and feedback ramps.
    // Writes the spread it uses into the row. Nothing while the effect is off.
    void PrepareBlock(EngineWord* values, const CTLParameter& curves, float tempoLfoFactor);
    // One sample on the effect pair (in place), while the effect is on.
    void Process(float (&pair)[2], const EngineWord* values);
    // Clears the lines and the phaser's memories when any of them or the feedback is not finite.
    void RecoverNonFinite();

    const ModEffectState& State() const { return mState; }

private:
    float SweepAtRate(float sweep) const;

    ModEffectState mState;
    float mRateRatio = 1.0f; // 44,100 / the sample rate
    // Added to every flanger and chorus tap: the read lags its tap by half a sample, which at
    // 44.1 kHz is part of the sound; at other rates the tap is moved so the lag keeps that time.
    float mTapShift = 0.0f;
    float mRampScale = 1.0f / kEngineBlockSize;
    int32_t mMask = kLineLength - 1;
    float mLines[4][kMaxLineLength]; // A and B fed from the left input, C and D from the right
};
