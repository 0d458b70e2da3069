// The oscillator kernel: the plain four-lane reference and the fast paths that render the
// oscillator list of a block from contiguous per-oscillator lanes.
//
// Audio thread; nothing here allocates. The fast paths do the reference's work per oscillator
// (restart from the exact phase with 2 cos w and two sines, then y = 2 cos w * y1 - y2 per
// sample with linear gain ramps) on whole vectors: one oscillator per vector lane, the restart
// branch-free, the recursion once per oscillator with the left and right sums taken from it.
// They may use fused multiply-adds and sum the oscillators in any order, so their output differs
// from the reference by rounding only; the portable path uses neither and matches it bit for bit.
#pragma once

#include "engine/EngineData.h"

#include <cstdint>

// The kernel's constants: pi and its multiples as the reference writes them, and the coefficients
// of the cosine and sine polynomials (those of FastCos and FastSin).
inline constexpr float kKernelPi = 3.14159265f;
inline constexpr float kKernelThreePiHalf = 4.71238898f;
inline constexpr float kKernelTwoPi = 6.28318531f;
inline constexpr float kKernelPiHalf = 1.57079633f;
inline constexpr float kKernelMinusPiHalf = -1.57079633f;
inline constexpr float kKernelMinusPi = -3.14159265f;
inline constexpr float kKernelCosCoef[6] = {-2.605e-7f,  2.47609e-5f, 0.0013888397f,
                                            0.04166664f, 0.5f,        1.0f};
inline constexpr float kKernelSinCoef[5] = {-2.39e-8f, 2.7526e-6f, 1.98409e-4f, 0.008333332f,
                                            0.16666667f};

// The fractional part of a phase by truncation, as the kernel hands a phase on. Floats of 2^23
// and more are whole already; NaN stays NaN.
inline float KernelFraction(float x)
{
    if (x < 8388608.0f && x > -8388608.0f)
        return x - static_cast<float>(static_cast<int32_t>(x));
    return x - x;
}

// One four-lane float vector of the reference kernel.
struct alignas(16) KernelLane
{
    float v[4];
};

// The reference kernel's work area and constants, each constant repeated in all four lanes.
struct alignas(16) KernelBlock
{
    KernelLane Phase, LeftGain, RightGain, LeftIncrement, RightIncrement, TwoCos, Omega, StartPhase,
        History;
    KernelLane HalfBlock; // EngineBlockSize / 2
    KernelLane Pi, ThreePiHalf, TwoPi, PiHalf, Two, MinusTwo;
    KernelLane CosCoef[6]; // -2.605e-7, 2.47609e-5, 0.0013888397, 0.04166664, 0.5, 1
    KernelLane MinusPiHalf, MinusPi;
    KernelLane SinCoef[5]; // -2.39e-8, 2.7526e-6, 1.98409e-4, 0.008333332, 0.16666667
};

// The oscillator list of a block as contiguous lanes, entry i of every array belonging to list
// entry i: what the fast kernels read and write. The engine's list builder writes entry i when
// it lists an oscillator, from the voice's own arrays (CEngine::AppendOscillator); the kernel
// advances phases and gains here (and into records, when it is given a list of them); the engine
// then takes them back into the voices. The arrays run one widest vector past the list, so a
// vector that starts on the last group stays inside.
struct alignas(64) OscillatorLanes
{
    static constexpr int kVectorLanes = 16;
    static constexpr int kSize = kOscillatorListSize + kVectorLanes;

    alignas(64) float Frequency[kSize];
    alignas(64) float Phase[kSize];
    alignas(64) float LeftGain[kSize];
    alignas(64) float LeftIncrement[kSize];
    alignas(64) float RightGain[kSize];
    alignas(64) float RightIncrement[kSize];
    // The wide paths' partial sums of one block: per sample, one vector of left and one of right
    // lanes, folded into the accumulator's four lanes at the end.
    alignas(64) float SumLeft[kEngineBlockSize][kVectorLanes];
    alignas(64) float SumRight[kEngineBlockSize][kVectorLanes];

    // Entry i takes the record's frequency, phase, gains and increments.
    void Set(int i, const OscillatorRecord& r)
    {
        Frequency[i] = r.Frequency;
        Phase[i] = r.Phase;
        LeftGain[i] = r.LeftGain;
        LeftIncrement[i] = r.LeftIncrement;
        RightGain[i] = r.RightGain;
        RightIncrement[i] = r.RightIncrement;
    }
};

// The kernels.
enum class EKernelPath
{
    Plain,   // RenderOscillatorQuad group by group through the list's pointers: the reference
    Vector4, // portable four-lane vectors, no fused multiply-add (any x86-64): equals Plain
    Vector8, // eight-lane vectors with fused multiply-add (processors with AVX2 and FMA)
    Vector16 // sixteen-lane vectors with fused multiply-add (processors with AVX-512F)
};
bool KernelPathAvailable(EKernelPath path);
// The path the engine's render takes on this processor: the widest available.
EKernelPath BestKernelPath();

// Renders list entries i..i+3 for one block into a part's accumulator (four left and four right
// lanes per sample): the plain four-lane reference kernel. Each oscillator restarts its recursion
// from its exact phase; the records' phases advance by one block and their gains end where the
// ramps end.
void RenderOscillatorQuad(OscillatorRecord* const* list, int i, KernelBlock& block,
                          float (*accumulator)[8]);

// Renders `count` list entries (a multiple of four) from entry `first` on into one accumulator,
// on `path` (a path this processor lacks falls back to the next narrower one). Plain follows the
// list's pointers; the vector paths read `lanes` (which must hold the listed records' state, as
// the builder leaves it), advance the lanes' phases and gains, and write them back into the
// records `list` points to (nothing is written back when `list` is null).
void RenderOscillatorList(EKernelPath path, OscillatorRecord* const* list, OscillatorLanes& lanes,
                          int first, int count, KernelBlock& block, float (*accumulator)[8]);

// Copies the listed records' state into the lanes (for lists not made by the builder).
void LoadOscillatorLanes(OscillatorLanes& lanes, OscillatorRecord* const* list, int first,
                         int count);
