// The reverb that all parts share: a predelay, six damped feedback lines mixed through a fixed
// 6 x 6 matrix, and two chains of six all-pass diffusers, one per output channel.
//
// Lengths are designed in time, so a room sounds the same at every sample rate: at 44.1 kHz the
// rings hold 16,384 and 4,096 samples; at higher rates they grow by the same factor as the rate
// (up to 192 kHz, rounded up to a power of two), and the damping keeps its response in hertz.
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
    int32_t LinePosition;      // within the line ring, shared by the predelay and the six lines
    int32_t DiffusionPosition; // within the diffusion ring
    float InputGain;           // 1.0
    int32_t Spare[2];
};
static_assert(sizeof(ReverbState) == 50 * 4);

class CReverb
{
public:
    // Ring lengths at 44.1 kHz and below, and the storage for the highest rate (192 kHz).
    static constexpr int kLineLength = 16384;
    static constexpr int kDiffusionLength = 4096;
    static constexpr int kMaxLineLength = 8 * kLineLength;
    static constexpr int kMaxDiffusionLength = 8 * kDiffusionLength;
    static constexpr double kHighestRate = 192000.0;

    CReverb();

    // The sample rate the lengths and gains are designed for (the block length is not used):
    // sizes the rings in use and clears their part of the lines when their size changes
    // (storage beyond the rings is never read). Called while the
    // host has processing stopped (construction, a change of sample rate).
    void Prepare(double sampleRate, int blockSize);
    // Zeroes the damping memories; the lines are ClearLines'.
    void Reset();
    // Zeroes the part of every line that the current rate uses.
    void ClearLines();
    // Lengths, gains, coefficients and damping weights from the shared settings among the
    // engine's global values; positions and line outputs stay.
    void Design(const EngineWord* globals);
    // One sample: the input pair (the parts' sends) into the network, the reverberated signal
    // added into the master pair at the output level. Nothing while the reverb is off.
    void Process(const EngineWord* globals, const float (&input)[2], float (&master)[2]);
    // Clears the lines, the damping memories and the line outputs when any of them is not finite.
    void RecoverNonFinite();

    const ReverbState& State() const { return mState; }
    // Row i gives the weights of the six line outputs that feed line i.
    const float* Matrix() const { return mMatrix; }
    // Samples in the predelay and feedback rings and in each diffusion ring at the current rate.
    int LineRing() const { return mLineMask + 1; }
    int DiffusionRing() const { return mDiffusionMask + 1; }

private:
    ReverbState mState;
    double mSampleRate = 44100.0;
    int32_t mLineMask = kLineLength - 1;
    int32_t mDiffusionMask = kDiffusionLength - 1;
    int32_t mLineCap = 16381;     // the largest prime below the line ring
    int32_t mDiffusionCap = 4093; // the largest prime below the diffusion ring
    // The line damping: at 44.1 kHz four two-tap smoothing stages (new and old weight of the
    // state); at other rates four one-pole low-passes y = x * (1 - pole) + y' * pole with the
    // same response at low and middle frequencies.
    bool mDampingFeedsBack = false;
    float mDampingPole = 0.0f;
    float mMatrix[36];
    float mDamping[24]; // four damping memories per line
    float mPredelay[kMaxLineLength];
    float mLines[6][kMaxLineLength];
    float mDiffusion[12][kMaxDiffusionLength]; // six left, six right
};
