// Conversion of stored values into engine units: one table row per conversion class of the part
// parameters (host value -> stored value and engine slot), the mix and global families, the
// dependent re-conversions, voice allocation and the sample-rate re-conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ParamsFixture.h"
#include "engine/ParamNames.h"

namespace {
// The small offset several conversions add to their result, so rows whose value lands on zero
// expect exactly this number, as Volume at stored 0 does. Bright at 128 expects 1.0 plus it.
constexpr float kEps = 1e-7f;
// The engine block's duration in milliseconds at 44.1 kHz.
constexpr double kMsPerBlock = 128.0 * 1000.0 / 44100.0;

// Which engine word a part row is checked against. The value row is read either as a float or as
// an integer, through the .f and .i members of EngineWord.
enum ESlot
{
    kTarget,   // TargetRow float
    kValue,    // ValueRow float
    kValueInt, // ValueRow integer
};

// One row of the part table. It holds the host value passed to setParameter, the stored value
// expected afterwards, and the engine slot's expected value with its allowed absolute difference.
// A tolerance of 0 asks for an exact match.
struct PartCase
{
    // Used both as the index into the stored values and as the index into the engine rows.
    int index;
    float x;      // host value
    float stored; // stored value afterwards
    ESlot slot;
    double expected; // the engine slot
    double tolerance;
};

// Source parameters hold, in their integer value slot, the word index of the VoiceRecord field
// they read. This turns a field's byte offset into that index; for example, byte 40 becomes 10,
// and integer division drops any remainder.
double Offset(size_t byteOffset)
{
    return static_cast<double>(byteOffset / 4);
}

// Per-block coefficient that leaves 20 percent of a step after the given time. Seconds become a
// block count n = seconds * 1000 / kMsPerBlock, and the result is 1 - 0.2^(1/n). For example, 1 s
// is about 344.5 blocks, which gives about 0.00466.
double GlideCoefficient(double seconds)
{
    return 1.0 - std::exp(std::log(0.2) / (seconds * 1000.0 / kMsPerBlock));
}
} // namespace

using Conversion = ParamsFixture;

