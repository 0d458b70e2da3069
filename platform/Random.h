// The plug-in's own pseudo-random generator: values 0..32767, one state per owner.
//
// Voice phases, random LFO values, partial randomisation, the arpeggiator and random presets all
// assume a generator with this range. The C library's rand() has another range on this platform
// and one hidden state per process, so it is never used. Next() is cheap and allocation-free: the
// audio thread may call it, each owner on its own instance.
#pragma once

#include <cstdint>

inline constexpr int kRandomMax = 32767;

class CRandom
{
public:
    static constexpr uint32_t kDefaultSeed = 1;

    constexpr CRandom() = default;
    constexpr explicit CRandom(uint32_t seed) : mState(seed) { }

    // Restarts the sequence; the same seed always gives the same sequence.
    constexpr void Seed(uint32_t seed) { mState = seed; }

    // The next value, 0..kRandomMax (linear congruential step, upper bits of the state).
    constexpr int Next()
    {
        mState = mState * 214013u + 2531011u;
        return static_cast<int>((mState >> 16) & 0x7fffu);
    }

    // The raw state, so an owner can save and restore its position in the sequence.
    constexpr uint32_t State() const { return mState; }

private:
    uint32_t mState = kDefaultSeed;
};
