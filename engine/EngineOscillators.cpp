// The oscillator list of a block: frequency and gain ramps per partial and unison copy, listed
// in groups of four of one voice for the kernel (OscillatorKernel.cpp). A voice's band-filter
// shaping, set up by the resynthesis stage, runs here in the same pass as its listing.
//
// Audio thread; no allocation.
#include "engine/Engine.h"

#include "engine/FloatVector.h"
#include "engine/ParamNames.h"
#include "engine/PartialPass.h"
#include "engine/TLParameter.h"
#include "platform/Rounding.h"

#include <cmath>
#include <cstdint>

namespace {
// Partials at or above this absolute pitch (about 19,750 Hz at 44.1 kHz) are not rendered.
constexpr float kTopPitch = 0.99f;
constexpr float kQuietGain = 0.00001f;
constexpr float kInverseBlock = 1.0f / kEngineBlockSize;
// The phase of an oscillator advances by its frequency (a fraction of the Nyquist frequency)
// times half a block per block.
constexpr float kHalfBlock = 0.5f * kEngineBlockSize;
} // namespace

void CEngine::BuildOscillatorList()
{
    BeginOscillatorList();
    bool full = false;
    for (const int v : SoundingVoices()) {
        const int p = Data.VoicePart[v];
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

        // 5. Partials 1 .. t - 2.
        int t = V[kParamPartials].i;
        if (t <= 0)
            t = 3;
        if (t > kEnginePartials)
            t = kEnginePartials;
        int last = t - 2;
        VoiceOscillators& bank = Data.OscillatorBank[v];
        const float levelOffset = V[kParamLevel].f + 1.0f;
        const bool lock = V[kParamLock].f != 0.0f;
        const float voiceGain = voice.VoiceGain;
        const float voicePitch = voice.Pitch;
        const float partialGain = voice.PartialGain;
        if (copies == 1 && !lock && mListFill + last <= kOscillatorListLimit) {
            // The common case, one copy per partial without Lock and room in the list for every
            // partial: one vector pass over the partials straight into the lanes.
            PartialListing in{voice.PartialPitch,     voice.PartialLevel,
                              voice.PartialPan,       bank.Phase[0],
                              bank.LeftGain[0],       bank.RightGain[0],
                              TLParameter.PitchTable, CTLParameter::kPitchSegments,
                              TLParameter.LevelTable, CTLParameter::kLevelSegments};
            in.Last = last;
            in.Voice = v;
            in.Part = p;
            in.VoicePitch = voicePitch;
            in.LevelOffset = levelOffset;
            in.PartialGain = partialGain;
            in.VoiceGain = voiceGain;
            in.Ratio = ratio[0];
            in.Detune = detune[0];
            in.Jump = jump;
            const ListTarget target{&ListLanes, Data.OscillatorSlots, Data.OscillatorVoice,
                                    Data.OscillatorPart, mListFill};
            if (mShapingPending[v]) { // the resynthesis stage's shaping in the same pass
                mShapingPending[v] = false;
                mListFill = ShapeAndListVoicePartials(KernelPath, mPendingShaping[v], in, target);
            } else {
                mListFill = ListVoicePartials(KernelPath, in, target);
            }
            PadOscillatorGroup();
            voice.NewNote = 0;
            continue;
        }

        // Every other case, partial by partial: first the arithmetic of every partial into
        // plain rows, then the listing, which touches the partials' records.
        ShapePendingPartials(v);
        alignas(16) float absolute[kEnginePartials];
        alignas(16) float frequency[kEnginePartials];
        alignas(16) float leftTarget[kEnginePartials];
        alignas(16) float rightTarget[kEnginePartials];
        alignas(16) float gain[kEnginePartials];
        // Four partials at a time, with the arithmetic of one.
        const CTLParameter& curves = TLParameter;
        fvec::ForEach(1, last + 1, [&]<typename V>(int k) {
            const V C = fvec::Load<V>(voice.PartialPitch + k) + fvec::Set<V>(voicePitch);
            fvec::Store(absolute + k, C);
            fvec::Store(frequency + k, curves.Pitch(C));
            const V F = fvec::Set<V>(levelOffset) + fvec::Load<V>(voice.PartialLevel + k);
            const auto audible = F >= fvec::Set<V>(0.0f);
            const V l = curves.Level(fvec::Select(audible, F, F + fvec::Set<V>(0.4f)));
            const V a =
                fvec::Select(audible, l, l * fvec::Set<V>(0.01f)) * fvec::Set<V>(partialGain);
            const V A = a * fvec::Set<V>(voiceGain);
            fvec::Store(gain + k, A);
            const V pan = fvec::Load<V>(voice.PartialPan + k) + fvec::Set<V>(0.5f);
            fvec::Store(leftTarget + k, (fvec::Set<V>(1.0f) - pan) * A);
            fvec::Store(rightTarget + k, pan * A);
        });
        // A copy left out of the list runs on as in the common case above.
        const auto sleep = [&](int k, int c, float f) {
            bank.Phase[c][k] = KernelFraction(bank.Phase[c][k] + f * kHalfBlock);
        };
        for (int k = 1; k <= last && !full; ++k) {
            const float C = absolute[k];
            const float f = frequency[k];
            if (C > kTopPitch) {
                for (int c = 0; c < copies; ++c)
                    sleep(k, c, f * ratio[c]);
                continue;
            }

            if (k > 1 && gain[k] < kQuietGain) {
                // A quiet partial halves its gains every block until it drops out of the list.
                for (int c = 0; c < copies && !full; ++c) {
                    const float gl = bank.LeftGain[c][k];
                    const float gr = bank.RightGain[c][k];
                    if (C + detune[c] < kTopPitch && f * ratio[c] < 1.0f &&
                        gl * voiceGain > kQuietGain)
                        full = !AppendOscillator(v, p, k, c, f * ratio[c],
                                                 (gl * 0.5f + 1e-7f - gl) * kInverseBlock,
                                                 (gr * 0.5f + 1e-7f - gr) * kInverseBlock);
                    else
                        sleep(k, c, f * ratio[c]);
                }
                continue;
            }

            const float left = leftTarget[k];
            const float right = rightTarget[k];
            for (int c = 0; c < copies && !full; ++c) {
                if (!(C + detune[c] < kTopPitch) || !(f * ratio[c] < 1.0f)) {
                    sleep(k, c, f * ratio[c]);
                    continue;
                }
                float il = 0.0f, ir = 0.0f;
                if (jump) {
                    bank.LeftGain[c][k] = left;
                    bank.RightGain[c][k] = right;
                } else {
                    il = (left - bank.LeftGain[c][k]) * kInverseBlock;
                    ir = (right - bank.RightGain[c][k]) * kInverseBlock;
                }
                if (k > 1 && lock)
                    bank.Phase[c][k] = KernelFraction(static_cast<float>(k) * bank.Phase[c][1]);
                full = !AppendOscillator(v, p, k, c, f * ratio[c], il, ir);
            }
        }

        // 6. Every group of four belongs to one voice.
        PadOscillatorGroup();
        // 7.
        voice.NewNote = 0;
    }
    // Both stages pass over the same voices, so none waits here; one that did would still be
    // shaped.
    for (int v = 0; v < kEngineVoices; ++v)
        ShapePendingPartials(v);
    EndOscillatorList();
}

void CEngine::ShapePendingPartials(int v)
{
    if (!mShapingPending[v])
        return;
    mShapingPending[v] = false;
    const ScopedRoundingMode truncation(RoundingMode::TowardZero);
    ShapeVoicePartials(KernelPath, mPendingShaping[v]);
}
