// The control-rate update of one engine block: parameter smoothing, voice LFOs, voice
// controllers, glide and bend, the four envelopes, freeing of finished voices and the part meter.
//
// Audio thread only, once per block before the render; no allocation. Parameter conversion may
// write the rows from the user-interface thread meanwhile: every slot is read once where it is
// used.
#include "engine/Engine.h"

#include "engine/Constants.h"
#include "engine/ParamNames.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"
#include "engine/TLShapes.h"

#include <cmath>
#include <mutex>

namespace {
// Slots glided per part after the first 31 (effects and R-Sync).
constexpr int kPartSmoothedSlots[] = {
    kParamMFxLevel,      kParamMFxDelay,  kParamMFxDepth,  kParamMFxFeedback, kParamDelayLevel,
    kParamDelayFeedback, kParamDistDrive, kParamDistLevel, kParamDistTone,    kParamRSync};

// One LFO cycle is 2^24 phase units.
constexpr int32_t kLfoPhaseMask = 0xFFFFFF;

constexpr float kVoiceFreeLevel = 0.00001f;

enum ELfoWave
{
    kWaveSampleHold = 5,
    kWaveRandom = 6
};

enum ELfoSync
{
    kSyncMidi = 1,
    kSyncMidiRestart = 4
};

// x glides to t with coefficient c.
inline void Glide(float& x, float t, float c)
{
    x = x + (t - x) * c;
}

// A float increment as an integer phase step; trunc, with values far outside any cycle clamped
// so that the conversion is always defined.
inline int32_t PhaseIncrement(float x)
{
    if (!(x > -1073741824.0f))
        return x != x ? 0 : -1073741824;
    if (x >= 1073741824.0f)
        return 1073741824;
    return static_cast<int32_t>(x);
}
} // namespace

void CEngine::ControlUpdate()
{
    Data.BlockCounter = static_cast<int32_t>(static_cast<uint32_t>(Data.BlockCounter) + 1u);
    Data.ResetBlocks = static_cast<int32_t>(static_cast<uint32_t>(Data.ResetBlocks) + 1u);
    SmoothParameters();
    UpdateLFOs();
    UpdateVoices();
    UpdateEnvelopes();
    RenderResynthVoices();
    BuildOscillatorList();
    UpdateEffects();
    // Later blocks glide: 5 % of the distance per block at 44.1 kHz, as fast in time at others.
    Data.SmoothingCoefficient() = TLParameter.PerBlock(0.05f);
    if (static_cast<uint32_t>(Data.ResetBlocks) % 100u == 0)
        UpdateMeters();
    PublishView();
}

void CEngine::SmoothParameters()
{
    const float c = Data.SmoothingCoefficient();
    Data.GlobalValues[kGlobalReverb].f = 0.78f;
    Glide(Data.GlobalValues[kGlobalMaster].f, Data.GlobalTargets[kGlobalMaster], c);
    Glide(Data.GlobalValues[kGlobalPan].f, Data.GlobalTargets[kGlobalPan], c);

    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p || PartActive[p] != 1)
            continue;
        Glide(Data.MixValues[p][kMixLevel].f, Data.MixTargets[p][kMixLevel], c);
        Glide(Data.MixValues[p][kMixReverb].f, Data.MixTargets[p][kMixReverb], c);
        Glide(Data.MixValues[p][kMixPan].f, Data.MixTargets[p][kMixPan], c);
    }

    EngineWord* value = Data.ValueRow[0];
    const EngineWord* target = Data.TargetRow[0];
    for (int k = kParamBright; k <= kParamPitchbend; ++k)
        Glide(value[k].f, target[k].f, c);

    for (int p = 0; p < kEngineParts; ++p) {
        if (Data.PartSlot[p] != p || PartActive[p] != 1)
            continue;
        EngineWord* row = Data.ValueRow[p];
        const EngineWord* targets = Data.TargetRow[p];
        row[kParamTune].f = row[kParamFine].f + row[kParamSemitone].f;
        for (int k : kPartSmoothedSlots)
            Glide(row[k].f, targets[k].f, c);
    }
}

