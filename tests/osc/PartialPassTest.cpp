// The per-partial passes on every vector path this processor has: the same oscillator list, the
// same voice state and the same partial rows as the portable path, bit for bit.
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace osctest;

namespace {
// Levels over five orders of magnitude (the faint ones fall below the quiet level), some silent
// slots, and pans all over the field.
float SpreadAmplitude(int k)
{
    if (k % 13 == 0)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, -0.6 * (k % 9)));
}
float SpreadPan(int k)
{
    return static_cast<float>((k * 7) % 11 - 5) / 5.0f;
}

bool SameBits(const void* a, const void* b, size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

// The two engines gave voice v the same partial levels, pitches and pans, bit for bit, and keep
// the same level and pitch memories.
void ExpectSameVoicePartials(const CEngine& a, const CEngine& b, int v)
{
    const VoiceRecord& x = a.Data.Voices[v];
    const VoiceRecord& y = b.Data.Voices[v];
    EXPECT_TRUE(SameBits(x.PartialLevel, y.PartialLevel, sizeof(x.PartialLevel)));
    EXPECT_TRUE(SameBits(x.PartialPitch, y.PartialPitch, sizeof(x.PartialPitch)));
    EXPECT_TRUE(SameBits(x.PartialPan, y.PartialPan, sizeof(x.PartialPan)));
    EXPECT_TRUE(SameBits(a.LevelMemory[v], b.LevelMemory[v], sizeof(a.LevelMemory[v])));
    EXPECT_TRUE(SameBits(a.PitchMemory[v], b.PitchMemory[v], sizeof(a.PitchMemory[v])));
}

struct PassCase
{
    int partials; // the Partials setting
    int filter;   // the filter type
};
} // namespace

// Voices low and high (their top partials beyond the highest pitch played), a note that jumps
// to its gains and one that ramps, partials below the quiet level and a level drop that sends
// many of them out of the list, a residual read at many scales: after every block the list, the
// voices' oscillators, partial rows and noise spectra match the portable path exactly.
TEST(PartialPass, EveryVectorPathMatchesThePortablePath)
{
    constexpr PassCase kCases[] = {{512, 0}, {200, 1}, {19, 4}, {5, 100}};
    for (EKernelPath path : AvailablePaths({EKernelPath::Vector8, EKernelPath::Vector16})) {
        for (const PassCase& c : kCases) {
            SCOPED_TRACE(KernelPathName(path) + ", partials " + std::to_string(c.partials) +
                         ", filter " + std::to_string(c.filter));
            auto portableEngine = MakeOscEngine();
            auto testedEngine = MakeOscEngine();
            CEngine& a = *portableEngine;
            CEngine& b = *testedEngine;
            a.KernelPath = EKernelPath::Vector4;
            b.KernelPath = path;
            const int keys[] = {30, 45, 60, 69, 84, 100};
            for (CEngine* e : {&a, &b}) {
                SetSlotInt(*e, 45, c.partials);
                SetSlotInt(*e, 149, c.filter);
                SetSlot(*e, 2, 0.45f);  // cutoff
                SetSlot(*e, 4, 0.2f);   // resonance
                SetSlot(*e, 5, 0.5f);   // width
                SetSlot(*e, 116, 0.5f); // partial LFO depth
                SetSlot(*e, 7, 0.3f);   // some noise too
                MakeHarmonicDataSet(e->DataSets[0], 110.0f, 8, 0.02f, SpreadAmplitude, SpreadPan);
                // A residual that differs from bin to bin and frame to frame, read at scales
                // above and below one (R Key 1: the noise follows each voice's key).
                for (int f = 0; f < 8; ++f)
                    for (int bin = 0; bin < 256; ++bin)
                        e->DataSets[0].SetResidualValue(
                            0.001f * static_cast<float>((bin * 37 + f * 11) % 97 + 1), bin, f);
                SetSlot(*e, 153, 1.0f);
                for (int v = 0; v < 6; ++v)
                    StartNote(*e, v, keys[v]);
                e->Data.VoiceCount = 7;
            }
            float out[2 * kBlock];
            for (int block = 0; block < 8; ++block) {
                SCOPED_TRACE("block " + std::to_string(block));
                for (CEngine* e : {&a, &b}) {
                    if (block == 2) { // a note whose attack ramps its gains
                        dsptest::EnvSlot(*e, 0, dsptest::kEnvSlotAttack).f = 0.2f;
                        StartNote(*e, 6, 57);
                    }
                    if (block == 4)
                        SetSlot(*e, 6, -0.6f); // most partials fall below the quiet level
                    e->ControlUpdate();
                }
                const int count = a.OscillatorCount.load();
                ASSERT_EQ(count, b.OscillatorCount.load());
                ASSERT_GT(count, 0);
                const size_t floats = sizeof(float) * static_cast<size_t>(count);
                const size_t ints = sizeof(int32_t) * static_cast<size_t>(count);
                EXPECT_TRUE(SameBits(a.ListLanes.Frequency, b.ListLanes.Frequency, floats));
                EXPECT_TRUE(SameBits(a.ListLanes.Phase, b.ListLanes.Phase, floats));
                EXPECT_TRUE(SameBits(a.ListLanes.LeftGain, b.ListLanes.LeftGain, floats));
                EXPECT_TRUE(SameBits(a.ListLanes.LeftIncrement, b.ListLanes.LeftIncrement, floats));
                EXPECT_TRUE(SameBits(a.ListLanes.RightGain, b.ListLanes.RightGain, floats));
                EXPECT_TRUE(
                    SameBits(a.ListLanes.RightIncrement, b.ListLanes.RightIncrement, floats));
                EXPECT_TRUE(SameBits(a.Data.OscillatorSlots, b.Data.OscillatorSlots, ints));
                EXPECT_TRUE(SameBits(a.Data.OscillatorVoice, b.Data.OscillatorVoice, ints));
                EXPECT_TRUE(SameBits(a.Data.OscillatorPart, b.Data.OscillatorPart, ints));
                for (int v = 0; v < 7; ++v) {
                    SCOPED_TRACE("voice " + std::to_string(v));
                    ExpectSameVoicePartials(a, b, v);
                    const VoiceRecord& x = a.Data.Voices[v];
                    const VoiceRecord& y = b.Data.Voices[v];
                    EXPECT_TRUE(
                        SameBits(x.NoiseSpectrum, y.NoiseSpectrum, sizeof(x.NoiseSpectrum)));
                    EXPECT_TRUE(SameBits(&a.Data.OscillatorBank[v], &b.Data.OscillatorBank[v],
                                         sizeof(VoiceOscillators)));
                }
                // Both render on the portable kernel, so that the next block starts from the
                // same state.
                b.KernelPath = EKernelPath::Vector4;
                a.Render(out);
                b.Render(out);
                b.KernelPath = path;
            }
        }
    }
}

