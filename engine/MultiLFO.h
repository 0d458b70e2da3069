// A bank of 512 triangle LFOs, one per partial slot of a voice: the partial LFOs that move the
// partials' pans.
//
// Audio thread: Randomize at voice start, Process once per block, GetValue per partial. Nothing
// allocates; each bank draws from its own generator (Seed it once, at engine construction).
#pragma once

#include "platform/Random.h"

class CMultiLFO
{
public:
    static constexpr int kCount = 512;

    CMultiLFO() = default;
    virtual ~CMultiLFO() = default;

    // Restarts the bank's generator.
    void Seed(unsigned seed) { mRandom.Seed(seed); }

    // New random phases and rates for all 512 LFOs. baseRate in Hz, rateSpread and phaseSpread
    // 0..1: for each slot one r in 0..1 gives phase r * phaseSpread and the rate
    // msPerBlock * 0.001 * baseRate * (rateSpread * 4 * r + 1) cycles per block, msPerBlock being
    // the engine block's duration at the current sample rate.
    void Randomize(float baseRate, float rateSpread, float phaseSpread);
    // The same with the block duration of the engine that owns the bank (its sample rate).
    void Randomize(float baseRate, float rateSpread, float phaseSpread, float msPerBlock);

    // Advances LFOs 0..n-1 (n limited to 512) by one block; depth limited to -1..1 scales the
    // triangle, which runs from -1 at phase 0 to +1 at phase 0.5.
    void Process(int n, float depth);

    // value[i]; 0 outside the bank.
    float GetValue(int i) const { return i >= 0 && i < kCount ? value[i] : 0.0f; }

    float value[kCount] = {};
    float phase[kCount] = {}; // cycles, 0..1
    float rate[kCount] = {};  // cycles per block

private:
    CRandom mRandom;
};
