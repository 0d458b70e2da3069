// A steady harmonic tone, summed in double precision sample by sample.
#include "HarmonicTone.h"

#include <cmath>
#include <cstddef>
#include <numbers>

std::vector<float> HarmonicTone(double f0, int harmonics, double amplitude, double seconds,
                                int sampleRate)
{
    // The count truncates: 0.5 s at 44100 Hz gives 22050 samples.
    std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = 0.0;
        // Each sample's phase comes from its index rather than a running sum, so long tones do not
        // drift.
        for (int k = 1; k <= harmonics; ++k)
            v += amplitude / k *
                 std::sin(2.0 * std::numbers::pi * k * f0 * static_cast<double>(i) / sampleRate);
        out[i] = static_cast<float>(v);
    }
    return out;
}
