// The oscillator list of a block: frequency and gain ramps per partial and unison copy, listed
// in groups of four of one voice for the kernel (OscillatorKernel.cpp).
//
// Audio thread; no allocation.
#include "engine/Engine.h"

#include "engine/ParamNames.h"
#include "engine/TLParameter.h"

#include <cmath>
#include <cstdint>

namespace {
// Partials at or above this absolute pitch (about 19,750 Hz at 44.1 kHz) are not rendered.
constexpr float kTopPitch = 0.99f;
constexpr float kQuietGain = 0.00001f;
constexpr float kInverseBlock = 1.0f / kEngineBlockSize;
// Partials ahead of the current one whose records are fetched early.
constexpr int kFetchAhead = 32;

// The fractional part by truncation. Floats of 2^23 and more are whole already; NaN stays NaN.
inline float Fraction(float x)
{
    if (std::fabs(x) < 8388608.0f)
        return x - static_cast<float>(static_cast<int32_t>(x));
    return x - x;
}
} // namespace

void CEngine::BuildOscillatorList()
{
    BeginOscillatorList();
    bool full = false;
    const int voices = VoiceLimit(Data.VoiceCount);
    for (int v = 0; v < voices; ++v) {
        const int p = Data.VoicePart[v];
        if (!ValidPart(p) || PartActive[p] != 1 ||
            PartBusy[p].load(std::memory_order_relaxed) != 0 || Data.VoiceState[v] >= kVoiceFree)
            continue;
        VoiceRecord& voice = Data.Voices[v];
        const EngineWord* V = Data.ValueRow[p];
        const auto source = [&](int slot) { return VoiceSource(voice, V[slot].i); };

        // 1. A new note jumps to its gains when the phases restart or the attack is immediate.
        const bool newNote = voice.NewNote != 0;
        const bool jump =
            newNote && (V[kParamPhase].f != 0.0f || V[kParamEG1Attack].f < 1.0f / 128.0f);

        // 2. Voice gain and its ramp.
        voice.VelocityLevel =
            std::pow(10.0f, 2.0f * source(kParamSourceVelocity) * V[kParamVelocity].f);
        voice.VoiceGain = V[kParamVolume].f * voice.Env[0].Value * voice.VelocityLevel;
        voice.AmplitudeIncrement = (voice.VoiceGain - voice.Amplitude) * kInverseBlock;
        if (jump) {
            voice.Amplitude = voice.VoiceGain;
            voice.AmplitudeIncrement = 0.0f;
        }

        // 3. Pitch modulation.
        voice.Pitch += V[kParamAmountPitch].f * 0.125f * source(kParamSourcePitch);

        // 4. Unison copies: u & 15 of them, twice as many from 16 on, never more than the eight
        // records a partial has. Odd copies of 17..31 sound an octave lower, of 32..40 five
        // semitones higher.
        const int32_t u = V[kParamUnisono].i;
        int copies = u < 0 ? 0 : (u & 15);
        if (u >= 16)
            copies *= 2;
        if (copies > kEngineUnison)
            copies = kEngineUnison;
        float detune[kEngineUnison];
        float ratio[kEngineUnison];
        for (int c = 0; c < copies; ++c) {
            float e = V[kParamEnsemble].f * voice.DetuneFactor[c];
            if ((c & 1) != 0) {
                if (u / 16 == 1)
                    e += -0.0625f;
                else if (u / 16 == 2)
                    e += 0.026041666f;
            }
            detune[c] = e;
            ratio[c] = std::exp2(16.0f * e);
        }

        // 5. Partials 1 .. t - 2: first the arithmetic of every partial into plain rows, then the
        // listing, which touches the partials' records.
        int t = V[kParamPartials].i;
        if (t <= 0)
            t = 3;
        if (t > kEnginePartials)
            t = kEnginePartials;
        int last = t - 2;
        OscillatorRecord* bank = Data.OscillatorBank[v];
        const float levelOffset = V[kParamLevel].f + 1.0f;
        const bool lock = V[kParamLock].f != 0.0f;
        const float voiceGain = voice.VoiceGain;
        const float voicePitch = voice.Pitch;
        const float partialGain = voice.PartialGain;
        alignas(16) float absolute[kEnginePartials];
        alignas(16) float frequency[kEnginePartials];
        alignas(16) float leftTarget[kEnginePartials];
        alignas(16) float rightTarget[kEnginePartials];
        alignas(16) float gain[kEnginePartials];
        for (int k = 1; k <= last; ++k) {
            const float C = voice.PartialPitch[k] + voicePitch;
            absolute[k] = C;
            frequency[k] = TLParameter.Pitch(C);
            const float F = levelOffset + voice.PartialLevel[k];
            const float a =
                (F >= 0.0f ? TLParameter.Level(F) : TLParameter.Level(F + 0.4f) * 0.01f) *
                partialGain;
            const float A = a * voiceGain;
            gain[k] = A;
            const float pan = voice.PartialPan[k] + 0.5f;
            leftTarget[k] = (1.0f - pan) * A;
            rightTarget[k] = pan * A;
        }

        int fill = mListFill;
        if (copies == 1 && !lock && fill + last <= kOscillatorListLimit) {
            // The common case, one copy per partial without Lock and room in the list for every
            // partial: the steps below for copy 0, with no loop over copies and no bound test.
            const float ratio0 = ratio[0];
            const float detune0 = detune[0];
            OscillatorLanes& lanes = ListLanes;
            for (int k = 1; k <= last; ++k) {
                __builtin_prefetch(
                    bank + kEngineUnison * (k + kFetchAhead <= last ? k + kFetchAhead : k), 1);
                const float C = absolute[k];
                const float f = frequency[k] * ratio0;
                // Nothing at or above the Nyquist frequency of the current rate either: the
                // recursion would run at an angle past pi (8 kHz gave NaN, 12 kHz far too loud).
                if (C > kTopPitch || !(C + detune0 < kTopPitch) || !(f < 1.0f))
                    continue;
                OscillatorRecord& r = bank[kEngineUnison * k];
                r.Frequency = f;
                float gl = r.LeftGain;
                float gr = r.RightGain;
                float il, ir;
                if (k > 1 && gain[k] < kQuietGain) {
                    il = (gl * 0.5f + 1e-7f - gl) * kInverseBlock;
                    ir = (gr * 0.5f + 1e-7f - gr) * kInverseBlock;
                    r.LeftIncrement = il;
                    r.RightIncrement = ir;
                    if (!(gl * voiceGain > kQuietGain))
                        continue;
                } else if (jump) {
                    gl = r.LeftGain = leftTarget[k];
                    gr = r.RightGain = rightTarget[k];
                    il = r.LeftIncrement = 0.0f;
                    ir = r.RightIncrement = 0.0f;
                } else {
                    il = r.LeftIncrement = (leftTarget[k] - gl) * kInverseBlock;
                    ir = r.RightIncrement = (rightTarget[k] - gr) * kInverseBlock;
                }
                Data.OscillatorList[fill] = &r;
                Data.OscillatorVoice[fill] = v;
                Data.OscillatorPart[fill] = p;
                lanes.Frequency[fill] = f;
                lanes.Phase[fill] = r.Phase;
                lanes.LeftGain[fill] = gl;
                lanes.LeftIncrement[fill] = il;
                lanes.RightGain[fill] = gr;
                lanes.RightIncrement[fill] = ir;
                ++fill;
            }
            last = 0; // done: the general loop below lists nothing more
        }
        const auto list = [&](OscillatorRecord& r) {
            if (fill >= kOscillatorListLimit)
                return false;
            Data.OscillatorList[fill] = &r;
            Data.OscillatorVoice[fill] = v;
            Data.OscillatorPart[fill] = p;
            ListLanes.Set(fill, r);
            ++fill;
            return true;
        };
        for (int k = 1; k <= last && !full; ++k) {
            // The records of a partial a few ahead, last touched a block ago, are fetched while
            // this one is listed.
            __builtin_prefetch(
                bank + kEngineUnison * (k + kFetchAhead <= last ? k + kFetchAhead : k), 1);
            const float C = absolute[k];
            if (C > kTopPitch)
                continue;
            const float f = frequency[k];
            OscillatorRecord* records = bank + kEngineUnison * k;

            if (k > 1 && gain[k] < kQuietGain) {
                // A quiet partial halves its gains every block until it drops out of the list.
                for (int c = 0; c < copies && !full; ++c) {
                    if (!(C + detune[c] < kTopPitch) || !(f * ratio[c] < 1.0f))
                        continue;
                    OscillatorRecord& r = records[c];
                    r.Frequency = f * ratio[c];
                    r.LeftIncrement = (r.LeftGain * 0.5f + 1e-7f - r.LeftGain) * kInverseBlock;
                    r.RightIncrement = (r.RightGain * 0.5f + 1e-7f - r.RightGain) * kInverseBlock;
                    if (r.LeftGain * voiceGain > kQuietGain)
                        full = !list(r);
                }
                continue;
            }

            const float left = leftTarget[k];
            const float right = rightTarget[k];
            for (int c = 0; c < copies && !full; ++c) {
                if (!(C + detune[c] < kTopPitch) || !(f * ratio[c] < 1.0f))
                    continue;
                OscillatorRecord& r = records[c];
                r.Frequency = f * ratio[c];
                if (jump) {
                    r.LeftGain = left;
                    r.RightGain = right;
                    r.LeftIncrement = 0.0f;
                    r.RightIncrement = 0.0f;
                } else {
                    r.LeftIncrement = (left - r.LeftGain) * kInverseBlock;
                    r.RightIncrement = (right - r.RightGain) * kInverseBlock;
                }
                if (k > 1 && lock)
                    r.Phase = Fraction(static_cast<float>(k) * bank[kEngineUnison + c].Phase);
                full = !list(r);
            }
        }
        mListFill = fill;

        // 6. Every group of four belongs to one voice.
        PadOscillatorGroup();
        // 7.
        voice.NewNote = 0;
    }
    EndOscillatorList();
}
