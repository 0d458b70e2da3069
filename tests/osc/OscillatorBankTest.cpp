// The oscillator bank measured through the engine: partial pitches and levels, stereo placement,
// the Partials and Unisono settings, the oscillator list's invariants and bound, play modes and
// loops, and data sets without frames.
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace osctest;

namespace {
// Level of partial k in the harmonic test data set: -5 dB per partial from 0 dB.
float HarmonicAmplitude(int k)
{
    return static_cast<float>(std::pow(10.0, -0.25 * (k - 1)));
}

// Partials of equal level, enough to count them.
float EqualAmplitude(int)
{
    return 0.1f;
}
} // namespace

// Partial k of a harmonic data set played on key 69 sounds at k x 440 Hz, at the data set's level
// less the 12 dB that brightness 0 takes off every partial, half of it on each side.
TEST(OscillatorBank, HarmonicDataSetSoundsAtMultiplesOf440AtItsLevels)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f,
                        [](int k) { return k <= 8 ? HarmonicAmplitude(k) : 0.0f; });
    StartNote(e, 0, 69);
    const Capture c = RunBlocks(e, 140);
    const int size = 16384;
    const Spectrum s = Analyse(c.oscLeft, size);
    const std::vector<double> peaks = Peaks(s, 50.0);
    ASSERT_EQ(peaks.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(peaks[k - 1], 440.0 * k, 0.1 * s.binHz);
        const double expectedDb = ToDb(HarmonicAmplitude(k)) - 12.0 + ToDb(0.5);
        EXPECT_NEAR(ToDb(AmplitudeAt(c.oscLeft, size, 440.0 * k)), expectedDb, 0.05);
        EXPECT_NEAR(ToDb(AmplitudeAt(c.oscRight, size, 440.0 * k)), expectedDb, 0.05);
    }
    // The whole chain passes them on: the engine's output has the same peaks.
    const std::vector<double> outPeaks = Peaks(Analyse(c.outLeft, size), 50.0);
    ASSERT_EQ(outPeaks.size(), 8u);
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(outPeaks[k - 1], 440.0 * k, 0.1 * s.binHz);
}

// A data-set pan of -1 puts a partial on the left only, +1 on the right only.
TEST(OscillatorBank, DataSetPanOfPlusMinusOnePutsThePartialOnOneSide)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlotInt(e, 45, 16); // 16 partials: the pans come from the data set
    MakeHarmonicDataSet(
        e.DataSets[0], 440.0f, 4, 0.1f, [](int k) { return k <= 2 ? 0.5f : 0.0f; },
        [](int k) { return k == 1 ? -1.0f : 1.0f; });
    StartNote(e, 0, 69);
    const Capture c = RunBlocks(e, 140);
    const int size = 16384;
    const double full = ToDb(0.5) - 12.0;
    EXPECT_NEAR(ToDb(AmplitudeAt(c.oscLeft, size, 440.0)), full, 0.05);
    EXPECT_LT(ToDb(AmplitudeAt(c.oscRight, size, 440.0)), full - 100.0);
    EXPECT_NEAR(ToDb(AmplitudeAt(c.oscRight, size, 880.0)), full, 0.05);
    EXPECT_LT(ToDb(AmplitudeAt(c.oscLeft, size, 880.0)), full - 100.0);
}

// The Partials setting: 0 plays partial 1 only, 4 (one step) partials 1 and 2, 512 (the maximum)
// partials 1 to 510; the rendered spectrum has that many peaks.
TEST(OscillatorBank, PartialsSettingGivesTheNumberOfPartials)
{
    struct Case
    {
        int slot;
        int partials;
    };
    for (const Case& c : {Case{0, 1}, Case{4, 2}, Case{8, 6}, Case{64, 62}, Case{512, 510}}) {
        SCOPED_TRACE(c.slot);
        auto engine = MakeOscEngine();
        CEngine& e = *engine;
        SetSlotInt(e, 45, c.slot);
        // 27.5 Hz: partial 510 still lies below the top of the bank.
        MakeHarmonicDataSet(e.DataSets[0], 27.5f, 4, 0.1f, EqualAmplitude);
        StartNote(e, 0, 21);
        const Capture cap = RunBlocks(e, 260);
        EXPECT_EQ(ListedOscillators(e, 0), c.partials);
        const std::vector<double> peaks = Peaks(Analyse(cap.oscLeft, 32768), 40.0);
        ASSERT_EQ(static_cast<int>(peaks.size()), c.partials);
        EXPECT_NEAR(peaks.back(), 27.5 * c.partials, 1.0);
    }
}

