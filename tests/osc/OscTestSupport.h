// Test helpers for the oscillator bank and the noise: an engine prepared the way the plug-in
// prepares it, data sets built through the data set's writers, voice starts done the way the MIDI
// handler does them, and spectrum measurement of what the engine renders.
#pragma once

#include "dsp/DspVoiceStart.h"

#include "engine/Engine.h"
#include "engine/OscillatorKernel.h"
#include "engine/TLParameter.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace osctest {
constexpr double kRate = 44100.0;

// A kernel path's name in the tests' traces and properties.
inline std::string KernelPathName(EKernelPath path)
{
    const char* names[] = {"plain", "portable", "AVX2", "AVX-512"};
    return names[static_cast<int>(path)];
}

// Those of the paths (by default every one, narrowest first) that this processor can run.
inline std::vector<EKernelPath> AvailablePaths(std::initializer_list<EKernelPath> paths = {
                                                   EKernelPath::Plain, EKernelPath::Vector4,
                                                   EKernelPath::Vector8, EKernelPath::Vector16})
{
    std::vector<EKernelPath> available;
    for (EKernelPath path : paths)
        if (KernelPathAvailable(path))
            available.push_back(path);
    return available;
}
constexpr int kBlock = kEngineBlockSize;
constexpr float kA4Pitch = 0.6470571f; // the transposition slot's A4 reference

// Slot of both parameter rows (slots 1..31 are smoothed from the target row).
inline void SetSlot(CEngine& e, int slot, float value)
{
    e.Data.TargetRow[0][slot].f = value;
    e.Data.ValueRow[0][slot].f = value;
}
inline void SetSlotInt(CEngine& e, int slot, int value)
{
    e.Data.TargetRow[0][slot].i = value;
    e.Data.ValueRow[0][slot].i = value;
}

// An engine with default tuning (A4 = 440 Hz), unit volume and level, no filter, one copy per
// partial, all partials, and an amplitude envelope that jumps to 1 and holds there.
inline std::unique_ptr<CEngine> MakeOscEngine()
{
    auto engine = dsptest::MakeEngine();
    CEngine& e = *engine;
    SetSlot(e, 12, 1.0f);     // volume
    SetSlot(e, 6, 0.0f);      // level
    SetSlot(e, 7, 0.0f);      // partials only
    SetSlot(e, 40, 1.0f);     // glide coefficient: jump
    SetSlot(e, 43, kA4Pitch); // transposition including the A4 reference
    SetSlot(e, 44, 0.0f);
    SetSlot(e, 15, 0.5f);    // time rate independent of the key
    SetSlot(e, 58, 1.0f);    // time rate 1
    SetSlot(e, 62, 1.0f);    // loop over the whole data set
    SetSlot(e, 63, 1.0f);    // no blur of pitches
    SetSlot(e, 64, 1.0f);    // no blur of levels
    SetSlotInt(e, 45, 512);  // all partials
    SetSlotInt(e, 149, 100); // no filter
    SetSlotInt(e, 151, 1);   // one copy per partial
    SetSlotInt(e, 218, 1);
    SetSlot(e, 113, 1.0f); // partial LFOs: 1 Hz, depth 0
    for (int k = 0; k < 4; ++k) {
        dsptest::EnvSlot(e, k, dsptest::kEnvSlotAttack).f = 0.0f;
        dsptest::EnvSlot(e, k, dsptest::kEnvSlotSustain).f = 1.0f;
        dsptest::EnvSlot(e, k, dsptest::kEnvSlotRelease).f = 0.9f;
    }
    return engine;
}

// The unison detune factors the MIDI handler gives a voice started with more than one copy.
constexpr float kDetuneFactors[8] = {-0.9f, 0.81f, -0.63f, 0.53f, -0.37f, 0.31f, -0.13f, 0.17f};

// A note start as the MIDI handler performs it, including the play position, the partial LFOs
// and the unison detune factors.
inline void StartNote(CEngine& e, int v, int key, int velocity = 100)
{
    dsptest::StartVoice(e, v, key, velocity);
    VoiceRecord& voice = e.Data.Voices[v];
    const EngineWord* V = e.Data.ValueRow[0];
    voice.PlayPosition = 0.0f;
    e.PartialLfos[v].Randomize(V[113].f, V[114].f, V[115].f);
    if (V[151].i > 1)
        for (int c = 0; c < 8; ++c)
            voice.DetuneFactor[c] = kDetuneFactors[c];
    e.DisplayVoice = v;
}

// A data set of `frames` frames and 512 slots whose fundamental and reference are `fundamental`
// Hz: slot k (1..510) sits at k times the fundamental with the amplitude amp(k) and pan pan(k);
// slots for which amp gives 0 are silent.
inline void MakeHarmonicDataSet(CResynator& d, float fundamental, int frames, float frameDuration,
                                const std::function<float(int)>& amp,
                                const std::function<float(int)>& pan = nullptr)
{
    d.Allocate(frames, 512, fundamental, frameDuration, "test");
    for (int f = 0; f < frames; ++f) {
        for (int k = 1; k < 512; ++k) {
            d.SetPartialFrequency(fundamental * k, k, f);
            d.SetPartialLevel(amp(k), k, f);
            d.SetPartialPan(pan ? pan(k) : 0.0f, k, f);
        }
    }
    d.SetHasData(true);
}

