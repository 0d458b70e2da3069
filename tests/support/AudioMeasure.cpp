// Audio measurements for tests: libsndfile for reading, fftw3f for the spectrum.
#include "AudioMeasure.h"

#include <fftw3.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>

bool ReadWavFile(const std::string& path, StereoAudio& audio, std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With a null handle, sf_strerror reports the error of the last failed sf_open.
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = "'" + path + "' has " + std::to_string(info.channels) + " channels";
        sf_close(file);
        return false;
    }
    // libsndfile delivers frames interleaved, so the buffer holds frames × channels floats.
    std::vector<float> frames(static_cast<size_t>(info.frames) *
                              static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    // A short read is treated as a failure, and audio is left untouched.
    if (got != info.frames) {
        error = "'" + path + "' is truncated";
        return false;
    }
    audio.sampleRate = info.samplerate;
    audio.channels = info.channels;
    audio.left.resize(static_cast<size_t>(info.frames));
    audio.right.resize(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < audio.left.size(); ++i) {
        audio.left[i] = frames[i * static_cast<size_t>(info.channels)];
        // The right side takes the last channel of each frame. For mono that is index i, the same
        // sample as left; for stereo it is i*2+1.
        audio.right[i] =
            frames[i * static_cast<size_t>(info.channels) + static_cast<size_t>(info.channels) - 1];
    }
    return true;
}

float PeakLevel(std::span<const float> samples)
{
    // An empty span gives 0.
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

double RmsLevel(std::span<const float> samples)
{
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (float s : samples) {
        // Squares are summed in double, so long spans of small floats keep their precision.
        sum += double(s) * double(s);
    }
    return std::sqrt(sum / double(samples.size()));
}

double RmsDecibels(std::span<const float> samples)
{
    const double rms = RmsLevel(samples);
    // Example: an rms of 0.5 gives 20·log10(0.5) ≈ -6.02 dB; an rms of exactly 0 gives -inf rather
    // than a log of zero.
    return rms > 0.0 ? 20.0 * std::log10(rms) : -std::numeric_limits<double>::infinity();
}

bool IsExactlySilent(std::span<const float> samples)
{
    // Because -0.0 == 0.0, negative zeros count as silence, but a denormal does not.
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

bool AllFinite(std::span<const float> samples)
{
    // A NaN or an infinity anywhere makes this false.
    return std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); });
}

double DominantFrequency(std::span<const float> samples, double sampleRate)
{
    const size_t n = samples.size();
    if (n < 16) {
        return 0.0;
    }
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    // FFTW_ESTIMATE does not touch the arrays while planning, so the plan can be made before the
    // windowed input is written.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < n; ++i) {
        // Hann window: weight 0 at the first and last sample and 1 in the middle, which lowers
        // leakage from the block edges.
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n - 1));
        in[i] = static_cast<float>(double(samples[i]) * w);
    }
    fftwf_execute(plan);
    // A real-to-complex transform of n samples yields n/2+1 bins, from DC to Nyquist.
    std::vector<double> magnitude(n / 2 + 1);
    for (size_t k = 0; k < magnitude.size(); ++k) {
        magnitude[k] = std::hypot(double(out[k][0]), double(out[k][1]));
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);

    // The search starts at bin 1, so DC (bin 0) is never chosen. With the strict >, ties go to the
    // lower bin.
    size_t best = 1;
    for (size_t k = 2; k < magnitude.size(); ++k) {
        if (magnitude[k] > magnitude[best]) {
            best = k;
        }
    }
    // An all-zero input leaves every magnitude at 0 and returns 0 Hz.
    if (magnitude[best] <= 0.0) {
        return 0.0;
    }
    double offset = 0.0;
    // Interpolation needs a usable neighbour on each side. Bin 1 is skipped because its left
    // neighbour is DC, and the last bin is skipped because it has no right neighbour.
    if (best > 1 && best + 1 < magnitude.size()) {
        // The 1e-30 keeps log() finite for zero magnitudes.
        const double a = std::log(magnitude[best - 1] + 1e-30);
        const double b = std::log(magnitude[best] + 1e-30);
        const double c = std::log(magnitude[best + 1] + 1e-30);
        const double denominator = a - 2.0 * b + c;
        // Only a concave peak (negative denominator) is refined; the offset then stays within ±0.5
        // bin.
        if (denominator < 0.0) {
            offset = 0.5 * (a - c) / denominator;
        }
    }
    // Example: n=1024, rate 44100, best=10, offset 0.25 gives 10.25·44100/1024 ≈ 441.4 Hz.
    return (double(best) + offset) * sampleRate / double(n);
}

std::span<const float> Slice(const std::vector<float>& samples, size_t start, size_t count)
{
    // Both values are clamped to the vector. With size 100, start 90 and count 20, 10 samples come
    // back; with start 150, an empty span comes back.
    start = std::min(start, samples.size());
    count = std::min(count, samples.size() - start);
    return std::span<const float>(samples.data() + start, count);
}

std::span<const float> SliceSeconds(const std::vector<float>& samples, double sampleRate,
                                    double start, double duration)
{
    // Seconds are rounded to frames, and negative values clamp to 0. For example, 0.5 s at 44100
    // Hz starts at frame 22050.
    const auto first = static_cast<size_t>(std::max(0.0, std::round(start * sampleRate)));
    const auto count = static_cast<size_t>(std::max(0.0, std::round(duration * sampleRate)));
    return Slice(samples, first, count);
}