TEST_F(Conversion, PartRowsGiveStoredValueAndEngineSlot)
{
    // Each row is set through the host's parameter call with the immediate flag clear, so target
    // rows leave the value slot to the smoothing.
    const PartCase cases[] = {
        {kParamBright, 1.0f, 128, kTarget, 1.0 + kEps, 1e-6},
        {kParamPositionADSR, 0.0f, 0, kTarget, -1.0, 1e-6},
        {kParamCutoff, 0.5f, 64, kTarget, 0.3125, 1e-6},
        {kParamSlope, 0.5f, 64, kTarget, 3.0, 1e-6},
        {kParamResonance, 0.5f, 64, kTarget, 0.25, 1e-6},
        {kParamBandwidth, 0.25f, 32, kTarget, 0.25, 1e-6},
        {kParamLevel, 0.506f, 40, kTarget, kEps, 1e-9}, // snapped to whole decibels, scale 80
        {kParamLevel, 1.0f, 80, kTarget, 0.4, 1e-6},
        {kParamEQLow, 1.0f, 128, kTarget, 40.0, 1e-4},
        {kParamEQLowFreq, 0.5f, 64, kTarget, 110.0, 1e-3},
        {kParamEQHighFreq, 0.5f, 64, kTarget, 10000.0, 1e-2},
        {kParamVolume, 1.2f, 128, kTarget, 10.0000001, 1e-5}, // clamped at 128: +20 dB
        {kParamVolume, 0.0f, 0, kTarget, kEps, 0.0},          // silence is exactly epsilon
        {kParamPan, 0.25f, 32, kTarget, 0.75, 1e-6},
        {kParamCutoffADSR, 0.75f, 96, kTarget, 0.15625, 1e-6},
        {kParamVelocity, 1.0f, 128, kTarget, 1.0, 1e-6},
        {kParamDepth, 0.5f, 64, kTarget, 0.5, 1e-6},
        {kParamAmountPitch, 0.75f, 96, kTarget, 0.25, 1e-6},
        {kParamPitchbend, 1.0f, 128, kTarget, 1.0, 1e-6}, // bend clamped to +-1
        {kParamPitchbend, 0.0f, 0, kTarget, -1.0, 1e-6},
        {kParamSourceVelocity, 10.0f / 128, 10, kValueInt, Offset(offsetof(VoiceRecord, LfoOutput)),
         0},
        {kParamSourceBright, 1.0f / 128, 1, kValueInt, Offset(offsetof(VoiceRecord, KeyTrack)), 0},
        {kParamSourceCutoff, 42.0f / 128, 42, kValueInt,
         Offset(offsetof(VoiceRecord, ModProduct) + 4 * (3 * 3 + 1)), 0},
        {kParamSourcePosition, 7.0f / 128, 0, kValueInt, 0,
         0}, // no source: the zero field, stored 0
        {kParamSourcePitch, 0.0f, 0, kValueInt, 0, 0},
        {kParamGlide, 0.0f, 0, kValue, 1.0, 1e-6},
        {kParamGlide, 0.5f, 64, kValue, GlideCoefficient(std::pow(10.0, 64.0 / 25.0) / 1000.0),
         1e-6},
        {kParamBend, 1.0f, 48, kValue, 0.25, 1e-6},
        {kParamSemitone, 0.5f, 48, kValue, 0.6470572, 1e-7}, // A4
        {kParamSemitone, 0.51f, 49, kValue, 0.6470572 + 0.00520833, 1e-7},
        {kParamFine, 0.5f, 50, kValue, kEps, 1e-9},
        {kParamFine, 0.4f, 40, kValue, kEps - 0.0001041666, 1e-9}, // -2 cents
        {kParamFine, 1.0f, 100, kValue, 50.0 / 19200.0, 1e-7},     // +50 cents
        {kParamPartials, 1.0f, 128, kValueInt, 512, 0},
        {kParamPartials, 1.0f / 128, 1, kValueInt, 4, 0},
        {kParamPartials, 0.0f, 0, kValueInt, 0, 0},
        {kParamPhase, 0.7f, 1, kValue, 1.0, 0},
        {kParamPriority, 1.0f, 2, kValueInt, 2, 0}, // clamped at the menu's largest value
        {kParamPlayMode, 3.2f / 128, 3, kValueInt, 3, 0},
        {kParamEnsemble, 1.0f, 128, kValue, 0.0625, 1e-6},
        {kParamSpread, 0.5f, 64, kValue, 0.5, 1e-6},
        {kParamPosition, 0.5f, 64, kValue, 0.5, 1e-6},
        {kParamTime, 0.0f, 0, kValue, 0.0, 0},
        {kParamTime, 1.0f, 128, kValue, 10.0, 1e-5},
        {kParamBlurF, 0.5f, 64, kValue, std::exp(-3.0), 1e-6},
        {kParamMFxRate, 0.5f, 64, kValue, 0.4, 1e-6}, // free rate (sync off)
        {kParamMFxDelay, 0.5f, 64, kTarget, 0.25002, 1e-6},
        {kParamMFxDepth, 0.5f, 64, kTarget, 0.125, 1e-6},
        {kParamMFxFeedback, 1.0f, 128, kTarget, 0.99, 1e-6},
        {kParamDelay1, 0.5f, 64, kValue, 0.245025, 1e-6}, // milliseconds mode (MIDI sync off)
        {kParamDelay1, 1.0f, 128, kValue, 0.9801, 1e-5},
        {kParamDelayFeedback, 0.5f, 64, kTarget, 0.495, 1e-6},
        {kParamDelayCutoff, 0.5f, 64, kValue, 2760.0, 1e-2},
        {kParamDistCutoff, 127.0f / 128, 127, kValue, 10240.0, 1e-1},
        {kParamDistLevel, 1.0f, 128, kTarget, 1.0, 1e-5},
        {kParamDistDrive, 0.0f, 0, kTarget, 0.03125 * std::pow(10.0, -0.6), 1e-7},
        {kParamReverbOn, 1.0f / 128, 1, kValueInt, 1, 0},
        {kParamReverbPreset, 5.3f / 128, 5.3f, kValueInt, 5, 0}, // the stored value stays unsnapped
        {kParamReverbPredelay, 1.0f, 128, kValueInt, 4411, 0},
        {kParamReverbTime, 127.0f / 128, 127, kValue, 999999.0, 0},
        {kParamReverbTime, 1.0f, 128, kValue, 0.05 * std::pow(2.0, 12.8), 1e-2},
        {kParamReverbSize, 0.5f, 64, kValue, 50.5, 1e-4},
        {kParamReverbStructure, 0.5f, 64, kValue, 0.5, 1e-6},
        {kParamLFO1Wave, 3.0f / 128, 3, kValueInt, 3, 0},
        {kParamLFO1Rate, 0.5f, 64, kValue, 0.5, 1e-6}, // free rate (sync 0)
        {kParamLFO1Level, 0.0f, 0, kValue, 1.0, 0},
        {kParamLFO1Level, 1.0f, 128, kValue, kMsPerBlock * 0.001 / 20.0, 1e-9},
        {kParamPartialFreq, 0.0f, 0, kValue, 0.01, 1e-7},
        {kParamPartialFreq, 1.0f, 128, kValue, 50.0, 1e-3},
        {kParamEG1Delay, 0.0f, 0, kValueInt, 0, 0},
        {kParamEG1Delay, 0.5f, 64, kValueInt, 125, 0}, // 0.363 s in blocks of 2.9 ms
        {kParamEG1Attack, 0.5f, 64, kValue, 0.5, 0},   // no epsilon
        {kParamEG1Sustain, 0.5f, 64, kValue, 0.5, 1e-6},
        {kParamEG1Trigger, 2.0f / 128, 2, kValueInt, 2, 0},
        {kParamEG2Trigger, 1.0f, 2, kValueInt, 2, 0},
        {kParamEG1AfterAttack, 1.0f, 1, kValueInt, 5, 0}, // undefined entry: scale 1
        {kParamEG2AfterAttack, 0.0f, 0, kValueInt, 1, 0},
        {kParamFilterType, 8.0f / 128, 8, kValueInt, 8, 0},
        {kParamLock, 1.0f, 1, kValue, 1.0, 0},
        {kParamUnisono, 0.0f, 1, kValueInt, 1, 0}, // not a unison count: 1
        {kParamUnisono, 5.0f / 128, 5, kValueInt, 5, 0},
        {kParamPeak, 0.3f, 0.3f, kValue, 0.3, 1e-7}, // unconverted
        {kParamPoleA, 0.25f, 0.25f, kValue, 0.25, 0},
        {0, 0.2f, 0.2f, kValue, 0.2, 1e-7},
        {25, 0.37f, 0.37f, kValue, 0.37, 1e-7},
        {kParamEGTime, 0.5f, 64, kValue, 0.5, 1e-6},
    };
    // The expectations read part 0's rows, which are the rows the host call writes in this
    // fixture.
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    // Rows run in order against one shared state, so a later row for the same index overwrites the
    // earlier one's setting. Rows whose conversion depends on a switch (delay time, modulation
    // rate, LFO rate) see the switch as the fixture leaves it.
    for (const PartCase& c : cases) {
        mSynth->setParameter(c.index, c.x);
        EXPECT_FLOAT_EQ(Stored()[c.index], c.stored) << "parameter " << c.index << " x " << c.x;
        double got = 0.0;
        // Integer rows compare the integer member widened to double, so a source index or count
        // must match exactly when the tolerance is 0.
        switch (c.slot) {
        case kTarget: got = T[c.index].f; break;
        case kValue: got = V[c.index].f; break;
        case kValueInt: got = V[c.index].i; break;
        }
        EXPECT_NEAR(got, c.expected, c.tolerance) << "parameter " << c.index << " x " << c.x;
    }
}

