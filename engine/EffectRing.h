// The size of an effect's delay ring at a sample rate, shared by the delay, the modulation effect
// and the reverb.
#pragma once

#include <cstdint>

// The ring for a rate: the 44.1 kHz length, doubled until it holds as many milliseconds as it
// does at 44.1 kHz, at most eight times (192 kHz). Power-of-two bases give power-of-two rings.
inline int32_t RingFor(int32_t base, double sampleRate)
{
    const double needed = static_cast<double>(base) * sampleRate / 44100.0;
    int32_t ring = base;
    while (ring < needed && ring < 8 * base)
        ring *= 2;
    return ring;
}
