// Cost of the oscillator bank: one engine block of 128 frames with the oscillator list full
// (32,764 oscillators and the terminating entry), kernel alone (plain loop and vector paths) and
// the engine's whole render; and whole engine blocks (control update and render) with 8 and 64
// voices playing a 510-partial data set. Reported as nanoseconds per oscillator-sample and as the
// fraction of real time at 44.1 kHz that one block takes (below 0.5 is the goal for a full list).
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr double kBlockSeconds = kEngineBlockSize / 44100.0;

void ReportRates(benchmark::State& state, double oscillators)
{
    const double blocks = static_cast<double>(state.iterations());
    // Seconds per oscillator-sample, shown in nanoseconds.
    state.counters["ns_per_osc_sample"] = benchmark::Counter(
        blocks * oscillators * kEngineBlockSize * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of CPU per second of audio.
    state.counters["realtime_fraction"] = benchmark::Counter(
        blocks * kBlockSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["oscillators"] = oscillators;
}

// Fills the engine's list with every entry it can hold: audible oscillators spread over the
// band, taken from the banks of all 64 voices, one voice per group of four.
void FillList(CEngine& e)
{
    uint32_t state = 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    e.BeginOscillatorList();
    for (int v = 0; v < kEngineVoices; ++v)
    {
        for (int i = 0; i < kOscillatorsPerVoice; ++i)
        {
            OscillatorRecord& r = e.Data.OscillatorBank[v][i];
            r.Frequency = next() * 0.9f;
            r.Phase = next();
            r.LeftGain = next() * 1e-4f;
            r.RightGain = next() * 1e-4f;
            r.LeftIncrement = r.RightIncrement = 0.0f;
            if (!e.AppendOscillator(&r, v, 0))
                break;
        }
    }
    e.EndOscillatorList();
    e.PartActive[0] = 1;
}

std::unique_ptr<CEngine> MakeEngine()
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    return engine;
}

// The kernel alone over the full list, by path: Plain (RenderOscillatorQuad group by group),
// Vector4, Vector8 and Vector16.
void BM_FullListKernel(benchmark::State& state)
{
    const auto path = static_cast<EKernelPath>(state.range(0));
    if (!KernelPathAvailable(path))
    {
        state.SkipWithError("path not available on this processor");
        return;
    }
    auto engine = MakeEngine();
    CEngine& e = *engine;
    FillList(e);
    const int groups = e.OscillatorCount / 4;
    for (auto _ : state)
    {
        std::memset(e.PartAccumulator, 0, sizeof(e.PartAccumulator));
        RenderOscillatorGroupsWith(path, e.Data.OscillatorList, 0, groups, e.Kernel,
                                   e.PartAccumulator[0]);
        benchmark::ClobberMemory();
    }
    ReportRates(state, e.OscillatorCount);
    const char* labels[] = {"plain", "4 lanes", "8 lanes", "16 lanes"};
    state.SetLabel(labels[static_cast<int>(path)]);
}
BENCHMARK(BM_FullListKernel)
    ->Arg(static_cast<int>(EKernelPath::Plain))
    ->Arg(static_cast<int>(EKernelPath::Vector4))
    ->Arg(static_cast<int>(EKernelPath::Vector8))
    ->Arg(static_cast<int>(EKernelPath::Vector16))
    ->Unit(benchmark::kMicrosecond);

// The engine's render of one block with the full list: kernel, noise, equaliser, effects,
// reverb and limiter.
void BM_FullListRender(benchmark::State& state)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    FillList(e);
    float out[2 * kEngineBlockSize];
    for (auto _ : state)
    {
        e.Render(out);
        benchmark::ClobberMemory();
    }
    ReportRates(state, e.OscillatorCount);
}
BENCHMARK(BM_FullListRender)->Unit(benchmark::kMicrosecond);

// Whole engine blocks (control update and render) of `voices` voices playing a data set of 510
// audible partials, one copy each.
void BM_Voices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    auto engine = MakeEngine();
    CEngine& e = *engine;
    EngineWord* V = e.Data.ValueRow[0];
    EngineWord* T = e.Data.TargetRow[0];
    const auto set = [&](int slot, float value) { V[slot].f = T[slot].f = value; };
    set(12, 1.0f);
    set(40, 1.0f);
    set(43, 0.6470571f);
    set(15, 0.5f);
    set(58, 1.0f);
    set(62, 1.0f);
    set(63, 1.0f);
    set(64, 1.0f);
    set(7, 0.3f);   // some noise too
    set(113, 1.0f);
    V[45].i = 512;
    V[149].i = 0;   // low-pass
    set(2, 0.3f);
    set(4, 0.2f);
    set(5, 0.5f);
    V[151].i = 1;
    V[218].i = 1;
    for (int k = 0; k < 4; ++k)
    {
        V[118 + 7 * k].f = 0.0f;
        V[120 + 7 * k].f = 1.0f;
        V[121 + 7 * k].f = 0.9f;
        V[145 + k].i = kEnvDecay;
    }
    CResynator& d = e.DataSets[0];
    const int frames = 64;
    d.Allocate(frames, 512, 20.0f, 0.05f, "bench");
    for (int f = 0; f < frames; ++f)
        for (int k = 1; k < 512; ++k)
        {
            d.SetPartialFrequency(20.0f * k * (1.0f + 0.001f * f), k, f);
            d.SetPartialLevel(0.05f / std::sqrt(static_cast<float>(k)), k, f);
            d.SetPartialPan(0.0f, k, f);
        }
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < 256; ++b)
            d.SetResidualValue(0.01f, b, f);
    d.SetHasData(true);

    e.Data.VoiceCount = voices;
    for (int v = 0; v < voices; ++v)
    {
        VoiceRecord& voice = e.Data.Voices[v];
        e.Data.VoicePart[v] = 0;
        voice.Key = 24 + v % 8;   // every partial below the top of the band
        voice.NotePitch = (voice.Key - 69) / 192.0f;
        voice.KeyHeld = 1;
        voice.NewNote = 1;
        for (int k = 0; k < 4; ++k)
        {
            voice.EnvStage[k].Stage = kEnvDelay;
            voice.EnvStage[k].Target = 1.2f;
            voice.HoldCounter[k] = 30;
        }
        e.PartialLfos[v].Randomize(1.0f, 0.5f, 1.0f);
        e.Data.VoiceState[v] = 0;
    }
    e.PartActive[0] = 1;
    e.Data.SmoothingCoefficient() = 1.0f;

    float out[2 * kEngineBlockSize];
    for (int b = 0; b < 4; ++b)
    {
        e.ControlUpdate();
        e.Render(out);
    }
    double oscillators = 0.0;
    for (auto _ : state)
    {
        e.ControlUpdate();
        e.Render(out);
        oscillators += e.OscillatorCount;
        benchmark::ClobberMemory();
    }
    ReportRates(state, state.iterations() > 0 ? oscillators / state.iterations() : 0.0);
}
BENCHMARK(BM_Voices)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
}  // namespace