// Each listed value slot is poisoned with -5 before the parameter is set with the immediate flag.
// A slot that still holds -5 afterwards shows that its target was not copied into it.
TEST_F(Conversion, ImmediateFlagCopiesTargetsExceptShelvesAndDepth)
{
    // A program application jumps smoothed slots to their targets; the shelf design values and
    // the modulation depth stay with the smoothing.
    float* values = Stored();
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    // The poison value is one no conversion of 0.75 is expected to yield, so an overwrite cannot
    // pass unnoticed.
    for (int k : {kParamEQLow, kParamEQLowFreq, kParamEQHigh, kParamEQHighFreq, kParamDepth,
                  kParamVolume, kParamCutoff})
        V[k].f = -5.0f;
    // All seven parameters get the same host value of 0.75 with the immediate flag set.
    for (int k : {kParamEQLow, kParamEQLowFreq, kParamEQHigh, kParamEQHighFreq, kParamDepth,
                  kParamVolume, kParamCutoff})
        Params().SetPartParameter(values, 0.75f, 0, k, true);
    // The shelf gain and frequency values and the modulation depth must keep the poison despite
    // the flag.
    for (int k : {kParamEQLow, kParamEQLowFreq, kParamEQHigh, kParamEQHighFreq, kParamDepth})
        EXPECT_EQ(V[k].f, -5.0f) << k;
    // Volume and cutoff must have copied their target bit for bit, hence EXPECT_EQ rather than a
    // tolerance.
    for (int k : {kParamVolume, kParamCutoff})
        EXPECT_EQ(V[k].f, T[k].f) << k;
    // Without the flag the value slot is left to the smoothing.
    V[kParamVolume].f = -5.0f;
    // The flag is clear here, so the poisoned volume slot must survive a fresh target.
    Params().SetPartParameter(values, 0.5f, 0, kParamVolume, false);
    EXPECT_EQ(V[kParamVolume].f, -5.0f);
}