void CEngine::UpdateLFOs()
{
    for (const int v : SoundingVoices()) {
        const int p = Data.VoicePart[v];
        VoiceRecord& voice = Data.Voices[v];
        const EngineWord* row = Data.ValueRow[p];
        for (int l = 0; l < 2; ++l) {
            const int32_t wave = row[kParamLFO1Wave + kLfoParamStride * l].i;
            const int32_t sync = row[kParamLFO1Sync + kLfoParamStride * l].i;
            const float rate = voice.LfoRate[l].f;

            // A tempo-synchronised rate is the reciprocal of the note length in ticks, so one
            // cycle lasts the note; a free rate goes through the rate curve.
            const int32_t inc = (sync == kSyncMidi || sync == kSyncMidiRestart)
                                    ? PhaseIncrement(TempoLfoFactor * rate)
                                    : PhaseIncrement(TLParameter.Rate(rate));
            voice.LfoRate[l].i = inc;

            const int32_t phase = static_cast<int32_t>(
                (static_cast<uint32_t>(voice.LfoPhase[l]) + static_cast<uint32_t>(inc)) &
                static_cast<uint32_t>(kLfoPhaseMask));
            voice.LfoPhase[l] = phase;
            const bool wrapped = phase < inc;

            if (wave == kWaveRandom) {
                // Heads for the random value drawn now, reaching it after one cycle.
                if (wrapped)
                    voice.LfoSlope[l] = (voice.RandomValue - voice.LfoRaw[l]) *
                                        static_cast<float>(inc) * Constants.InversePhaseCycle;
                voice.LfoRaw[l] += voice.LfoSlope[l];
            } else if (wave == kWaveSampleHold) {
                // Holds the voice's random value of the block in which the cycle wrapped.
                if (wrapped)
                    voice.LfoRaw[l] = voice.RandomValue;
            } else if (wave >= 0 && wave < CTLLFOWaves::kWaveCount) {
                voice.LfoRaw[l] = TLLFOWaves.Wave(wave, phase);
            }
        }
    }
}

void CEngine::UpdateVoices()
{
    const float c = Data.SmoothingCoefficient();
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        const int p = Data.VoicePart[v];
        if (!ValidPart(p))
            continue;
        VoiceRecord& voice = Data.Voices[v];
        const EngineWord* row = Data.ValueRow[p];

        voice.ModWheel = row[kParamModWheel].f;
        voice.OneMinusModWheel = 1.0f - voice.ModWheel;
        Glide(voice.Breath, voice.BreathTarget, c);
        voice.OneMinusBreath = 1.0f - voice.Breath;
        voice.BipolarBreath = 2.0f * voice.Breath - 1.0f;
        Glide(voice.Expression, voice.ExpressionTarget, c);
        voice.OneMinusExpression = 1.0f - voice.Expression;
        voice.BipolarExpression = 2.0f * voice.Expression - 1.0f;

        if (PartActive[p] != 1 || PartBusy[p].load(std::memory_order_relaxed) != 0 ||
            Data.VoiceState[v] >= kVoiceFree)
            continue;

        for (int k = 0; k < 4; ++k) {
            voice.EnvRates[k][2] = row[kParamEG1Sustain + kEnvelopeParamStride * k].f;
            voice.EnvRates[k][4] = row[kParamEG1Forced + kEnvelopeParamStride * k].f;
        }
        voice.LfoRate[0].f = row[kParamLFO1Rate].f;
        voice.LfoRate[1].f = row[kParamLFO2Rate].f;

        if (voice.Env[0].Value < kVoiceFreeLevel && voice.KeyHeld == 0 &&
            Data.PartStates[p].SustainPedal != 1)
            Data.VoiceState[v] = kVoiceFree;

        float x = row[kParamBend].f * row[kParamPitchbend].f + voice.NotePitch;
        // Glide mode "normal" glides every note, "fingered" only notes started legato.
        if (voice.Legato != 0 || row[kParamGlideMode].i == 0)
            x = voice.GlidePitch + (x - voice.GlidePitch) * row[kParamGlide].f;
        voice.GlidePitch = x;
        voice.Pitch = x + row[kParamTune].f;
    }
}