// The Unisono setting: the number of copies per partial and where they sound. 17 adds the
// octave below, 33 the copy five semitones up; 16 and 32 give no copies; values that would give
// more than eight copies give eight.
TEST(OscillatorBank, UnisonoSettingGivesTheCopiesOfEachPartial)
{
    struct Case
    {
        int unison;
        int copies;
    };
    const Case cases[] = {{1, 1},  {2, 2},  {8, 8},  {9, 8},  {15, 8}, {16, 0}, {17, 2},
                          {20, 8}, {24, 8}, {31, 8}, {32, 0}, {33, 2}, {36, 8}, {40, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unison);
        auto engine = MakeOscEngine();
        CEngine& e = *engine;
        SetSlotInt(e, 151, c.unison);
        SetSlot(e, 50, 0.1f); // ensemble depth
        SetSlotInt(e, 45, 0); // partial 1 only
        MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
        StartNote(e, 0, 69);
        const Capture cap = RunBlocks(e, 260);
        EXPECT_EQ(ListedOscillators(e, 0), c.copies);
        if (c.copies == 0) {
            EXPECT_EQ(PeakOf(cap.oscLeft), 0.0);
            continue;
        }
        const std::vector<double> peaks = Peaks(Analyse(cap.oscLeft, 32768), 40.0);
        EXPECT_EQ(static_cast<int>(peaks.size()), c.copies);
    }
}

// Unisono 17 and 33 without ensemble detune: copy 0 at the partial, copy 1 an octave below or
// five semitones above.
TEST(OscillatorBank, UnisonoOctaveAndFifthCopiesSoundWhereTheyShould)
{
    struct Case
    {
        int unison;
        double second;
    };
    for (const Case& c : {Case{17, 220.0}, Case{33, 440.0 * std::pow(2.0, 5.0 / 12.0)}}) {
        SCOPED_TRACE(c.unison);
        auto engine = MakeOscEngine();
        CEngine& e = *engine;
        SetSlotInt(e, 151, c.unison);
        SetSlot(e, 50, 0.0f);
        SetSlotInt(e, 45, 0);
        MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
        StartNote(e, 0, 69);
        const Capture cap = RunBlocks(e, 140);
        const Spectrum s = Analyse(cap.oscLeft, 16384);
        std::vector<double> peaks = Peaks(s, 40.0);
        ASSERT_EQ(peaks.size(), 2u);
        std::sort(peaks.begin(), peaks.end());
        const double low = std::min(440.0, c.second), high = std::max(440.0, c.second);
        EXPECT_NEAR(peaks[0], low, 0.1 * s.binHz);
        EXPECT_NEAR(peaks[1], high, 0.1 * s.binHz);
    }
}

// The list comes in groups of four of one voice each, padded with the silent oscillator; with 64 voices of 510 partials and eight copies it stops at its bound,
// and the block renders finite samples.
TEST(OscillatorBank, FullLoadStaysWithinTheListAndRendersClean)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    e.Data.VoiceCount = 64;
    for (int v = 0; v < 64; ++v)
        e.Data.VoicePart[v] = 0;
    SetSlotInt(e, 151, 8);
    SetSlot(e, 50, 0.02f);
    MakeHarmonicDataSet(e.DataSets[0], 20.0f, 8, 0.05f, EqualAmplitude);
    for (int v = 0; v < 64; ++v)
        StartNote(e, v, 24 + v % 12);
    const int blocks = 3;
    float out[2 * kBlock];
    for (int b = 0; b < blocks; ++b) {
        e.ControlUpdate();
        ASSERT_GE(e.OscillatorCount, kOscillatorListSize - 8); // the list is full
        ASSERT_LE(e.OscillatorCount, kOscillatorListSize - 1);
        ASSERT_EQ(e.OscillatorCount % 4, 0);
        for (int i = 0; i < e.OscillatorCount; i += 4)
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ(e.Data.OscillatorVoice[i + l], e.Data.OscillatorVoice[i]);
        e.Render(out);
        for (float x : out)
            ASSERT_TRUE(std::isfinite(x));
    }
    // Every entry names a voice and an oscillator of it.
    for (int i = 0; i < e.OscillatorCount; ++i) {
        ASSERT_GE(e.Data.OscillatorVoice[i], 0);
        ASSERT_LT(e.Data.OscillatorVoice[i], kEngineVoices);
        const int slot = e.Data.OscillatorSlots[i];
        if (slot == kSilentSlot)
            continue;
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, kOscillatorsPerVoice);
    }
}