TEST_F(Conversion, ShelvesAreDesignedOnBothChannels)
{
    CEngine& engine = mSynth->GetEngine();
    mSynth->setParameter(kParamEQLow, 1.0f);  // +40 dB low shelf
    mSynth->setParameter(kParamEQHigh, 0.0f); // -40 dB high shelf
    // Filters 0 and 1 are treated as the low shelf's two channels and 2 and 3 as the high shelf's.
    // Each pair must hold identical coefficients, so both channels are designed by one change.
    EXPECT_NE(engine.Equaliser[0].b0, 2.0f);
    EXPECT_EQ(engine.Equaliser[1].b0, engine.Equaliser[0].b0);
    EXPECT_EQ(engine.Equaliser[1].a2, engine.Equaliser[0].a2);
    EXPECT_EQ(engine.Equaliser[3].b1, engine.Equaliser[2].b1);
    // Low-frequency gain of the low shelf: (b0 + b1 + b2) / (1 + a1 + a2) is about +40 dB
    // (single-precision coefficients cancel near 0 Hz, hence the wide tolerance).
    const CBiQuad& low = engine.Equaliser[0];
    // At z = 1 (0 Hz), a biquad's gain is the ratio of its coefficient sums. +40 dB is a ratio of
    // 100.
    const double dc = (low.b0 + low.b1 + low.b2) / (1.0 + low.a1 + low.a2);
    EXPECT_NEAR(20.0 * std::log10(dc), 40.0, 2.0);
    const CBiQuad& high = engine.Equaliser[2];
    // At z = -1 (Nyquist), the odd coefficients change sign, giving (b0 - b1 + b2) / (1 - a1 +
    // a2). -40 dB is a ratio of 0.01.
    const double nyquist = (high.b0 - high.b1 + high.b2) / (1.0 - high.a1 + high.a2);
    EXPECT_NEAR(20.0 * std::log10(nyquist), -40.0, 2.0);
}

TEST_F(Conversion, DependentRowsAreConvertedAgain)
{
    float* values = Stored();
    EngineWord* V = Data().ValueRow[0];
    // Delay times follow the delay's MIDI switch: seconds-derived lengths, then note lengths.
    mSynth->setParameter(kParamDelayMIDI, 0.0f);
    mSynth->setParameter(kParamDelay1, 0.5f);
    mSynth->setParameter(kParamDelay2, 1.0f);
    EXPECT_NEAR(V[kParamDelay1].f, 0.245025, 1e-6);
    // Turning sync on converts both stored delay times again without setting them; 64 and 128
    // become the note lengths 36 and 96.
    mSynth->setParameter(kParamDelayMIDI, 1.0f);
    EXPECT_EQ(values[kParamDelayMIDI], 128.0f);
    EXPECT_EQ(V[kParamDelay1].f, 36.0f); // index 5: "1/16-"
    EXPECT_EQ(V[kParamDelay2].f, 96.0f); // index 10: "1/4"
    // Switching back converts Delay2's stored 128 again into 0.99 squared, which is 0.9801.
    mSynth->setParameter(kParamDelayMIDI, 0.0f);
    EXPECT_NEAR(V[kParamDelay2].f, 0.9801, 1e-5);
    // The modulation-effect rate follows its sync switch.
    mSynth->setParameter(kParamMFxRate, 0.5f);
    EXPECT_NEAR(V[kParamMFxRate].f, 0.4, 1e-6);
    // Only the sync switch changes, yet the rate already stored at 64 is converted again into a
    // synced value.
    mSynth->setParameter(kParamMFxSync, 1.0f);
    EXPECT_FLOAT_EQ(V[kParamMFxRate].f, 1.0f / 144.0f); // index 11: "1/4-"
    // LFO rates follow their sync (read when the rate is converted).
    mSynth->setParameter(kParamLFO1Sync, 1.0f / 128);
    mSynth->setParameter(kParamLFO1Rate, 0.5f);
    EXPECT_FLOAT_EQ(V[kParamLFO1Rate].f, 1.0f / 144.0f);
}

