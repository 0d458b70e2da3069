// The reverb that all parts share: a predelay, six damped feedback lines mixed through a fixed
// 6 x 6 matrix, and two chains of six all-pass diffusers, one per output channel.
//
// Threads: Prepare runs where the engine is set up (construction, a change of sample rate);
// Design on whichever thread stores a reverb setting, without a lock (every value is one aligned
// 32-bit word, and every length is applied through its ring's mask, so a length that changes
// between two samples never addresses memory outside its line); the rest on the audio thread.
// Nothing allocates.
#pragma once

#include "engine/EngineData.h"

// The reverb's working record (all words zero after construction but the new weight, 1).
struct ReverbState
{
    int32_t PredelayLength;
    int32_t LineLength[6];
    int32_t DiffusionLengthLeft[6];
    int32_t DiffusionLengthRight[6];
    float LineGain[6];
    float DiffusionCoefLeft[6];
    float DiffusionCoefRight[6];
    float NewWeight; // 1 - damping / 2
    float OldWeight; // damping / 2
    float LineOutput[6];
    int32_t LinePosition;      // 0..16383, shared by the predelay and the six lines
    int32_t DiffusionPosition; // 0..4095
    float InputGain;           // 1.0
    int32_t Spare[2];
};
static_assert(sizeof(ReverbState) == 50 * 4);

class CReverb
{
public:
    static constexpr int kLineLength = 16384;
    static constexpr int kDiffusionLength = 4096;

    CReverb();

    // The sample rate the lengths and gains are designed for (the block length is not used).
    void Prepare(double sampleRate, int blockSize);
    // Zeroes the damping memories; the lines are ClearLines'.
    void Reset();
    void ClearLines();
    // Lengths, gains, coefficients and damping weights from the shared settings among the
    // engine's global values; positions and line outputs stay.
    void Design(const EngineWord* globals);
    // One sample: the input pair (the parts' sends) into the network, the reverberated signal
    // added into the master pair at the output level. Nothing while the reverb is off.
    void Process(const EngineWord* globals, const float (&input)[2], float (&master)[2]);
    // Clears the lines, the damping memories and the line outputs when any of them is not finite.
    void RecoverNonFinite();

    ReverbState& State() { return mState; }
    const ReverbState& State() const { return mState; }
    // Row i gives the weights of the six line outputs that feed line i.
    const float* Matrix() const { return mMatrix; }
    float* PredelayLine() { return mPredelay; }
    float* Line(int index) { return mLines[index]; }

private:
    ReverbState mState;
    double mSampleRate = 44100.0;
    float mMatrix[36];
    float mDamping[24]; // four damping memories per line
    float mPredelay[kLineLength];
    float mLines[6][kLineLength];
    float mDiffusion[12][kDiffusionLength]; // six left, six right
};
