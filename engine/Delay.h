// The part's delay: two damped lines played as a stereo, mono or cross-fed echo, free-running or
// tempo-synchronised. The lines hold 32,768 samples at 44.1 kHz and below; at higher rates they
// grow with the rate (to a power of two, up to 192 kHz), so every delay time keeps its length in
// seconds.
//
// Threads: Prepare runs where the engine is set up (construction, a change of sample rate);
// DesignDamping on whichever thread stores the damping cutoff, without a lock (every value is
// one aligned 32-bit word); the rest on the audio thread. Line positions and lengths are always
// applied through the ring mask. Nothing allocates.
#pragma once

#include "engine/EngineData.h"

// The delay's working record (all words zero after construction but the damping gain, 1).
struct DelayState
{
    int32_t DelayLength[2]; // left, right, in samples
    float DampingGain;      // 1 - p
    float DampingTerm;      // -p
    int32_t DelayWritePos;  // within the ring
    float DampingState[2];  // left, right
};

class CDelay
{
public:
    // The ring at 44.1 kHz and below, and the storage for the highest rate (192 kHz).
    static constexpr int kLineLength = 32768;
    static constexpr int kMaxLineLength = 8 * kLineLength;

    CDelay();

    // The sample rate the damping filter and the ring are made for (the block length is not
    // used); clears the ring's part of the lines when its size changes (storage beyond the ring
    // is never read). Called while the host has processing stopped (construction, a change of
    // sample rate).
    void Prepare(double sampleRate, int blockSize);
    // Zeroes the damping memories; the lines are ClearLines'.
    void Reset();
    // Zeroes the part of both lines that the current rate uses.
    void ClearLines();
    // Samples in each line's ring at the current rate.
    int Ring() const { return mMask + 1; }
    // Designs the damping filter for a cutoff in Hz (above 22 kHz: no damping).
    void DesignDamping(double cutoff);
    // Block preparation from the part's value row: the two lengths, from the delay times as
    // fractions of the line or (tempo-synchronised) as note lengths in ticks. Nothing while the
    // delay is off.
    void PrepareBlock(const EngineWord* values, float samplesPerTick);
    // One sample on the effect pair (in place), while the delay is on.
    void Process(float (&pair)[2], const EngineWord* values);
    // Clears the lines and the damping memories when any of them is not finite.
    void RecoverNonFinite();

    const DelayState& State() const { return mState; }

private:
    DelayState mState;
    double mSampleRate = 44100.0;
    int32_t mMask = kLineLength - 1;
    float mLines[2][kMaxLineLength];
};