// The same load with Unisono 40 (eight copies, not sixteen): the top partials' copies never reach
// past the voice's bank, and voice 63's never past the engine's.
TEST(OscillatorBank, MostCopiesStayInsideTheTopPartialsRecords)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    e.Data.VoiceCount = 64;
    SetSlotInt(e, 151, 40);
    SetSlot(e, 50, 0.01f);
    MakeHarmonicDataSet(e.DataSets[0], 20.0f, 2, 0.05f, EqualAmplitude);
    for (int v = 0; v < 64; ++v) {
        e.Data.VoicePart[v] = 0;
        StartNote(e, v, 24);
    }
    e.ControlUpdate();
    for (int i = 0; i < e.OscillatorCount; ++i) {
        const int slot = e.Data.OscillatorSlots[i];
        if (slot == kSilentSlot)
            continue;
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, kOscillatorsPerVoice);
        ASSERT_LT(slot / kEnginePartials, kEngineUnison); // the copy
        ASSERT_LT(slot % kEnginePartials, 511);           // the partial
    }
    float out[2 * kBlock];
    e.Render(out);
}

// A partial that falls silent halves its gains every block and leaves the list once it is
// inaudible; partial 1 always stays.
TEST(OscillatorBank, QuietPartialsFadeOutOfTheList)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlotInt(e, 45, 4); // partials 1 and 2
    MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
    StartNote(e, 0, 69);
    RunBlocks(e, 4);
    ASSERT_EQ(ListedOscillators(e, 0), 2);
    const float& secondGain = e.Data.OscillatorBank[0].LeftGain[0][2];
    float gain = secondGain;
    ASSERT_GT(gain, 0.0f);

    // Partial 2 drops to silence in the data set.
    for (int f = 0; f < 4; ++f)
        e.DataSets[0].SetPartialLevel(0.0f, 2, f);
    int blocks = 0;
    while (ListedOscillators(e, 0) == 2 && blocks < 40) {
        RunBlocks(e, 1);
        ++blocks;
        if (ListedOscillators(e, 0) == 2) {
            // The ramp sums 128 float increments.
            EXPECT_NEAR(secondGain, gain * 0.5f + 1e-7f, 2e-5f * gain);
            gain = secondGain;
        }
    }
    EXPECT_EQ(ListedOscillators(e, 0), 1);
    EXPECT_GT(blocks, 5);
    EXPECT_LT(blocks, 20);
}

// A partial that leaves the list while it is inaudible keeps its phase running, with one copy
// per partial and with several: when it returns it stands where a partial that sounded all along
// stands, so a voice's partials keep their phase relations however many blocks each one spent
// below the quiet level (a number that changes with the block's length, and so with the rate).
TEST(OscillatorBank, QuietPartialsKeepTheirPhaseRunning)
{
    for (int unisono : {1, 2}) {
        SCOPED_TRACE(unisono);
        auto quietEngine = MakeOscEngine();
        auto loudEngine = MakeOscEngine();
        CEngine& quiet = *quietEngine;
        CEngine& loud = *loudEngine;
        for (CEngine* e : {&quiet, &loud}) {
            SetSlotInt(*e, 45, 4); // partials 1 and 2
            SetSlotInt(*e, 151, unisono);
            MakeHarmonicDataSet(e->DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
            StartNote(*e, 0, 69);
            RunBlocks(*e, 4);
        }
        const auto samePhases = [&] {
            for (int c = 0; c < unisono; ++c) {
                const float a = quiet.Data.OscillatorBank[0].Phase[c][2];
                const float b = loud.Data.OscillatorBank[0].Phase[c][2];
                const float d = std::fabs(a - b);
                EXPECT_LT(std::min(d, 1.0f - d), 1e-4f) << "copy " << c << ": " << a << " " << b;
            }
        };
        // Partial 2 falls silent in one of them, long enough to leave the list...
        for (int f = 0; f < 4; ++f)
            quiet.DataSets[0].SetPartialLevel(0.0f, 2, f);
        RunBlocks(quiet, 30);
        RunBlocks(loud, 30);
        ASSERT_EQ(ListedOscillators(quiet, 0), unisono);
        samePhases();
        // ... and returns in step with the other.
        for (int f = 0; f < 4; ++f)
            quiet.DataSets[0].SetPartialLevel(EqualAmplitude(2), 2, f);
        RunBlocks(quiet, 2);
        RunBlocks(loud, 2);
        ASSERT_EQ(ListedOscillators(quiet, 0), 2 * unisono);
        samePhases();
    }
}

// Lock: every copy of a partial starts the block at k times the phase of partial 1's copy.
TEST(OscillatorBank, LockSetsEachPartialsPhaseFromPartialOne)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlot(e, 150, 1.0f);
    SetSlotInt(e, 151, 2);
    SetSlotInt(e, 45, 12);
    MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
    StartNote(e, 0, 69);
    for (int b = 0; b < 3; ++b) {
        e.ControlUpdate();
        const VoiceOscillators& bank = e.Data.OscillatorBank[0];
        for (int k = 2; k <= 10; ++k)
            for (int c = 0; c < 2; ++c) {
                const float expected = static_cast<float>(k) * bank.Phase[c][1];
                EXPECT_FLOAT_EQ(bank.Phase[c][k], expected - std::trunc(expected));
            }
        float out[2 * kBlock];
        e.Render(out);
    }
}

