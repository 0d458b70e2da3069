// Half-octave band levels through a real FFT (FFTW halfcomplex).
#include "HostileFixture.h"

#include <fftw3.h>

namespace hostile {
std::vector<double> BandLevels(std::span<const float> samples, double rate)
{
    // n is the largest power of two that fits in the samples, capped at 65536; for example, 3000
    // samples give n = 2048.
    size_t n = 1;
    while (n * 2 <= samples.size() && n < (1u << 16))
        n *= 2;
    std::vector<float> in(n), out(n);
    // A Hann window tapers the block's ends so energy leaks less into neighbouring bands.
    for (size_t i = 0; i < n; ++i)
        in[i] = samples[i] *
                static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) /
                                                        static_cast<double>(n)));
    fftwf_plan plan =
        fftwf_plan_r2r_1d(static_cast<int>(n), in.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<double> bands;
    // Half-octave bands start at 62.5 Hz, each sqrt(2) times the last, until a band's top reaches
    // 16 kHz or half the rate.
    for (double low = 62.5; low * std::sqrt(2.0) < std::min(16000.0, rate / 2.0);
         low *= std::sqrt(2.0)) {
        const double high = low * std::sqrt(2.0);
        // The tiny floor makes an empty band come out as -200 dB rather than the log of zero.
        double power = 1e-20;
        // In FFTW's halfcomplex layout, bin k's real part is out[k] and its imaginary part is
        // out[n - k], at k * rate / n Hz.
        for (size_t k = 1; k < n / 2; ++k) {
            const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
            if (hz >= low && hz < high)
                power += static_cast<double>(out[k]) * out[k] +
                         static_cast<double>(out[n - k]) * out[n - k];
        }
        bands.push_back(10.0 * std::log10(power));
    }
    return bands;
}
} // namespace hostile