TEST_F(Conversion, VoiceCountAllocatesVoicesOnlyWhenItChanges)
{
    CEngineData& data = Data();
    // Host 1.0 stores 32 voices. The count appears in the mix value slot, in VoiceCount and in the
    // mix store, and every one of the 32 voices is given to part 0.
    mSynth->setParameter(kParamVoices, 1.0f);
    EXPECT_EQ(Stored()[kParamVoices], 32.0f);
    EXPECT_EQ(data.MixValues[0][kMixVoices].i, 32);
    EXPECT_EQ(data.VoiceCount, 32);
    EXPECT_EQ(StoredMix()[kMixVoices], 32.0f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(data.VoicePart[v], 0);
    // Host 0 stores 8, not 0, for the part's voice parameter.
    mSynth->setParameter(kParamVoices, 0.0f); // 0 voices is not a count: 8
    EXPECT_EQ(Stored()[kParamVoices], 8.0f);
    EXPECT_EQ(data.VoiceCount, 8);
    // The same count again does not allocate: a changed voice count shows that nothing ran.
    data.VoiceCount = 3;
    mSynth->setParameter(kParamVoices, 8.0f / 128);
    EXPECT_EQ(data.VoiceCount, 3);
}

TEST_F(Conversion, LfoSyncToPartRestartsTheLfosOfThePartsVoices)
{
    CEngineData& data = Data();
    // Sync is first set to 1, so that the later set to 0 is a change.
    mSynth->setParameter(kParamLFO1Sync, 1.0f / 128);
    // Every voice's first LFO phase is poisoned with 5. Voice 3 is then given part -1, so it does
    // not belong to part 0.
    for (int v = 0; v < kEngineVoices; ++v)
        data.Voices[v].LfoPhase[0] = 5;
    data.VoicePart[3] = -1;
    // Changing sync to 0 restarts part 0's voices at phase 1 << 24, that is 16777216, and leaves
    // voice 3 alone.
    mSynth->setParameter(kParamLFO1Sync, 0.0f);
    EXPECT_EQ(data.ValueRow[0][kParamLFO1Sync].i, 0);
    EXPECT_EQ(data.Voices[0].LfoPhase[0], 1 << 24);
    EXPECT_EQ(data.Voices[3].LfoPhase[0], 5); // another part's voice
    // No change of the sync value, no restart.
    data.Voices[0].LfoPhase[0] = 5;
    // Setting the same sync value again must not restart, which the reset poison on voice 0 shows.
    mSynth->setParameter(kParamLFO1Sync, 0.0f);
    EXPECT_EQ(data.Voices[0].LfoPhase[0], 5);
}

TEST_F(Conversion, ReverbParametersShareTheGlobalSlots)
{
    CEngineData& data = Data();
    // The part's reverb parameters write into the global value slots; the on switch is also copied
    // into the global store.
    mSynth->setParameter(kParamReverbOn, 1.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbOn].i, 1);
    EXPECT_EQ(StoredGlobal()[kGlobalReverbOn], 1.0f);
    mSynth->setParameter(kParamReverbPreset, 5.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbPreset].i, 5);
    mSynth->setParameter(kParamReverbPredelay, 1.0f);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbPredelay].i, 4411);
    mSynth->setParameter(kParamReverbTime, 127.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbTime].f, 999999.0f);
    mSynth->setParameter(kParamReverbSize, 0.5f);
    EXPECT_NEAR(data.GlobalValues[kGlobalReverbSize].f, 50.5, 1e-4);
    mSynth->setParameter(kParamReverbDamping, 0.25f);
    EXPECT_NEAR(data.GlobalValues[kGlobalReverbDamping].f, 0.25, 1e-6);
    mSynth->setParameter(kParamReverbLevel, 1.0f);
    // Reverb level goes to part 0's mix target and to both the mix and part stores. Host 1.0 gives
    // 10^(12/20), about 3.98, which is +12 dB.
    EXPECT_NEAR(data.MixTargets[0][kMixReverb], std::pow(10.0, 12.0 / 20.0), 1e-5);
    EXPECT_EQ(StoredMix()[kMixReverb], 128.0f);
    EXPECT_EQ(Stored()[kParamReverbLevel], 128.0f);
}

