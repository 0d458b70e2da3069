// The per-voice passes over a voice's partials: the one that shapes them (frame rows, partial
// LFOs, brightness, band filter, blur) and the one that lists them for the oscillator kernel, on
// the kernel's vector paths (portable four lanes, AVX2, AVX-512), chosen at run time.
//
// Audio thread; nothing here allocates. Every path does the same IEEE operations per partial as
// the plain float code (no fused multiply-adds, no reassociation), so all paths give the same bits
// in whatever rounding mode the floating-point unit is set to.
#pragma once

#include "engine/OscillatorKernel.h"
#include "engine/TLBase.h"

#include <cstdint>

// One voice's partials 1 .. Count - 1 of a block, as the resynthesis stage shapes them.
struct PartialShaping
{
    // The voice's partial LFO bank, advanced here for partials 1 .. Count - 1; Depth in -1..1.
    float* LfoPhase = nullptr;
    const float* LfoRate = nullptr;
    float* LfoValue = nullptr;
    float LfoDepth = 0.0f;

    // Partials below Held read the frame rows A and B with weights W0, W1 (pitch = stretch +
    // fundamental + the rows' blend). Those from Held on sit at stretch + fundamental + base
    // pitch, level AboveLevel, pan 0; without rows (Rows false, Held 1) at base pitch + stretch.
    bool Rows = false;
    int Held = 1;
    const float* PitchA = nullptr;
    const float* PitchB = nullptr;
    const float* LevelA = nullptr;
    const float* LevelB = nullptr;
    const float* PanA = nullptr;
    const float* PanB = nullptr;
    float W0 = 1.0f;
    float W1 = 0.0f;
    const float* Stretch = nullptr;
    const float* BasePitch = nullptr;
    float Fundamental = 0.0f;
    float AboveLevel = -1.0f;

    // The voice's rows: last block's pitches in, this block's pitches, levels and pans out, the
    // blur memories read and written.
    float* PartialPitch = nullptr;
    float* PartialLevel = nullptr;
    float* PartialPan = nullptr;
    float* LevelMemory = nullptr;
    float* PitchMemory = nullptr;
    int Count = 0;
    bool Sparse = false; // every partial's pan follows the partial LFOs
    float VoicePitch = 0.0f;
    float Tilt = 0.0f;   // brightness, level units per log-frequency unit
    float Offset = 0.0f; // brightness pivot and the common cut
    float BlurLevel = 1.0f;
    float BlurPitch = 1.0f;

    // The band filter: 0 low-pass, 1 high-pass, 4 antiresonance, -1 none.
    int Filter = -1;
    float Cutoff = 0.0f;
    float Width = 0.0f;
    float Resonance = 0.0f;
    float Slope = 0.0f;
};

// Shapes partials 1 .. Count - 1 of a voice; the caller runs the filter types this pass does not
// take (combs, ripple, inverse, analog, pole-zero) partial by partial instead.
void ShapeVoicePartials(EKernelPath path, const PartialShaping& in);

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

// Both passes over one voice: partials 1 .. shaping.Count - 1 shaped as ShapeVoicePartials
// shapes them, rounded towards zero whatever the caller's mode (the resynthesis stage's
// rounding), then partials 1 .. in.Last listed from the shaped rows (in's Pitch, Level and Pan
// are taken from shaping) as ListVoicePartials lists them, in the caller's mode. Every path gives
// the bits of the two calls made one after the other; AVX-512 makes them one pass, its shaping
// rounded by each operation, the others switch the rounding mode once each way. Returns the
// list's new fill.
int ShapeAndListVoicePartials(EKernelPath path, const PartialShaping& shaping,
                              const PartialListing& in, const ListTarget& out);

// The residual magnitudes of a voice's noise bins 0 .. Count - 1 (a multiple of 8) read from two
// frame rows of Half bins each with weights W0, W1, the bin positions scaled by Scale: where one
// bin of ours covers less than one of the rows it interpolates between the two nearest (the last
// row bin at the top), as CResynator::GetResidualBand does.
struct ResidualBands
{
    const float* RowA = nullptr;
    const float* RowB = nullptr;
    int Half = 0;
    float Scale = 1.0f;
    float W0 = 1.0f;
    float W1 = 0.0f;
    int Count = 0;
    float* Out = nullptr;
};

// Reads the bands, eight bins at a time, on a path that has the vector form; answers the groups
// of eight bins (bit g for bins 8g .. 8g + 7) it left to the caller: those that take the largest
// of several row bins, or all of them on a path without the vector form.
uint32_t ReadResidualBands(EKernelPath path, const ResidualBands& in);

// One hop of a voice's noise bins 0 .. Count - 1 (a multiple of 16): each bin's magnitude is its
// Residual, times 10^(5 Change) where Change is not 0, blurred into Memory by Blur (memory +
// (magnitude - memory) x Blur) and written to Memory and Spectrum; in the caller's rounding mode,
// every path with the same bits.
struct NoiseBlur
{
    const float* Change = nullptr;
    const float* Residual = nullptr;
    float* Memory = nullptr;
    float* Spectrum = nullptr;
    float Blur = 1.0f;
    int Count = 0;
};
void BlurNoiseBins(EKernelPath path, const NoiseBlur& in);
