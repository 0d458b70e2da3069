// The engine's state record: parameter rows, voice records and oscillator banks.
//
// Layout contract: everything here is embedded by value with fixed sizes; nothing allocates after
// construction. The audio thread reads and writes it inside the render; parameter conversion on
// either thread writes the rows slot by slot (each slot one aligned 32-bit word).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ParamNames.h"

// Fixed limits of the engine.
inline constexpr int kEngineBlockSize = 128; // frames per engine block
inline constexpr int kEngineParts = 1;       // the engine holds exactly one part (part 0)
inline constexpr int kEngineVoices = 64;     // voice slots
inline constexpr int kEnginePartials = 512;  // partial slots per voice (1..510 rendered)
inline constexpr int kEngineUnison = 8;      // oscillator copies per partial
inline constexpr int kOscillatorsPerVoice = kEnginePartials * kEngineUnison; // 4096
inline constexpr int kOscillatorListSize = 32768; // entries of the oscillator list, null included
// Real entries the list may hold: a multiple of four, so that the padding of the last group and
// the terminating null entry always fit.
inline constexpr int kOscillatorListLimit = kOscillatorListSize - 4;
inline constexpr int kPartParamCount = kParamCount; // slots of TargetRow and ValueRow
inline constexpr int kNoiseBins = 256;
inline constexpr int kVoiceFree = 10; // VoiceState of a free voice

// True for a part index the engine holds.
inline bool ValidPart(int part)
{
    return part >= 0 && part < kEngineParts;
}

// The voice count as a loop bound: whatever a conversion stored, never past the voice slots.
inline int VoiceLimit(int32_t count)
{
    if (count < 0)
        return 0;
    return count > kEngineVoices ? kEngineVoices : count;
}

// One 32-bit slot that holds a float or an integer, as the slot's parameter requires.
union EngineWord
{
    float f;
    int32_t i;
};
static_assert(sizeof(EngineWord) == 4);

// One oscillator: frequency as a fraction of Nyquist (the phase advances by pi * frequency per
// sample), phase in cycles 0..1, left and right gains with their per-sample increments.
struct OscillatorRecord
{
    float Frequency;
    float Phase;
    float LeftGain;
    float LeftIncrement;
    float RightGain;
    float RightIncrement;
    float Spare[2];
};
static_assert(sizeof(OscillatorRecord) == 32);

// One voice's oscillators: copy c of partial k at [c][k], so that the copies the builder lists
// together lie side by side. What lasts from block to block is kept here: the phase (cycles,
// 0..1) and the two gains. A block's frequencies and gain increments live in the oscillator
// list's lanes (OscillatorKernel.h) only.
struct VoiceOscillators
{
    float Phase[kEngineUnison][kEnginePartials];
    float LeftGain[kEngineUnison][kEnginePartials];
    float RightGain[kEngineUnison][kEnginePartials];
};

// An oscillator list entry's place in its voice's VoiceOscillators: c * kEnginePartials + k.
inline constexpr int OscillatorSlot(int partial, int copy)
{
    return copy * kEnginePartials + partial;
}
// The slot of the padding entries, which have no lasting state.
inline constexpr int32_t kSilentSlot = -1;

// Envelope output pair: source values of the modulation matrix.
struct EnvelopeOutput
{
    float Value;             // 0..1
    float ValueMinusSustain; // value - sustain level, recomputed every block
};

// Envelope stage state.
enum EEnvelopeStage : int32_t
{
    kEnvDelay = -1,
    kEnvAttack = 0,
    kEnvDecay = 1,
    kEnvRelease = 3,
    kEnvForcedRelease = 4,
    kEnvHold = 5,
};

struct EnvelopeStage
{
    int32_t Stage;        // EEnvelopeStage
    float Target;         // 1.2 in attack, the sustain level after it, 1e-7 in release
    int32_t DelayCounter; // blocks left in the delay stage
};