// A pole-zero filter without pairs changes nothing, as no filter does, but its partials take the
// partial-by-partial path: the vector pass of every path gives the same partial rows, blur
// memories, partial LFOs and list as that path, over notes, blur and a moving play position.
TEST(PartialPass, VectorPassEqualsThePartialByPartialPath)
{
    for (EKernelPath path :
         AvailablePaths({EKernelPath::Vector4, EKernelPath::Vector8, EKernelPath::Vector16})) {
        SCOPED_TRACE(KernelPathName(path));
        auto plainEngine = MakeOscEngine();
        auto passEngine = MakeOscEngine();
        CEngine& a = *plainEngine;
        CEngine& b = *passEngine;
        for (CEngine* e : {&a, &b}) {
            e->KernelPath = path;
            SetSlotInt(*e, 149, e == &a ? 8 : 100);
            SetSlotInt(*e, 218, 0); // no pole-zero pairs
            SetSlotInt(*e, 45, 300);
            SetSlot(*e, 1, 0.3f);   // brightness
            SetSlot(*e, 63, 0.5f);  // blur of pitches
            SetSlot(*e, 64, 0.3f);  // blur of levels
            SetSlot(*e, 116, 0.7f); // partial LFO depth
            MakeHarmonicDataSet(e->DataSets[0], 110.0f, 8, 0.01f, SpreadAmplitude, SpreadPan);
            for (int v = 0; v < 4; ++v)
                StartNote(*e, v, 40 + 9 * v);
        }
        float outA[2 * kBlock], outB[2 * kBlock];
        for (int block = 0; block < 12; ++block) {
            SCOPED_TRACE("block " + std::to_string(block));
            a.ControlUpdate();
            b.ControlUpdate();
            for (int v = 0; v < 4; ++v) {
                SCOPED_TRACE("voice " + std::to_string(v));
                ExpectSameVoicePartials(a, b, v);
                EXPECT_TRUE(SameBits(&a.PartialLfos[v].value, &b.PartialLfos[v].value,
                                     sizeof(a.PartialLfos[v].value)));
                EXPECT_TRUE(SameBits(&a.PartialLfos[v].phase, &b.PartialLfos[v].phase,
                                     sizeof(a.PartialLfos[v].phase)));
            }
            a.Render(outA);
            b.Render(outB);
            EXPECT_TRUE(SameBits(outA, outB, sizeof(outA)));
        }
    }
}
