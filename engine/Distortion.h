// The part's distortion: a driven wave shaper (four curves) with a two-filter tone control and
// a DC tracker on its output.
//
// Threads: Prepare runs where the engine is set up (construction, a change of sample rate);
// DesignTone on whichever thread stores the tone cutoff, without a lock (every value is one
// aligned 32-bit word, picked up at the next block); Reset, PrepareBlock, Process and
// RecoverNonFinite on the audio thread. Nothing allocates.
#pragma once

#include "engine/EngineData.h"

// The distortion's working record (all words zero after construction).
struct DistortionState
{
    float ToneDesign[4]; // low-pass gain, low-pass term, high-pass gain, high-pass pole
    float ToneCoefficient[4];
    float ToneRamp[4];
    float ToneMemory[2][3]; // per channel: low-pass, high-pass, previous shaped value
    float Drive;
    float DriveRamp;
    float MakeUpGain;
    float MakeUpRamp;
    float DcEstimate[2];
};

class CDistortion
{
public:
    CDistortion();

    // The sample rate the tone filters are designed for and the engine block's length, over
    // which every ramp reaches its target.
    void Prepare(double sampleRate, int blockSize);
    // Zeroes the filter memories, DC estimates, coefficients, drive, make-up gain and their
    // ramps, as after construction; the tone design stays.
    void Reset();
    // Designs the tone filters for a cutoff in Hz.
    void DesignTone(double cutoff);
    // Block preparation from the part's value row: ramps of the tone coefficients, drive and
    // make-up gain towards their targets. Nothing while the distortion is off.
    void PrepareBlock(const EngineWord* values);
    // One sample on the effect pair (in place), while the distortion is on.
    void Process(float (&pair)[2], const EngineWord* values);
    // Zeroes the memories when any of them, the drive or the make-up gain is not finite.
    void RecoverNonFinite();

    const DistortionState& State() const { return mState; }

private:
    DistortionState mState;
    double mSampleRate = 44100.0;
    float mRampScale = 1.0f / kEngineBlockSize;
};
