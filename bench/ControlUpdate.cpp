// Cost of one control-rate update (smoothing, LFOs, controllers, envelopes) per engine block,
// with 1 to 64 sounding voices, and how many times faster than real time that is at 44.1 kHz.
#include "engine/Engine.h"
#include "engine/ParamNames.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
void StartVoices(CEngine& e, int count)
{
    e.Data.VoiceCount = count;
    for (int v = 0; v < count; ++v) {
        VoiceRecord& voice = e.Data.Voices[v];
        voice.KeyHeld = 1;
        voice.Key = 40 + v;
        voice.NotePitch = (voice.Key - 69) / 192.0f;
        for (int k = 0; k < 4; ++k) {
            voice.EnvStage[k].Stage = kEnvDelay;
            voice.EnvStage[k].Target = 1.2f;
            voice.HoldCounter[k] = 30;
        }
        e.Data.VoiceState[v] = 0;
    }
    e.PartActive[0] = 1;
    for (int k = 0; k < 4; ++k) {
        e.Data.ValueRow[0][118 + 7 * k].f = 0.3f;
        e.Data.ValueRow[0][119 + 7 * k].f = 0.5f;
        e.Data.ValueRow[0][120 + 7 * k].f = 0.5f;
        e.Data.ValueRow[0][145 + k].i = kEnvDecay;
    }
    e.Data.ValueRow[0][kParamLFO1Wave].i = 0; // sine
    e.Data.ValueRow[0][kParamLFO1Rate].f = 0.6f;
    e.Data.ValueRow[0][kParamLFO2Wave].i = 6; // random
    e.Data.ValueRow[0][kParamLFO2Rate].f = 0.7f;
}

void BM_ControlUpdate(benchmark::State& state)
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    StartVoices(*engine, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine->ControlUpdate();
        benchmark::ClobberMemory();
    }
    // Audio seconds updated per second of CPU time (times faster than real time at 44.1 kHz).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEngineBlockSize / 44100.0,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ControlUpdate)->Arg(1)->Arg(16)->Arg(64);
} // namespace
