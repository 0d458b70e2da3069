// Cost of the oscillator bank against its ceiling (OscillatorCeiling.h: the same work per
// oscillator-sample written as tight as the machine allows), run in this one binary so that every
// report carries the ratio of the two from one run:
// - the kernel alone, per path (plain reference, portable, AVX2, AVX-512), for 8 voices of 510
//   partials (4,080 oscillators), 64 voices (32,640) and the full list (32,764);
// - the engine's render of one block with the full list;
// - whole engine blocks (control update, list, kernel, noise, effects) of 8 and 64 voices playing
//   a 510-partial data set, five rounds each (quote the median), with the ceiling's own fraction
//   of real time for the same oscillators beside them;
// - the list building and the partial LFOs on their own.
// Rates: nanoseconds per oscillator-sample, the fraction of real time at 44.1 kHz one block takes,
// and x_ceiling, the time of ours over the ceiling's for the same oscillators, measured in the
// same iterations.
#include "OscillatorCeiling.h"

#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr double kBlockSeconds = kEngineBlockSize / 44100.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void ReportRates(benchmark::State& state, double oscillators)
{
    const double blocks = static_cast<double>(state.iterations());
    // Seconds per oscillator-sample, shown in nanoseconds.
    state.counters["ns_per_osc_sample"] =
        benchmark::Counter(blocks * oscillators * kEngineBlockSize * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of CPU per second of audio.
    state.counters["realtime_fraction"] = benchmark::Counter(
        blocks * kBlockSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["oscillators"] = oscillators;
}

// A deterministic generator of values in [0, 1).
struct Values
{
    uint32_t state = 1u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// The ceiling's oscillators: audible ones spread over the band.
void FillCeiling(ceiling::Oscillators& o)
{
    Values values;
    for (int i = 0; i < o.count; ++i) {
        o.f[i] = values.Next() * 0.9f;
        o.phase[i] = values.Next();
        o.gl[i] = values.Next() * 1e-4f;
        o.gr[i] = values.Next() * 1e-4f;
        o.il[i] = o.ir[i] = 0.0f;
    }
}

// The ceiling for one instruction set; false when the processor lacks it.
bool RenderCeiling(bool wide, ceiling::Oscillators& o, float (*acc)[8])
{
    if (wide ? !ceiling::Available512() : !ceiling::Available256())
        return false;
    if (wide)
        ceiling::Render512(o, acc);
    else
        ceiling::Render256(o, acc);
    return true;
}

// Lists `count` audible oscillators the way the builder lays them out: copy c of partial k of a
// voice, partials 1..510 of one voice after the other, every group of four of one voice.
void FillList(CEngine& e, int count, int copies)
{
    Values values;
    e.BeginOscillatorList();
    int listed = 0;
    for (int v = 0; v < kEngineVoices && listed < count; ++v) {
        for (int k = 1; k <= 510 && listed < count; ++k) {
            for (int c = 0; c < copies && listed < count; ++c) {
                VoiceOscillators& bank = e.Data.OscillatorBank[v];
                const float frequency = values.Next() * 0.9f;
                bank.Phase[c][k] = values.Next();
                bank.LeftGain[c][k] = values.Next() * 1e-4f;
                bank.RightGain[c][k] = values.Next() * 1e-4f;
                if (!e.AppendOscillator(v, 0, k, c, frequency, 0.0f, 0.0f))
                    break;
                ++listed;
            }
        }
        e.PadOscillatorGroup();
    }
    e.EndOscillatorList();
    e.PartActive[0] = 1;
}

std::unique_ptr<CEngine> MakeEngine()
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    // The equaliser passes the signal through, as the parameter conversion would set it up at
    // 0 dB; its construction values would make every second block non-finite and run the
    // recovery, which is not what the blocks are here to measure.
    for (CBiQuad& q : engine->Equaliser) {
        q.b0 = 1.0f;
        q.b1 = q.b2 = q.a1 = q.a2 = 0.0f;
    }
    return engine;
}

// List sizes: 8 voices of 510 partials (4,096 entries with each voice's padding) and 64 voices of
// 510 partials, which fill the list (32,764 entries).
constexpr int kSizes[] = {8 * 510, 64 * 510};

// The kernel alone over a list, by path, against the ceiling of the path's instruction set (the
// AVX-512 ceiling for the plain and portable paths: the machine's limit).
void BM_Kernel(benchmark::State& state)
{
    const auto path = static_cast<EKernelPath>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    if (!KernelPathAvailable(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    auto engine = MakeEngine();
    CEngine& e = *engine;
    FillList(e, size, 1);
    const int count = e.OscillatorCount;
    // The plain reference follows records; the vector paths run on the lanes alone.
    std::vector<OscillatorRecord> records(static_cast<size_t>(count));
    std::vector<OscillatorRecord*> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const OscillatorLanes& l = e.ListLanes;
        records[i] =
            OscillatorRecord{l.Frequency[i], l.Phase[i],          l.LeftGain[i], l.LeftIncrement[i],
                             l.RightGain[i], l.RightIncrement[i], {0.0f, 0.0f}};
        list[i] = &records[i];
    }
    const bool wide = path != EKernelPath::Vector8;
    ceiling::Oscillators top(count);
    FillCeiling(top);
    alignas(64) static float ceilingAcc[kEngineBlockSize][8];
    double ours = 0.0, limit = 0.0;
    for (auto _ : state) {
        std::memset(e.PartAccumulator, 0, sizeof(e.PartAccumulator));
        const auto t0 = Clock::now();
        RenderOscillatorList(path, path == EKernelPath::Plain ? list.data() : nullptr, e.ListLanes,
                             0, count, e.Kernel, e.PartAccumulator[0]);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        if (!RenderCeiling(wide, top, ceilingAcc)) {
            state.SkipWithError("no ceiling for this processor");
            break;
        }
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    ReportRates(state, count);
    state.counters["x_ceiling"] = limit > 0.0 ? ours / limit : 0.0;
    const char* labels[] = {"plain", "portable", "AVX2", "AVX-512"};
    state.SetLabel(labels[static_cast<int>(path)]);
}

void KernelArgs(benchmark::internal::Benchmark* b)
{
    for (EKernelPath path :
         {EKernelPath::Plain, EKernelPath::Vector4, EKernelPath::Vector8, EKernelPath::Vector16})
        for (int size : kSizes)
            b->Args({static_cast<int>(path), size});
}
BENCHMARK(BM_Kernel)->Apply(KernelArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The ceilings on their own (1 = AVX-512, 0 = AVX2), for the same list sizes.
void BM_Ceiling(benchmark::State& state)
{
    const bool wide = state.range(0) != 0;
    ceiling::Oscillators top(static_cast<int>(state.range(1)));
    FillCeiling(top);
    alignas(64) static float acc[kEngineBlockSize][8];
    for (auto _ : state) {
        if (!RenderCeiling(wide, top, acc)) {
            state.SkipWithError("instruction set not available on this processor");
            break;
        }
        benchmark::ClobberMemory();
    }
    ReportRates(state, top.count);
    state.SetLabel(wide ? "AVX-512" : "AVX2");
}
BENCHMARK(BM_Ceiling)
    ->ArgsProduct({{1, 0}, {8 * 512, kOscillatorListLimit}})
    ->Unit(benchmark::kMicrosecond);

// Each iteration times the step (one block of ours), then one block of the AVX-512 ceiling over
// top; the iteration's time is ours. Adds the seconds of each to ours and limit.
template <class Step>
void TimeBesideCeiling(benchmark::State& state, ceiling::Oscillators& top, Step step, double& ours,
                       double& limit)
{
    alignas(64) static float ceilingAcc[kEngineBlockSize][8];
    for (auto _ : state) {
        const auto t0 = Clock::now();
        step();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        RenderCeiling(true, top, ceilingAcc);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ours += Seconds(t1 - t0);
        limit += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
}

// The engine's render of one block with the full list (kernel, noise, equaliser, effects, reverb
// and limiter) against the AVX-512 ceiling.
void BM_FullListRender(benchmark::State& state)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    FillList(e, kOscillatorListLimit, 1);
    ceiling::Oscillators top(e.OscillatorCount);
    FillCeiling(top);
    float out[2 * kEngineBlockSize];
    double ours = 0.0, limit = 0.0;
    TimeBesideCeiling(
        state, top, [&] { e.Render(out); }, ours, limit);
    ReportRates(state, e.OscillatorCount);
    state.counters["x_ceiling"] = limit > 0.0 ? ours / limit : 0.0;
}
BENCHMARK(BM_FullListRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An engine with `voices` voices playing a data set of 510 audible partials, one copy each, with
// some noise, the low-pass filter and partial LFOs; four blocks run already.
std::unique_ptr<CEngine> MakeVoices(int voices)
{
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
    set(7, 0.3f); // some noise too
    set(113, 1.0f);
    set(116, 0.5f); // partial LFO depth
    V[45].i = 512;
    V[149].i = 0; // low-pass
    set(2, 0.3f);
    set(4, 0.2f);
    set(5, 0.5f);
    V[151].i = 1;
    V[218].i = 1;
    for (int k = 0; k < 4; ++k) {
        V[118 + 7 * k].f = 0.0f;
        V[120 + 7 * k].f = 1.0f;
        V[121 + 7 * k].f = 0.9f;
        V[145 + k].i = kEnvDecay;
    }
    CResynator& d = e.DataSets[0];
    const int frames = 64;
    d.Allocate(frames, 512, 20.0f, 0.05f, "bench");
    for (int f = 0; f < frames; ++f)
        for (int k = 1; k < 512; ++k) {
            d.SetPartialFrequency(20.0f * k * (1.0f + 0.001f * f), k, f);
            d.SetPartialLevel(0.05f / std::sqrt(static_cast<float>(k)), k, f);
            d.SetPartialPan(0.0f, k, f);
        }
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < 256; ++b)
            d.SetResidualValue(0.01f, b, f);
    d.SetHasData(true);

    e.Data.VoiceCount = voices;
    for (int v = 0; v < voices; ++v) {
        VoiceRecord& voice = e.Data.Voices[v];
        e.Data.VoicePart[v] = 0;
        voice.Key = 24 + v % 8; // every partial below the top of the band
        voice.NotePitch = (voice.Key - 69) / 192.0f;
        voice.KeyHeld = 1;
        voice.NewNote = 1;
        for (int k = 0; k < 4; ++k) {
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
    for (int b = 0; b < 4; ++b) {
        e.ControlUpdate();
        e.Render(out);
    }
    return engine;
}

// Whole engine blocks (control update and render) of `voices` voices, against the AVX-512 ceiling
// for the oscillators the blocks list.
void BM_Voices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    auto engine = MakeVoices(voices);
    CEngine& e = *engine;
    ceiling::Oscillators top(e.OscillatorCount);
    FillCeiling(top);
    float out[2 * kEngineBlockSize];
    double oscillators = 0.0, ours = 0.0, limit = 0.0;
    const auto block = [&] {
        e.ControlUpdate();
        e.Render(out);
        oscillators += e.OscillatorCount;
    };
    TimeBesideCeiling(state, top, block, ours, limit);
    const double blocks = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    ReportRates(state, oscillators / blocks);
    state.counters["x_ceiling"] = limit > 0.0 ? ours / limit : 0.0;
    // The reference measured beside ours: the fraction of real time the ceiling takes to fill
    // the same number of oscillators, so that a reader compares the two from one run.
    state.counters["ceiling_fraction"] = limit / blocks / kBlockSeconds;
}
// Five rounds of each; the median is the figure to quote (the blocks vary with what else the
// machine runs, and one round can land on a busy moment).
BENCHMARK(BM_Voices)->Arg(8)->Arg(64)->UseManualTime()->Repetitions(5)->Unit(
    benchmark::kMicrosecond);

// The list building alone for 8 and 64 voices of 510 partials: nanoseconds per listed oscillator.
void BM_BuildOscillatorList(benchmark::State& state)
{
    auto engine = MakeVoices(static_cast<int>(state.range(0)));
    CEngine& e = *engine;
    for (auto _ : state) {
        e.BuildOscillatorList();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_oscillator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * e.OscillatorCount * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildOscillatorList)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// One block of a voice's partial LFO bank (511 LFOs): nanoseconds per LFO.
void BM_PartialLfos(benchmark::State& state)
{
    CMultiLFO lfo;
    lfo.Seed(1);
    lfo.Randomize(1.0f, 0.5f, 1.0f);
    for (auto _ : state) {
        lfo.Process(511, 0.5f);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_lfo"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 511 * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PartialLfos);
} // namespace