TEST_F(Conversion, SampleRateChangeConvertsTheRateDependentRowsAgain)
{
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    // Milliseconds mode, so both delay values are lengths that scale with the rate.
    mSynth->setParameter(kParamDelayMIDI, 0.0f);
    mSynth->setParameter(kParamMFxDelay, 0.5f);
    mSynth->setParameter(kParamDelay1, 0.5f);
    mSynth->setParameter(kParamDelay2, 0.25f);
    mSynth->setParameter(kParamEQLowFreq, 0.5f);
    // Saved to show that the shelf frequency is not converted again on a rate change.
    const float shelf = T[kParamEQLowFreq].f;
    SetRate(48000.0f);
    EXPECT_EQ(GlobalData().GetSampleRate(), 48000);
    EXPECT_NEAR(GlobalData().GetMsPerBlock(), 128000.0 / 48000.0, 1e-6);
    // The modulation delay's 44.1 kHz value of 0.25 is scaled by 48000/44100, about 1.0884, before
    // 0.00002 is added, giving about 0.27213.
    EXPECT_NEAR(T[kParamMFxDelay].f, 0.25 * 48000.0 / 44100.0 + 0.00002, 1e-6);
    EXPECT_EQ(V[kParamMFxDelay].f, T[kParamMFxDelay].f); // converted with the immediate flag
    EXPECT_NEAR(V[kParamDelay1].f, 0.245025 * 48000.0 / 44100.0, 1e-6);
    // Delay2 at host 0.25 (stored 32) is 0.2475 squared, about 0.06126, before the rate factor.
    const double a = 0.99 * 0.25 + 1e-7;
    EXPECT_NEAR(V[kParamDelay2].f, a * a * 48000.0 / 44100.0, 1e-6);
    EXPECT_EQ(T[kParamEQLowFreq].f, shelf); // nothing else is converted again
    // Long delays keep their time at any rate: the line grows with the rate.
    mSynth->setParameter(kParamDelay1, 1.0f);
    SetRate(96000.0f);
    const double longest = 0.99 + 1e-7;
    // At 96 kHz, the longest time of 0.9801 grows by 96000/44100, to about 2.1336 per unit of line
    // length.
    EXPECT_NEAR(V[kParamDelay1].f, longest * longest * 96000.0 / 44100.0, 1e-5);
}

TEST_F(Conversion, BlurLastsAsLongAtEveryRate)
{
    // Blur F and Blur A are the fraction of the way moved per block, exp(-6 n) at 44.1 kHz; at
    // another rate (converted again when the rate changes) the fraction per block covers the
    // same distance per second.
    EngineWord* V = Data().ValueRow[0];
    mSynth->setParameter(kParamBlurF, 0.25f);
    mSynth->setParameter(kParamBlurA, 0.5f);
    // At 44.1 kHz, the value is exp(-6 n), where n is the stored fraction plus 1e-7. Blur F at
    // 0.25 gives about 0.2231.
    const double f = std::exp(-6.0 * (0.25 + 1e-7));
    const double a = std::exp(-6.0 * (0.5 + 1e-7));
    EXPECT_NEAR(V[kParamBlurF].f, f, 1e-5);
    EXPECT_NEAR(V[kParamBlurA].f, a, 1e-5);
    // The rates run one after another, yet each expectation is taken from the 44.1 kHz value. The
    // conversion therefore starts again from the stored value each time instead of compounding.
    for (float rate : {96000.0f, 22050.0f}) {
        SetRate(rate);
        // The kept fraction 1 - f is raised to 44100/rate. For f = 0.2231 at 96 kHz, 1 -
        // 0.7769^0.459 is about 0.109, so more, shorter blocks each move less.
        EXPECT_NEAR(V[kParamBlurF].f, 1.0 - std::pow(1.0 - f, 44100.0 / rate), 1e-5) << rate;
        EXPECT_NEAR(V[kParamBlurA].f, 1.0 - std::pow(1.0 - a, 44100.0 / rate), 1e-5) << rate;
    }
}