// What one run of blocks produced: the oscillator bank's output (the accumulator lanes summed per
// channel), the noise (the part's mix buffer) and the engine's output.
struct Capture
{
    std::vector<float> oscLeft, oscRight, noiseLeft, noiseRight, outLeft, outRight;
};

inline Capture RunBlocks(CEngine& e, int blocks,
                         const std::function<void(CEngine&, int)>& before = nullptr)
{
    Capture c;
    float out[2 * kBlock];
    for (int b = 0; b < blocks; ++b) {
        if (before)
            before(e, b);
        e.ControlUpdate();
        e.Render(out);
        for (int n = 0; n < kBlock; ++n) {
            const float* lanes = e.PartAccumulator[0][n];
            c.oscLeft.push_back((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
            c.oscRight.push_back((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
            c.noiseLeft.push_back(e.PartMix[0][2 * n]);
            c.noiseRight.push_back(e.PartMix[0][2 * n + 1]);
            c.outLeft.push_back(out[2 * n]);
            c.outRight.push_back(out[2 * n + 1]);
        }
    }
    return c;
}

// Four-term Blackman-Harris window (side lobes below -92 dB).
inline std::vector<double> BlackmanHarris(int n)
{
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * std::numbers::pi * i / n;
        w[i] =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return w;
}

// Amplitude spectrum of the last `size` samples (a power of two), Blackman-Harris windowed and
// scaled so that a sinusoid of amplitude a centred on a bin reads a.
struct Spectrum
{
    std::vector<double> amplitude;
    double binHz = 0.0;
    int size = 0;
};

inline Spectrum Analyse(const std::vector<float>& x, int size)
{
    Spectrum s;
    s.size = size;
    s.binHz = kRate / size;
    const std::vector<double> w = BlackmanHarris(size);
    double wsum = 0.0;
    for (double v : w)
        wsum += v;
    std::vector<float> in(size), out(size);
    const size_t start = x.size() - size;
    for (int i = 0; i < size; ++i)
        in[i] = static_cast<float>(x[start + i] * w[i]);
    fftwf_plan plan;
    {
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        plan = fftwf_plan_r2r_1d(size, in.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
    }
    fftwf_execute(plan);
    {
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        fftwf_destroy_plan(plan);
    }
    s.amplitude.assign(size / 2 + 1, 0.0);
    s.amplitude[0] = std::fabs(out[0]) / wsum;
    for (int k = 1; k < size / 2; ++k)
        s.amplitude[k] = 2.0 * std::hypot(out[k], out[size - k]) / wsum;
    return s;
}

inline double ToDb(double a)
{
    return 20.0 * std::log10(a > 1e-30 ? a : 1e-30);
}

// The frequencies of the spectrum's local maxima that lie less than `rangeDb` below its largest
// value, each refined by a parabola through the decibel values around it.
inline std::vector<double> Peaks(const Spectrum& s, double rangeDb = 60.0)
{
    double top = 0.0;
    for (double a : s.amplitude)
        top = std::max(top, a);
    const double floor = top * std::pow(10.0, -rangeDb / 20.0);
    std::vector<double> peaks;
    for (size_t k = 1; k + 1 < s.amplitude.size(); ++k) {
        const double a = s.amplitude[k];
        if (a < floor || a < s.amplitude[k - 1] || a <= s.amplitude[k + 1])
            continue;
        const double l = ToDb(s.amplitude[k - 1]), c = ToDb(a), r = ToDb(s.amplitude[k + 1]);
        const double den = l - 2.0 * c + r;
        const double delta = den != 0.0 ? 0.5 * (l - r) / den : 0.0;
        peaks.push_back((static_cast<double>(k) + delta) * s.binHz);
    }
    return peaks;
}

// Amplitude of the component at exactly `hz` in the last `size` samples (windowed projection).
inline double AmplitudeAt(const std::vector<float>& x, int size, double hz)
{
    const std::vector<double> w = BlackmanHarris(size);
    const size_t start = x.size() - size;
    std::complex<double> acc = 0.0;
    double wsum = 0.0;
    const double step = 2.0 * std::numbers::pi * hz / kRate;
    for (int i = 0; i < size; ++i) {
        acc += x[start + i] * w[i] * std::polar(1.0, -step * i);
        wsum += w[i];
    }
    return 2.0 * std::abs(acc) / wsum;
}

// Peak absolute sample of a signal.
inline double PeakOf(const std::vector<float>& x)
{
    double m = 0.0;
    for (float v : x)
        m = std::max(m, static_cast<double>(std::fabs(v)));
    return m;
}

// How many list entries of the current block are real oscillators (not the padding) of voice v.
inline int ListedOscillators(const CEngine& e, int v)
{
    int count = 0;
    for (int i = 0; i < e.OscillatorCount; ++i)
        if (e.Data.OscillatorVoice[i] == v && e.Data.OscillatorSlots[i] != kSilentSlot)
            ++count;
    return count;
}

// The list entry of copy c of partial k of voice v in the current block; -1 when not listed.
inline int ListEntry(const CEngine& e, int v, int k, int c)
{
    for (int i = 0; i < e.OscillatorCount; ++i)
        if (e.Data.OscillatorVoice[i] == v && e.Data.OscillatorSlots[i] == OscillatorSlot(k, c))
            return i;
    return -1;
}
} // namespace osctest
