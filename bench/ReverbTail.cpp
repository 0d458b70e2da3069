// Cost of a decaying reverb tail per engine block with and without the render's flush-to-zero
// guard: the reverb at its longest time and largest size, excited once and left to ring for some
// seconds, then timed in blocks of 128 frames. The ratio of the two rates is the guard's worth.
#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "platform/FloatMode.h"
#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

#include <benchmark/benchmark.h>

namespace {
VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The plug-in's engine with its reverb set up through the host's parameter calls, excited by one
// impulse and rung for `seconds`.
struct RingingReverb
{
    AEffect* effect = nullptr;
    CEngine* engine = nullptr;
    explicit RingingReverb(double seconds)
    {
        effect = VstPluginEntry(&Host, createEffectInstance);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        effect->setParameter(effect, kParamReverbOn, 1.0f);
        effect->setParameter(effect, kParamReverbTime, 1.0f);
        effect->setParameter(effect, kParamReverbSize, 1.0f);
        effect->setParameter(effect, kParamReverbDamping, 0.0f);
        engine = &static_cast<CVSTSynth*>(AudioEffect::FromAEffect(effect))->GetEngine();
        engine->ReverbInput[0] = engine->ReverbInput[1] = 1.0f;
        engine->ProcessReverb();
        engine->ReverbInput[0] = engine->ReverbInput[1] = 0.0f;
        for (long f = 0; f < static_cast<long>(seconds * 44100.0); ++f)
            engine->ProcessReverb();
    }
    ~RingingReverb() { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); }
    void Block()
    {
        for (int f = 0; f < kEngineBlockSize; ++f)
            engine->ProcessReverb();
        benchmark::ClobberMemory();
    }
};

void Report(benchmark::State& state)
{
    // Audio seconds rendered per second of CPU time (times faster than real time at 44.1 kHz).
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEngineBlockSize / 44100.0,
                           benchmark::Counter::kIsRate);
}

void BM_ReverbTailPlain(benchmark::State& state)
{
    RingingReverb reverb(static_cast<double>(state.range(0)));
    for (auto _ : state)
        reverb.Block();
    Report(state);
}

void BM_ReverbTailFlushed(benchmark::State& state)
{
    RingingReverb reverb(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        ScopedFlushDenormals flush;
        reverb.Block();
    }
    Report(state);
}
// Seconds the tail has rung before the timing starts.
BENCHMARK(BM_ReverbTailPlain)->Arg(1)->Arg(20);
BENCHMARK(BM_ReverbTailFlushed)->Arg(1)->Arg(20);
} // namespace