TEST_F(Conversion, MixRows)
{
    CEngineData& data = Data();
    float* targets = data.MixTargets[0];
    EngineWord* values = data.MixValues[0];
    struct Case
    {
        uint32_t type;
        float x;
        float stored;
        int slot; // MixTargets slot (0..3) or MixValues slot (4..15)
        double expected;
        bool notesOff;
    };
    // Level at 0.725 stores 92.8 unsnapped and maps through 76 sqrt(x) - 64 dB. sqrt(0.725) is
    // about 0.8515, which gives about 0.71 dB, a gain of about 1.085.
    const Case cases[] = {
        {kMixReverb, 0.0f, 0, kMixReverb, kEps, false},
        {kMixReverb, 1.0f, 128, kMixReverb, std::pow(10.0, 12.0 / 20.0), false},
        {kMixChorus, 0.5f, 64, kMixChorus, 0.5, false},
        {kMixLevel, 0.0f, 0, kMixLevel, kEps, false},
        {kMixLevel, 1.0f, 128, kMixLevel, std::pow(10.0, 12.0 / 20.0), false},
        {kMixLevel, 0.725f, 92.8f, kMixLevel,
         std::pow(10.0, (76.0 * std::sqrt(0.725) - 64.0) / 20.0), false},
        {kMixPan, 0.25f, 32, kMixPan, 0.75, false},
        {kMixChannel, 3.0f / 128, 3, kMixChannel, 3, true},
        {kMixOutput, 0.0f, 0, kMixOutput, 0, true},
        {kMixMute, 1.0f / 128, 1, kMixMute, 1, false},
        {kMixKeyLow, 5.0f / 128, 5, kMixKeyLow, 5, true},
        {kMixKeyHigh, 9.0f / 128, 9, kMixKeyHigh, 9, true},
    };
    // In this table, only the channel, output and key-range rows expect a true result.
    for (const Case& c : cases) {
        EXPECT_EQ(Params().SetMixParameter(c.type, 0, c.x), c.notesOff) << c.type;
        EXPECT_FLOAT_EQ(StoredMix()[c.type], c.stored) << c.type;
        // Mix slots below 4 are float targets; the rest are read as integers from the value row.
        const double got = c.slot < 4 ? targets[c.slot] : values[c.slot].i;
        // The tolerance is relative for large gains and an absolute 1e-5 below a magnitude of 1.
        EXPECT_NEAR(got, c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.type;
    }
    // A key-range value of 0 clears both ends.
    Params().SetMixParameter(kMixKeyLow, 0, 0.0f);
    EXPECT_EQ(values[kMixKeyLow].i, 0);
    EXPECT_EQ(values[kMixKeyHigh].i, 0);
    // Voice count: reset, allocation and the program's stored count.
    EXPECT_TRUE(Params().SetMixParameter(kMixVoices, 0, 16.0f / 128));
    EXPECT_EQ(data.VoiceCount, 16);
    EXPECT_EQ(Stored()[kParamVoices], 16.0f);
    // Unlike the part parameter, where 0 becomes 8, a mix count of 0 leaves no voices, and part 0
    // gets slot -1.
    EXPECT_TRUE(Params().SetMixParameter(kMixVoices, 0, 0.0f));
    EXPECT_EQ(data.VoiceCount, 0);
    EXPECT_EQ(data.PartSlot[0], -1);
    // A request for 100 voices ends at 64, and part 0 gets slot 0 again.
    EXPECT_TRUE(Params().SetMixParameter(kMixVoices, 0, 100.0f / 128));
    EXPECT_EQ(data.VoiceCount, 64);
    EXPECT_EQ(data.PartSlot[0], 0);
    // Solo: set, then cleared by a value of 0.
    Params().SetMixParameter(kMixSolo, 0, 1.0f / 128);
    EXPECT_EQ(values[kMixSolo].i, 1);
    EXPECT_EQ(values[kMixSoloActive].i, 1);
    EXPECT_EQ(StoredMix()[kMixSolo], 1.0f);
    Params().SetMixParameter(kMixSolo, 0, 0.0f);
    EXPECT_EQ(values[kMixSolo].i, 0);
    EXPECT_EQ(values[kMixSoloActive].i, 0);
    EXPECT_EQ(StoredMix()[kMixSolo], 0.0f);
    // The program number is stored unscaled and converts nothing.
    EXPECT_FALSE(Params().SetMixParameter(kMixProgram, 0, 5.0f));
    EXPECT_EQ(StoredMix()[kMixProgram], 5.0f);
    // The normalised read returns the program number unchanged, but returns 92.8/128 = 0.725 for
    // the level stored earlier.
    EXPECT_FLOAT_EQ(Params().GetMixNormalized(kMixProgram, 0), 5.0f);
    EXPECT_FLOAT_EQ(Params().GetMixNormalized(kMixLevel, 0), 0.725f);
}

TEST_F(Conversion, MixAndGlobalIndexesOutOfRangeStoreNothing)
{
    // Copies taken before any refused call, so the final loop can show that nothing was stored.
    float mixBefore[kMixCount];
    float globalBefore[kGlobalCount];
    std::copy(StoredMix(), StoredMix() + kMixCount, mixBefore);
    std::copy(StoredGlobal(), StoredGlobal() + kGlobalCount, globalBefore);
    // Every type from 16 up, including the largest unsigned value, is refused: false, a normalised
    // 0 and the text "n/a".
    for (uint32_t type : {16u, 1023u, 1024u + 2u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(Params().SetMixParameter(type, 0, 0.5f)) << type;
        EXPECT_EQ(Params().GetMixNormalized(type, 0), 0.0f) << type;
        EXPECT_STREQ(Params().GetMixDisplay(type, 0), "n/a") << type;
    }
    // Only part 0 is accepted. The part-parameter call with these parts is made only to show that
    // it changes neither the mix nor the global store.
    for (int part : {1, -1, 5}) {
        EXPECT_FALSE(Params().SetMixParameter(kMixLevel, part, 0.5f)) << part;
        EXPECT_EQ(Params().GetMixNormalized(kMixLevel, part), 0.0f) << part;
        Params().SetPartParameter(Stored(), 0.5f, part, kParamVolume, false);
    }
    for (uint32_t index : {16u, 100u, 0xFFFFFFFFu}) {
        Params().SetGlobalParameter(index, 0.5f);
        EXPECT_EQ(Params().GetGlobalNormalized(index), 0.0f) << index;
        EXPECT_STREQ(Params().GetGlobalDisplay(index), "n/a") << index;
    }
    // Equal counts let one loop compare both arrays.
    static_assert(static_cast<int>(kMixCount) == static_cast<int>(kGlobalCount));
    for (int i = 0; i < kMixCount; ++i) {
        EXPECT_EQ(StoredMix()[i], mixBefore[i]) << i;
        EXPECT_EQ(StoredGlobal()[i], globalBefore[i]) << i;
    }
}

TEST_F(Conversion, GlobalRows)
{
    CEngineData& data = Data();
    // Master at 0 must give exactly the epsilon, not merely something near it.
    Params().SetGlobalParameter(kGlobalMaster, 0.0f);
    EXPECT_EQ(data.GlobalTargets[kGlobalMaster], kEps);
    Params().SetGlobalParameter(kGlobalMaster, 1.0f);
    EXPECT_NEAR(data.GlobalTargets[kGlobalMaster], std::pow(10.0, 12.0 / 20.0), 1e-5);
    Params().SetGlobalParameter(kGlobalPan, 0.25f);
    EXPECT_NEAR(data.GlobalTargets[kGlobalPan], 0.75, 1e-6);
    // The global reverb target stays 1.0 whatever value is given.
    for (float x : {0.0f, 0.3f, 1.0f}) {
        Params().SetGlobalParameter(kGlobalReverb, x);
        EXPECT_EQ(data.GlobalTargets[kGlobalReverb], 1.0f) << x;
    }
    Params().SetGlobalParameter(kGlobalReverbPreset, 3.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbPreset].i, 3);
    Params().SetGlobalParameter(kGlobalReverbOn, 1.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbOn].i, 1);
    Params().SetGlobalParameter(kGlobalReverbPredelay, 1.0f);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbPredelay].i, 4411);
    Params().SetGlobalParameter(kGlobalReverbTime, 127.0f / 128);
    EXPECT_EQ(data.GlobalValues[kGlobalReverbTime].f, 999999.0f);
    Params().SetGlobalParameter(kGlobalReverbSize, 0.5f);
    EXPECT_NEAR(data.GlobalValues[kGlobalReverbSize].f, 50.5, 1e-4);
    Params().SetGlobalParameter(kGlobalReverbFusion, 0.5f);
    EXPECT_NEAR(data.GlobalValues[kGlobalReverbFusion].f, 0.5, 1e-6);
    // Stored as a whole number.
    Params().SetGlobalParameter(kGlobalPan, 64.6f / 128);
    EXPECT_EQ(StoredGlobal()[kGlobalPan], 64.0f);
    EXPECT_FLOAT_EQ(Params().GetGlobalNormalized(kGlobalPan), 0.5f);
}

TEST_F(Conversion, ExtremeMixAndGlobalValuesSaturate)
{
    // Huge and non-numeric values reach integer slots saturated (sanitizer build).
    for (float x : {std::nanf(""), 1e30f, -1e30f, INFINITY, -INFINITY}) {
        for (uint32_t t = 0; t < kMixCount; ++t)
            Params().SetMixParameter(t, 0, x);
        for (uint32_t i = 0; i < kGlobalCount; ++i) {
            Params().SetGlobalParameter(i, x);
            // Whatever the value, the display text stays within 60 characters.
            EXPECT_LE(std::strlen(Params().GetGlobalDisplay(i)), 60u);
        }
        for (uint32_t t = 0; t < kMixCount; ++t)
            EXPECT_LE(std::strlen(Params().GetMixDisplay(t, 0)), 60u);
        // However the voice row saturates, VoiceCount must stay between 0 and kEngineVoices.
        EXPECT_GE(Data().VoiceCount, 0);
        EXPECT_LE(Data().VoiceCount, kEngineVoices);
    }
}
