// The engine's effect chain: the per-part insert effects (distortion, delay, modulation effect)
// and the shared reverb, reached through their stages in the chain's order.
//
// Everything here runs on the audio thread, per sample or once per block; nothing allocates.
#include "engine/Engine.h"

#include "engine/ParamNames.h"

void CEngine::PrepareEffects()
{
    const double rate = TLParameter.SampleRate();
    for (int p = 0; p < kEngineParts; ++p) {
        Distortion[p].Prepare(rate, kEngineBlockSize);
        Delay[p].Prepare(rate, kEngineBlockSize);
        ModEffect[p].Prepare(rate, kEngineBlockSize);
    }
    Reverb.Prepare(rate, kEngineBlockSize);
}

void CEngine::SetSampleRate(double rate)
{
    TLParameter.Init(rate);
    PrepareEffects();
    SetNoiseBins(TLParameter.SampleRate());
}

void CEngine::UpdateEffects()
{
    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p || PartActive[p] != 1)
            continue;
        EngineWord* V = Data.ValueRow[p];
        ModEffect[p].PrepareBlock(V, TLParameter, TempoLfoFactor);
        Delay[p].PrepareBlock(V, SamplesPerTick);
        Distortion[p].PrepareBlock(V);
    }
}

void CEngine::ProcessDistortion()
{
    Distortion[0].Process(EffectPair, Data.ValueRow[0]);
}

void CEngine::ProcessDelay(int part)
{
    if (ValidPart(part))
        Delay[part].Process(EffectPair, Data.ValueRow[part]);
}

void CEngine::ProcessModEffect(int part)
{
    if (ValidPart(part))
        ModEffect[part].Process(EffectPair, Data.ValueRow[part]);
}

void CEngine::ProcessReverb()
{
    Reverb.Process(Data.GlobalValues, ReverbInput, Master);
}

void CEngine::ClearEffects()
{
    Delay[0].ClearLines();
    ModEffect[0].ClearLines();
    Reverb.ClearLines();
}

void CEngine::ResetEffects()
{
    // The lines of every stage, then each stage's running state (memories, LFO phases, ramps);
    // the designs made from the settings stay.
    ClearEffects();
    Distortion[0].Reset();
    Delay[0].Reset();
    ModEffect[0].Reset();
    Reverb.Reset();
}