void CEngine::UpdateEnvelopes()
{
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        const int p = Data.VoicePart[v];
        if (!ValidPart(p) || Data.VoiceState[v] >= kVoiceFree)
            continue;
        VoiceRecord& voice = Data.Voices[v];
        const EngineWord* row = Data.ValueRow[p];

        for (int l = 0; l < 2; ++l) {
            float& raw = voice.LfoRaw[l];
            if (raw > 1.0f)
                raw = 1.0f;
            else if (raw < -1.0f)
                raw = -1.0f;
            voice.LfoOutput[l] = voice.LfoFade[l] * raw;
            // The fade is stored as the per-block increment that reaches 1 after its time.
            voice.LfoFade[l] += row[kParamLFO1Level + kLfoParamStride * l].f;
            if (voice.LfoFade[l] > 1.0f)
                voice.LfoFade[l] = 1.0f;
        }

        voice.RandomValue =
            static_cast<float>(Random.Next()) / static_cast<float>(kRandomMax) * 2.0f - 1.0f;
        PartActive[p] = 1;

        for (int k = 0; k < 4; ++k) {
            EnvelopeOutput& env = voice.Env[k];
            EnvelopeStage& st = voice.EnvStage[k];
            float* rates = voice.EnvRates[k];

            if (st.Stage == kEnvDelay) {
                Data.VoiceState[v] = 0;
                const int32_t n = st.DelayCounter;
                st.DelayCounter = n - 1;
                // A counter already at or below 0 has run out (a negative one would otherwise
                // hold the envelope for billions of blocks).
                if (n > 0)
                    continue;
                const int offset = kEnvelopeParamStride * k;
                rates[0] = TLParameter.EnvelopeRate(row[kParamEG1Attack + offset].f);
                rates[1] = TLParameter.EnvelopeRate(row[kParamEG1Decay + offset].f);
                rates[3] = TLParameter.EnvelopeRate(row[kParamEG1Release + offset].f);
                st.Stage = kEnvAttack;
            } else if (st.Stage == kEnvHold) {
                const int32_t n = voice.HoldCounter[k];
                voice.HoldCounter[k] = n - 1;
                if (n > 0)
                    continue;
                st.Stage = kEnvDecay;
            }

            // Stages index their rate; stage 2 (never entered) would read the sustain level.
            if (st.Stage >= 0 && st.Stage <= 4)
                env.Value += (st.Target - env.Value) * rates[st.Stage];

            if (env.Value > 1.0f) {
                env.Value = 1.0f;
                st.Stage = row[kParamEG1AfterAttack + k].i;
                st.Target = rates[2];
            }
            env.ValueMinusSustain = env.Value - rates[2];
        }

        // Modulation products: LFO 1, LFO 2, EG 1, EG 2 each times mod wheel, velocity and
        // aftertouch.
        const float sources[4] = {voice.LfoOutput[0], voice.LfoOutput[1], voice.Env[1].Value,
                                  voice.Env[2].Value};
        for (int s = 0; s < 4; ++s) {
            voice.ModProduct[s][0] = sources[s] * voice.ModWheel;
            voice.ModProduct[s][1] = sources[s] * voice.Velocity;
            voice.ModProduct[s][2] = sources[s] * voice.Aftertouch;
        }
    }
}

void CEngine::UpdateMeters()
{
    float meter = PartMeter[0].load(std::memory_order_relaxed) * 0.3f + 1e-7f;
    const float m = std::sqrt(Data.ValueRow[0][kParamPeak].f);
    if (m > meter)
        meter = m;
    PartMeter[0].store(meter, std::memory_order_relaxed);
    Data.ValueRow[0][kParamPeak].f = 0.0f;
}

float MeterToDisplay(float m)
{
    if (!(m > 0.001f))
        return 0.0f;
    const float y = static_cast<float>((20.0 * std::log10(static_cast<double>(m)) + 64.0) / 64.0);
    float display = y * y;
    if (display < 0.0f)
        display = 0.0f;
    if (display > 1.0f)
        display = 1.0f;
    return display;
}

// The process-wide lookup tables are the same for every engine: the first engine of the process
// fills them, on the thread that builds it, and no engine writes them again (an engine built
// later on another thread sees them filled, through the once-flag). The rate-dependent curves
// are the engine's own, at 44.1 kHz until the host gives its rate.
void CEngine::FillLookupTables()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        TLLFOWaves.Init();
        ::TLParameter.Init(); // the process-wide curves, at 44.1 kHz, for code outside an engine
        buildShaperTables();
    });
    TLParameter.Init();
}
