// Cost per analysis frame of sinusoidal tracking (harmonic grid of 512 and free tracking with
// up to 2500 guides) and of rendering the tracked peaks into the 257-bin residual spectrum.
#include "analysis/SinTracking.h"
#include "analysis/SynthSineSpectrum.h"

#include <benchmark/benchmark.h>

using namespace ODSP;

namespace {

// n peaks spread over the audible range, shifted slightly from frame to frame.
SpectralPeakArray MakePeaks(int n, float shift)
{
    SpectralPeakArray peaks;
    // The magnitudes set below are on the log scale.
    peaks.GetScale().SetValue(EScale::eLog);
    peaks.SetPeakCount(n);
    for (int i = 0; i < n; ++i) {
        // Peak i is at 41.3 (i + 1) - 1.3 Hz plus the shift, just under a multiple of the 41.3
        // fundamental given for harmonic tracking; with 512 peaks the last is at 21143.3 Hz.
        peaks.GetFreqBuffer()[i] = 40.0f + 41.3f * static_cast<float>(i) + shift;
        // Falls from -20 by 0.05 per peak: -44.95 for peak 499.
        peaks.GetMagBuffer()[i] = -20.0f - 0.05f * static_cast<float>(i);
        peaks.GetPhaseBuffer()[i] = 0.01f * static_cast<float>(i);
    }
    return peaks;
}

void BM_SinTracking(benchmark::State& state, bool harmonic)
{
    const int peakCount = static_cast<int>(state.range(0));
    SinTracking tracker;
    SinTrackingConfig config;
    config.SetThreshold(20);
    config.SetnMaxSines(harmonic ? 512 : 2500);
    config.SetIsHarmonic(harmonic);
    tracker.Configure(config);
    tracker.GetFundFreqControl().DoControl(harmonic ? 41.3f : 0.0f);
    // Alternating two frames 1.5 Hz apart makes each call continue the tracks of the frame before.
    const SpectralPeakArray frames[2] = {MakePeaks(peakCount, 0), MakePeaks(peakCount, 1.5f)};
    SpectralPeakArray out;
    int f = 0;
    for (auto _ : state) {
        tracker.Do(frames[f], out);
        // Toggles between frames 0 and 1.
        f ^= 1;
        benchmark::DoNotOptimize(out.GetPeakCount());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SynthSineSpectrum(benchmark::State& state)
{
    SynthSineSpectrum synth;
    SynthSineSpectrumConfig config;
    config.SetSpectrumSize(257);
    config.SetSamplingRate(44100);
    synth.Configure(config);
    const SpectralPeakArray peaks = MakePeaks(static_cast<int>(state.range(0)), 0);
    Spectrum out;
    for (auto _ : state) {
        synth.Do(peaks, out);
        benchmark::DoNotOptimize(out.GetComplexArray()[1]);
    }
    // Iterations times peaks, counted as a rate and inverted, gives the time per rendered peak.
    state.counters["ns/peak"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// 500 peaks stay under the harmonic maximum of 512 sines.
BENCHMARK_CAPTURE(BM_SinTracking, harmonic, true)->Arg(128)->Arg(500);
BENCHMARK_CAPTURE(BM_SinTracking, inharmonic, false)->Arg(128)->Arg(500);
BENCHMARK(BM_SynthSineSpectrum)->Arg(128)->Arg(512);
