// The per-voice pass over a voice's partials that lists them for the oscillator kernel, on the
// kernel's vector paths (portable four lanes, AVX2, AVX-512), chosen at run time.
//
// Audio thread; nothing here allocates. Every path does the same IEEE operations per partial as
// the plain float code (no fused multiply-adds, no reassociation), so all paths give the same bits
// in whatever rounding mode the floating-point unit is set to.
#pragma once

#include "engine/OscillatorKernel.h"
#include "engine/TLBase.h"

#include <cstdint>

// One voice's partials 1 .. Last, copy 0 only, as the list builder's common case takes them (one
// copy per partial, no Lock, and room in the list for every partial).
struct PartialListing
{
    // The voice's partial rows of this block (index = partial slot).
    const float* Pitch; // relative to the voice pitch
    const float* Level; // level unit
    const float* Pan;   // -0.5..0.5
    // Copy 0 of the voice's oscillators: phases of the partials left out advance here, and a
    // jump to the target gains is stored here.
    float* Phase;
    float* LeftGain;
    float* RightGain;
    // The curves: pitch to phase step (PitchSegments over 0..1) and level to gain.
    const TLSegment* PitchCurve;
    int PitchSegments;
    const TLSegment* LevelCurve;
    int LevelSegments;

    int Last = 0; // the highest partial listed
    int32_t Voice = 0;
    int32_t Part = 0;
    float VoicePitch = 0.0f;
    float LevelOffset = 0.0f; // the Level setting + 1
    float PartialGain = 0.0f;
    float VoiceGain = 0.0f;
    float Ratio = 1.0f;  // copy 0's frequency ratio
    float Detune = 0.0f; // copy 0's detune in log-frequency units
    bool Jump = false;   // gains go straight to their targets, no ramp
};

// Where the listed partials go: the list's lanes and its slot, voice and part columns, from entry
// `Fill` on; the caller guarantees room for Last entries.
struct ListTarget
{
    OscillatorLanes* Lanes;
    int32_t* Slots;
    int32_t* Voices;
    int32_t* Parts;
    int Fill;
};

// Lists partials 1 .. Last of a voice in order: a partial that sounds below the top pitch is
// listed with its gains ramping to its targets (or halving, when quiet, until it drops out); one
// left out keeps its phase running. Returns the list's new fill. `path` as for the kernel: a
// path this processor lacks falls back to the next narrower one; Plain takes the portable path.
int ListVoicePartials(EKernelPath path, const PartialListing& in, const ListTarget& out);
