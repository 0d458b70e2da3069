// Test helpers for the control-rate update: an engine as the plug-in prepares it and voice
// starts and releases done the way the MIDI handler does them (trigger, envelopes, flags).
#pragma once

#include "engine/Engine.h"
#include "engine/ParamNames.h"

#include <memory>

namespace dsptest {
// Envelope slot offsets within the seven slots of envelope k (ValueRow 117 + 7k).
enum EEnvSlot
{
    kEnvSlotDelay = 0,
    kEnvSlotAttack = 1,
    kEnvSlotDecay = 2,
    kEnvSlotSustain = 3,
    kEnvSlotRelease = 4,
    kEnvSlotForced = 5,
    kEnvSlotTrigger = 6
};

inline EngineWord& Slot(CEngine& e, int slot)
{
    return e.Data.ValueRow[0][slot];
}
inline EngineWord& Target(CEngine& e, int slot)
{
    return e.Data.TargetRow[0][slot];
}
inline EngineWord& EnvSlot(CEngine& e, int k, EEnvSlot s)
{
    return Slot(e, 117 + 7 * k + s);
}

// A freshly initialised engine with four voices of part 0, flat equaliser shelves, unity level,
// centre pan and moderate envelope settings (fast attack to the hold-free decay).
inline std::unique_ptr<CEngine> MakeEngine()
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    CEngine& e = *engine;
    e.Data.VoiceCount = 4;
    e.Data.MixTargets[0][kMixLevel] = 1.0f;
    e.Data.MixTargets[0][kMixPan] = 0.5f;
    e.Data.MixValues[0][kMixLevel].f = 1.0f;
    e.Data.MixValues[0][kMixPan].f = 0.5f;
    e.Equaliser[0].Design(CBiQuad::kLowShelf, 0.0f, 200.0f, 44100.0f, 1.0f);
    e.Equaliser[2].Design(CBiQuad::kHighShelf, 0.0f, 5000.0f, 44100.0f, 1.0f);
    e.Equaliser[1].CopyCoefficients(e.Equaliser[0]);
    e.Equaliser[3].CopyCoefficients(e.Equaliser[2]);
    for (int k = 0; k < 4; ++k) {
        EnvSlot(e, k, kEnvSlotDelay).i = 0;
        EnvSlot(e, k, kEnvSlotAttack).f = 0.2f;
        EnvSlot(e, k, kEnvSlotDecay).f = 0.4f;
        EnvSlot(e, k, kEnvSlotSustain).f = 0.5f;
        EnvSlot(e, k, kEnvSlotRelease).f = 0.3f;
        EnvSlot(e, k, kEnvSlotForced).f = 0.5f;
        EnvSlot(e, k, kEnvSlotTrigger).i = 0;
        Slot(e, 145 + k).i = kEnvDecay;
    }
    return engine;
}

// A note start as the MIDI handler performs it: key and flags, pitch, velocity, key tracking,
// LFO restarts, fades, the envelope triggers, and the voice and part made active with
// immediate smoothing.
inline void StartVoice(CEngine& e, int v, int key, int velocity, bool legato = false)
{
    VoiceRecord& voice = e.Data.Voices[v];
    const int p = e.Data.VoicePart[v];
    voice.Key = key;
    voice.KeyHeld = 1;
    voice.NewNote = 1;
    voice.Legato = legato ? 1 : 0;
    voice.NotePitch = (key - 69) * 0.0052083302f;
    voice.Velocity = static_cast<float>(velocity / 127.0);
    voice.OneMinusVelocity = 1.0f - voice.Velocity;
    voice.BipolarVelocity = 2.0f * voice.Velocity - 1.0f;
    float track = (key - 69) / 48.0f;
    track = track < -1.0f ? -1.0f : (track > 1.0f ? 1.0f : track);
    voice.KeyTrack = track;
    voice.MinusKeyTrack = -track;
    for (int l = 0; l < 2; ++l) {
        const int sync = e.Data.ValueRow[p][106 + 4 * l].i;
        if (sync == 1 || sync == 3)
            voice.LfoPhase[l] = 1 << 24;
    }
    if (!legato)
        voice.LfoFade[0] = voice.LfoFade[1] = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const int trigger = e.Data.ValueRow[p][123 + 7 * k].i;
        if (trigger == 1)
            voice.Env[k].Value = 0.0f;
        if (trigger >= 3 || (trigger == 2 && legato))
            continue;
        voice.EnvStage[k].Stage = kEnvDelay;
        voice.EnvStage[k].Target = 1.2f;
        voice.EnvStage[k].DelayCounter = e.Data.ValueRow[p][117 + 7 * k].i;
        voice.HoldCounter[k] = 30;
    }
    e.Data.VoiceState[v] = 0;
    e.PartActive[p] = 1;
    e.Data.SmoothingCoefficient() = 1.0f;
}

// A note off as the MIDI handler performs it: the key drops; without the pedal the envelopes
// whose trigger mode is below 3 go into release.
inline void ReleaseVoice(CEngine& e, int v)
{
    VoiceRecord& voice = e.Data.Voices[v];
    const int p = e.Data.VoicePart[v];
    voice.KeyHeld = 0;
    if (e.Data.PartStates[p].SustainPedal == 1)
        return;
    if (voice.EnvStage[2].Stage == kEnvForcedRelease)
        return;
    for (int k = 0; k < 4; ++k) {
        if (e.Data.ValueRow[p][123 + 7 * k].i < 3) {
            voice.EnvStage[k].Stage = kEnvRelease;
            voice.EnvStage[k].Target = 1e-7f;
        }
    }
}
} // namespace dsptest
