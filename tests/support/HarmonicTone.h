// A steady harmonic tone for the tests that analyse or play a generated sound.
#pragma once

#include <vector>

// `seconds` of the first `harmonics` harmonics of f0 at the rate, harmonic k at amplitude / k and
// sine phase 0, so that the fundamental is the strongest; the sum is not limited.
std::vector<float> HarmonicTone(double f0, int harmonics, double amplitude, double seconds,
                                int sampleRate);
