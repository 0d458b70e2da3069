// An engine and its parameter interface wired together for effect tests: stored part values are
// converted as the host's parameter path converts them, and a test signal is fed straight into the
// part's effect chain, sample by sample, with the block preparation before every engine block.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/sys/GlobalData.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/TLParameter.h"
#include "support/SanitizedBuild.h"

class FxRig
{
public:
    explicit FxRig(int sampleRate = 44100)
        : engine(std::make_unique<CEngine>()), params(std::make_unique<CPIBase>())
    {
        engine->Init();
        engine->Reset(-1);
        params->SetEngine(engine.get());
        params->SetSampleRate(static_cast<uint32_t>(sampleRate));
        engine->Data.PartSlot[0] = 0;
        engine->PartActive[0] = 1;
        for (float& v : values)
            v = 0.0f;
    }
    ~FxRig()
    {
        // The sample rate is process-wide: leave it as the next test expects it.
        GlobalData().SetSampleRate(44100);
        TLParameter.Init(44100.0);
    }

    // Stores value v (in the parameter's stored range) into part parameter k and converts it.
    void Set(int k, float v)
    {
        const ParamInfo* info = params->GetPartInfo(k);
        ASSERT_NE(info, nullptr);
        params->SetPartParameter(values, v / info->scale, 0, k, true);
    }
    EngineWord& Value(int k) { return engine->Data.ValueRow[0][k]; }
    CDelay& Delay() { return engine->Delay[0]; }
    CModEffect& Mod() { return engine->ModEffect[0]; }

    // Runs the three insert effects over a stereo signal; the block preparation runs before every
    // 128 samples, as the control-rate update does.
    void Run(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
             std::vector<float>& outR)
    {
        outL.resize(inL.size());
        outR.resize(inL.size());
        for (size_t i = 0; i < inL.size(); ++i) {
            if (mPhase == 0)
                engine->UpdateEffects();
            mPhase = (mPhase + 1) % kEngineBlockSize;
            engine->EffectPair[0] = inL[i];
            engine->EffectPair[1] = inR[i];
            engine->ProcessDistortion();
            engine->ProcessDelay(0);
            engine->ProcessModEffect(0);
            outL[i] = engine->EffectPair[0];
            outR[i] = engine->EffectPair[1];
        }
    }
    // Runs silence so that ramps reach their targets.
    void Settle(int samples)
    {
        std::vector<float> z(static_cast<size_t>(samples), 0.0f), l, r;
        Run(z, z, l, r);
    }

    std::unique_ptr<CEngine> engine;
    std::unique_ptr<CPIBase> params;
    float values[CPIBase::kPartParams];

private:
    int mPhase = 0;
};

// Uniform noise -amplitude..amplitude from a small linear congruential generator.
inline std::vector<float> Noise(size_t n, float amplitude, uint32_t seed)
{
    std::vector<float> x(n);
    for (float& s : x) {
        seed = seed * 1664525u + 1013904223u;
        s = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

inline double Rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}
