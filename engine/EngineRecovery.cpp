// The engine's guard against non-finite state: a block whose output is not finite resets the
// voices and effects whose state went non-finite, so one bad value never silences the instance
// for good.
#include "engine/Engine.h"

#include "engine/Finite.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {
bool VoiceRecordFinite(const VoiceRecord& voice)
{
    const float scalars[] = {voice.ModWheel,  voice.Amplitude,     voice.AmplitudeIncrement,
                             voice.NotePitch, voice.GlidePitch,    voice.Pitch,
                             voice.NoiseGain, voice.PartialGain,   voice.PlayPosition,
                             voice.VoiceGain, voice.VelocityLevel, voice.KeyTrack,
                             voice.Breath,    voice.Expression,    voice.RandomValue};
    if (!Finite(scalars))
        return false;
    for (const EnvelopeOutput& env : voice.Env) {
        if (!std::isfinite(env.Value) || !std::isfinite(env.ValueMinusSustain))
            return false;
    }
    return Finite(voice.LfoOutput) && Finite(voice.LfoFade) && Finite(voice.LfoSlope) &&
           Finite(&voice.ModProduct[0][0], 12) && Finite(&voice.EnvRates[0][0], 20) &&
           Finite(voice.PartialLevel) && Finite(voice.PartialPitch) && Finite(voice.PartialPan) &&
           Finite(voice.NoiseSpectrum);
}

bool FilterFinite(const CBiQuad& f)
{
    const float state[] = {f.x1, f.x2, f.y1, f.y2, f.b0, f.b1, f.b2, f.a1, f.a2};
    return Finite(state);
}
} // namespace

bool CEngine::BlockFinite(const float* out)
{
    return Finite(out, 2 * static_cast<size_t>(kEngineBlockSize));
}

void CEngine::RecoverNonFinite(float* out)
{
    // Voices: a sounding voice with any non-finite state is freed and returned to idle, with
    // its blur and noise memories.
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        if (Data.VoiceState[v] >= kVoiceFree)
            continue;
        const VoiceOscillators& bank = Data.OscillatorBank[v];
        bool finite = VoiceRecordFinite(Data.Voices[v]) && Finite(NoiseOut[v]) &&
                      Finite(LevelMemory[v]) && Finite(PitchMemory[v]) && Finite(NoiseMemory[v]) &&
                      Finite(PartialLfos[v].value);
        for (int c = 0; c < kEngineUnison && finite; ++c)
            finite = Finite(bank.Phase[c]) && Finite(bank.LeftGain[c]) && Finite(bank.RightGain[c]);
        if (finite)
            continue;
        Data.VoiceState[v] = kVoiceFree;
        InitVoice(v);
        if (DisplayVoice == v)
            DisplayVoice = -1;
    }

    // Effects, each on its own: the equaliser (a filter whose coefficients went non-finite passes
    // its input until it is designed again), distortion, delay, modulation effect, reverb; the
    // limiter's envelope always starts again.
    bool equaliserFinite = true;
    for (const CBiQuad& filter : Equaliser)
        equaliserFinite = equaliserFinite && FilterFinite(filter);
    if (!equaliserFinite) {
        for (CBiQuad& filter : Equaliser) {
            filter.Clear();
            const float c[] = {filter.b0, filter.b1, filter.b2, filter.a1, filter.a2};
            if (!Finite(c)) {
                filter.b0 = 1.0f;
                filter.b1 = filter.b2 = filter.a1 = filter.a2 = 0.0f;
            }
        }
    }

    Distortion[0].RecoverNonFinite();
    Delay[0].RecoverNonFinite();
    ModEffect[0].RecoverNonFinite();
    Reverb.RecoverNonFinite();
    Limiter.initRuntime();

    // The block itself is lost: silence rather than samples the host cannot use.
    std::memset(out, 0, 2 * sizeof(float) * static_cast<size_t>(kEngineBlockSize));
}