// One voice. Every field is one 32-bit word, so a modulation source is addressed by the word
// offset of its field (see VoiceSourceOffset); the first field is always 0 (source "off").
struct VoiceRecord
{
    float Zero;               // always 0 (source "off")
    float ModWheel;           // 0..1
    EngineWord LfoRate[2];    // ValueRow rate, then the integer phase increment of the block
    float Amplitude;          // voice gain at the current sample, capped at 1
    float AmplitudeIncrement; // per sample
    int32_t Key;              // MIDI note number
    float NotePitch;          // log-frequency relative to A4
    float GlidePitch;
    float Velocity;        // 0..1
    float Aftertouch;      // 0..1
    int32_t KeyHeld;       // 1 from note on to note off
    int32_t Legato;        // 1 when started while another key was held
    EnvelopeOutput Env[4]; // Env[1] is source "EG 1", Env[2] source "EG 2"
    EnvelopeStage EnvStage[4];
    float Pitch;         // absolute log-frequency of the voice
    float LfoOutput[2];  // raw output x fade (sources "LFO 1", "LFO 2")
    int32_t LfoPhase[2]; // 24-bit; 2^24 restarts the LFO
    float LfoSlope[2];   // per-block step of the random wave
    float NoiseGain;
    float PartialGain;
    float BreathTarget;
    float Breath;
    float OneMinusBreath;
    float ExpressionTarget;
    float Expression;
    float OneMinusExpression;
    float DetuneFactor[kEngineUnison];
    float LfoRaw[2]; // -1..1
    float KeyTrack;  // source "Keytrack"
    float MinusKeyTrack;
    float VelocityLevel;
    float OneMinusVelocity;
    float OneMinusAftertouch;
    float OneMinusModWheel;
    float BipolarVelocity;
    float BipolarAftertouch;
    float BipolarBreath;
    float BipolarExpression;
    float PlayPosition;  // seconds into the data set
    float PlayDirection; // +1 or -1
    float VoiceGain;
    int32_t NewNote;        // 1 from the voice start until its first oscillator list
    float LfoFade[2];       // 0..1
    float RandomValue;      // uniform -1..1, new every block
    float EnvRates[4][5];   // attack, decay, sustain level, release, forced release
    int32_t HoldCounter[4]; // blocks left in the hold stage
    // LFO 1, LFO 2, EG 1, EG 2 each times mod wheel, velocity, aftertouch (sources 11..13,
    // 21..23, 31..33, 41..43).
    float ModProduct[4][3];
    int32_t FrameIndex;                  // the frame the voice reads (for the editor)
    float PartialLevel[kEnginePartials]; // level unit
    float PartialPitch[kEnginePartials]; // relative to the voice pitch
    float PartialPan[kEnginePartials];   // -0.5..0.5
    float NoiseSpectrum[kNoiseBins];     // linear magnitudes
};
static_assert(sizeof(VoiceRecord) % 4 == 0);

// Word offset of a field of VoiceRecord, the form in which a modulation-source slot of ValueRow
// (32..37) refers to it. Offset 0 is the always-zero field.
#define VoiceSourceOffset(field) static_cast<int32_t>(offsetof(VoiceRecord, field) / 4)

// The value of the voice field that a modulation-source slot names; an offset outside the record
// reads the zero field, so a stray slot value never reads past the voice.
inline float VoiceSource(const VoiceRecord& v, int32_t offset)
{
    if (offset < 0 || offset >= static_cast<int32_t>(sizeof(VoiceRecord) / 4))
        offset = 0;
    const EngineWord* words = reinterpret_cast<const EngineWord*>(&v);
    return words[offset].f;
}

// A part's pedal state, written by the MIDI handler and read by the voice and activity updates.
// The effects hold their own state (CDistortion, CDelay, CModEffect, CReverb).
struct PartState
{
    int32_t SustainPedal; // 1 = down
};

// The engine state record. Construction zeroes every word except the partial levels (-1, silence)
// and VoiceState (free); Reset brings the rows and voices to their start values.
class CEngineData
{
public:
    CEngineData();
    virtual ~CEngineData();

    void Reset();

    // GlobalValues[1]: 1.0 after a reset and every voice start, 0.05 after every control update.
    float& SmoothingCoefficient() { return GlobalValues[kGlobalSmoothing].f; }

    int32_t VoiceCount;   // voices 0 .. VoiceCount - 1 are in use
    int32_t BlockCounter; // engine blocks since construction (wraps): MIDI timing
    // Control blocks run since the engine's last reset (wraps). It schedules the voices'
    // residual-noise hops (by its parity) and the level meter, which decides when a part whose
    // voices have ended falls silent: after a reset neither depends on the blocks before it
    // (BlockCounter keeps running there: queued MIDI events are due by it).
    int32_t ResetBlocks;
    int32_t VoicePart[kEngineVoices];  // -1 = none
    int32_t VoiceState[kEngineVoices]; // kVoiceFree = free; below = sounding
    int32_t PartSlot[kEngineParts];    // p when the part has voices, -1 otherwise
    float GlobalTargets[16];
    EngineWord GlobalValues[16];            // [1] smoothing, [2] master level, [3] master pan,
                                            // [4] reverb output level, [5..12] reverb settings
    float MixTargets[kEngineParts][4];      // reverb send, -, level, pan
    EngineWord MixValues[kEngineParts][16]; // [0] send, [2] level, [3] pan (smoothed);
                                            // [4] channel, [5][6] key range, [10] voices,
                                            // [14] output selection (integers)
    EngineWord TargetRow[kEngineParts][kPartParamCount];
    EngineWord ValueRow[kEngineParts][kPartParamCount];
    PartState PartStates[kEngineParts];
    VoiceRecord Voices[kEngineVoices];
    VoiceOscillators OscillatorBank[kEngineVoices];
    // The oscillator list of the block, in groups of four of one voice: per entry its slot in the
    // voice's oscillators (kSilentSlot for the padding), its voice and its part. The entries' state
    // for the kernel is in CEngine::ListLanes; CEngine::OscillatorCount says how many there are.
    int32_t OscillatorSlots[kOscillatorListSize];
    int32_t OscillatorVoice[kOscillatorListSize];
    int32_t OscillatorPart[kOscillatorListSize];
    OscillatorRecord SilentOscillator; // what the padding entries play
};
