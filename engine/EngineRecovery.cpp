// The engine's guard against non-finite state: a block whose output is not finite resets the
// voices and effects whose state went non-finite, so one bad value never silences the instance
// for good.
#include "engine/Engine.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {
bool Finite(const float* values, size_t count)
{
    // x * 0 is 0 for every finite x and NaN for a NaN or an infinity: one sum, no branch.
    float probe = 0.0f;
    for (size_t i = 0; i < count; ++i)
        probe += values[i] * 0.0f;
    return probe == 0.0f;
}

template <size_t N> bool Finite(const float (&values)[N])
{
    return Finite(values, N);
}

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
    const int voices = Data.VoiceCount < 0
                           ? 0
                           : (Data.VoiceCount > kEngineVoices ? kEngineVoices : Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        if (Data.VoiceState[v] >= kVoiceFree)
            continue;
        const OscillatorRecord* bank = Data.OscillatorBank[v];
        bool finite = VoiceRecordFinite(Data.Voices[v]) && Finite(NoiseOut[v]) &&
                      Finite(LevelMemory[v]) && Finite(PitchMemory[v]) && Finite(NoiseMemory[v]) &&
                      Finite(PartialLfos[v].value);
        for (int i = 0; i < kOscillatorsPerVoice && finite; ++i) {
            const float r[] = {bank[i].Frequency,     bank[i].Phase,     bank[i].LeftGain,
                               bank[i].LeftIncrement, bank[i].RightGain, bank[i].RightIncrement};
            finite = Finite(r);
        }
        if (finite)
            continue;
        Data.VoiceState[v] = kVoiceFree;
        InitVoice(v);
        std::memset(LevelMemory[v], 0, sizeof(LevelMemory[v]));
        std::memset(PitchMemory[v], 0, sizeof(PitchMemory[v]));
        std::memset(NoiseMemory[v], 0, sizeof(NoiseMemory[v]));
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

    PartState& state = Data.PartStates[0];
    const float tone[] = {state.ToneMemory[0][0], state.ToneMemory[0][1], state.ToneMemory[0][2],
                          state.ToneMemory[1][0], state.ToneMemory[1][1], state.ToneMemory[1][2],
                          state.DcEstimate[0],    state.DcEstimate[1],    state.Drive,
                          state.MakeUpGain};
    if (!Finite(tone)) {
        for (auto& channel : state.ToneMemory)
            for (float& m : channel)
                m = 0.0f;
        state.DcEstimate[0] = state.DcEstimate[1] = 0.0f;
    }
    if (!Finite(&DelayLines[0][0][0], sizeof(DelayLines[0]) / sizeof(float)) ||
        !Finite(state.DampingState)) {
        std::memset(DelayLines[0], 0, sizeof(DelayLines[0]));
        state.DampingState[0] = state.DampingState[1] = 0.0f;
    }
    if (!Finite(&ModLines[0][0][0], sizeof(ModLines[0]) / sizeof(float)) ||
        !Finite(state.PhaserState) || !std::isfinite(state.PhaserOutput) ||
        !std::isfinite(state.ModFeedback)) {
        std::memset(ModLines[0], 0, sizeof(ModLines[0]));
        for (float& s : state.PhaserState)
            s = 0.0f;
        state.PhaserOutput = 0.0f;
    }
    if (!Finite(ReverbPredelayLine) ||
        !Finite(&ReverbLines[0][0], sizeof(ReverbLines) / sizeof(float)) ||
        !Finite(&ReverbDiffusionLines[0][0], sizeof(ReverbDiffusionLines) / sizeof(float)) ||
        !Finite(ReverbDamping) || !Finite(Data.Reverb.LineOutput)) {
        std::memset(ReverbPredelayLine, 0, sizeof(ReverbPredelayLine));
        std::memset(ReverbLines, 0, sizeof(ReverbLines));
        std::memset(ReverbDiffusionLines, 0, sizeof(ReverbDiffusionLines));
        std::memset(ReverbDamping, 0, sizeof(ReverbDamping));
        for (float& y : Data.Reverb.LineOutput)
            y = 0.0f;
    }
    Limiter.initRuntime();

    // The block itself is lost: silence rather than samples the host cannot use.
    std::memset(out, 0, 2 * sizeof(float) * static_cast<size_t>(kEngineBlockSize));
}