// A new note jumps straight to its gains when the attack is immediate; with a slower attack
// and no phase reset the first block ramps from the gains the previous note left.
TEST(OscillatorBank, NewNoteJumpsOrRampsToItsGains)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate);
        auto engine = MakeOscEngine();
        CEngine& e = *engine;
        SetSlotInt(e, 45, 0);
        if (!immediate)
            dsptest::EnvSlot(e, 0, dsptest::kEnvSlotAttack).f = 0.5f;
        MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, EqualAmplitude);
        VoiceOscillators& bank = e.Data.OscillatorBank[0];
        bank.LeftGain[0][1] = bank.RightGain[0][1] = 0.25f;
        StartNote(e, 0, 69);
        e.ControlUpdate();
        const int i = ListEntry(e, 0, 1, 0);
        ASSERT_GE(i, 0);
        EXPECT_EQ(e.ListLanes.LeftGain[i], bank.LeftGain[0][1]);
        if (immediate) {
            EXPECT_EQ(e.ListLanes.LeftIncrement[i], 0.0f);
            EXPECT_EQ(bank.LeftGain[0][1], bank.RightGain[0][1]);
            EXPECT_NE(bank.LeftGain[0][1], 0.25f);
        } else {
            EXPECT_EQ(bank.LeftGain[0][1], 0.25f);
            EXPECT_NE(e.ListLanes.LeftIncrement[i], 0.0f);
        }
    }
}

// A data set without frames (no duration) reads no rows: the voice's frame index names no frame
// and it renders no more than the level unit's silence, without a 0/0 anywhere.
TEST(OscillatorBank, DataSetWithoutFramesPlaysSilence)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlot(e, 7, 0.5f); // some noise as well
    MakeHarmonicDataSet(e.DataSets[0], 440.0f, 3, 0.0f, EqualAmplitude);
    for (int f = 0; f < 3; ++f)
        for (int b = 0; b < 256; ++b)
            e.DataSets[0].SetResidualValue(1.0f, b, f);
    StartNote(e, 0, 69);
    const Capture c = RunBlocks(e, 20);
    EXPECT_EQ(e.Data.Voices[0].FrameIndex, -1);
    for (size_t i = 0; i < c.outLeft.size(); ++i) {
        ASSERT_TRUE(std::isfinite(c.outLeft[i]));
        ASSERT_TRUE(std::isfinite(c.outRight[i]));
    }
    EXPECT_LT(ToDb(PeakOf(c.oscLeft)), -100.0);
    EXPECT_EQ(PeakOf(c.noiseLeft), 0.0);
    for (int k = 1; k < 511; ++k)
        ASSERT_TRUE(std::isfinite(e.Data.Voices[0].PartialLevel[k]));
}

// A data set that was never filled plays its base pitches (a harmonic series on 1 Hz, here
// transposed to the played note) at level -0.9.
TEST(OscillatorBank, DataSetWithoutDataPlaysItsBasePitches)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlotInt(e, 45, 8);
    StartNote(e, 0, 69);
    e.ControlUpdate();
    const VoiceRecord& voice = e.Data.Voices[0];
    const float* base = e.DataSets[0].GetBasePitches();
    for (int k = 1; k < 8; ++k) {
        EXPECT_FLOAT_EQ(voice.PartialPitch[k], base[k]);
        EXPECT_NEAR(voice.PartialLevel[k], -0.9f - 0.12f, 1e-6f);
    }
}
