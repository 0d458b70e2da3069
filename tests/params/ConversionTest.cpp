// Conversion of stored values into engine units: one table row per conversion class of the part
// parameters (host value -> stored value and engine slot), the mix and global families, the
// dependent re-conversions, voice allocation and the sample-rate re-conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ParamsFixture.h"

namespace {
constexpr float kEps = 1e-7f;
// The engine block's duration in milliseconds at 44.1 kHz.
constexpr double kMsPerBlock = 128.0 * 1000.0 / 44100.0;

enum ESlot
{
    kTarget,   // TargetRow float
    kValue,    // ValueRow float
    kValueInt, // ValueRow integer
};

struct PartCase
{
    int index;
    float x;      // host value
    float stored; // stored value afterwards
    ESlot slot;
    double expected; // the engine slot
    double tolerance;
};

double Offset(size_t byteOffset)
{
    return static_cast<double>(byteOffset / 4);
}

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
        {1, 1.0f, 128, kTarget, 1.0 + kEps, 1e-6},
        {14, 0.0f, 0, kTarget, -1.0, 1e-6},
        {2, 0.5f, 64, kTarget, 0.3125, 1e-6},
        {3, 0.5f, 64, kTarget, 3.0, 1e-6},
        {4, 0.5f, 64, kTarget, 0.25, 1e-6},
        {5, 0.25f, 32, kTarget, 0.25, 1e-6},
        {6, 0.506f, 40, kTarget, kEps, 1e-9}, // snapped to whole decibels, scale 80
        {6, 1.0f, 80, kTarget, 0.4, 1e-6},
        {8, 1.0f, 128, kTarget, 40.0, 1e-4},
        {9, 0.5f, 64, kTarget, 110.0, 1e-3},
        {11, 0.5f, 64, kTarget, 10000.0, 1e-2},
        {12, 1.2f, 128, kTarget, 10.0000001, 1e-5}, // clamped at 128: +20 dB
        {12, 0.0f, 0, kTarget, kEps, 0.0},          // silence is exactly epsilon
        {13, 0.25f, 32, kTarget, 0.75, 1e-6},
        {17, 0.75f, 96, kTarget, 0.15625, 1e-6},
        {20, 1.0f, 128, kTarget, 1.0, 1e-6},
        {21, 0.5f, 64, kTarget, 0.5, 1e-6},
        {23, 0.75f, 96, kTarget, 0.25, 1e-6},
        {31, 1.0f, 128, kTarget, 1.0, 1e-6}, // bend clamped to +-1
        {31, 0.0f, 0, kTarget, -1.0, 1e-6},
        {32, 10.0f / 128, 10, kValueInt, Offset(offsetof(VoiceRecord, LfoOutput)), 0},
        {33, 1.0f / 128, 1, kValueInt, Offset(offsetof(VoiceRecord, KeyTrack)), 0},
        {34, 42.0f / 128, 42, kValueInt,
         Offset(offsetof(VoiceRecord, ModProduct) + 4 * (3 * 3 + 1)), 0},
        {35, 7.0f / 128, 0, kValueInt, 0, 0}, // no source: the zero field, stored 0
        {36, 0.0f, 0, kValueInt, 0, 0},
        {40, 0.0f, 0, kValue, 1.0, 1e-6},
        {40, 0.5f, 64, kValue, GlideCoefficient(std::pow(10.0, 64.0 / 25.0) / 1000.0), 1e-6},
        {41, 1.0f, 48, kValue, 0.25, 1e-6},
        {43, 0.5f, 48, kValue, 0.6470572, 1e-7}, // A4
        {43, 0.51f, 49, kValue, 0.6470572 + 0.00520833, 1e-7},
        {44, 0.5f, 50, kValue, kEps, 1e-9},
        {44, 0.4f, 40, kValue, kEps - 0.0001041666, 1e-9}, // -2 cents
        {44, 1.0f, 100, kValue, 50.0 / 19200.0, 1e-7},     // +50 cents
        {45, 1.0f, 128, kValueInt, 512, 0},
        {45, 1.0f / 128, 1, kValueInt, 4, 0},
        {45, 0.0f, 0, kValueInt, 0, 0},
        {46, 0.7f, 1, kValue, 1.0, 0},
        {49, 1.0f, 2, kValueInt, 2, 0}, // clamped at the menu's largest value
        {56, 3.2f / 128, 3, kValueInt, 3, 0},
        {50, 1.0f, 128, kValue, 0.0625, 1e-6},
        {51, 0.5f, 64, kValue, 0.5, 1e-6},
        {57, 0.5f, 64, kValue, 0.5, 1e-6},
        {58, 0.0f, 0, kValue, 0.0, 0},
        {58, 1.0f, 128, kValue, 10.0, 1e-5},
        {63, 0.5f, 64, kValue, std::exp(-3.0), 1e-6},
        {67, 0.5f, 64, kValue, 0.4, 1e-6}, // free rate (sync off)
        {69, 0.5f, 64, kTarget, 0.25002, 1e-6},
        {70, 0.5f, 64, kTarget, 0.125, 1e-6},
        {71, 1.0f, 128, kTarget, 0.99, 1e-6},
        {74, 0.5f, 64, kValue, 0.245025, 1e-6}, // milliseconds mode (79 off)
        {74, 1.0f, 128, kValue, 0.9801, 1e-5},
        {76, 0.5f, 64, kTarget, 0.495, 1e-6},
        {78, 0.5f, 64, kValue, 2760.0, 1e-2},
        {82, 127.0f / 128, 127, kValue, 10240.0, 1e-1},
        {84, 1.0f, 128, kTarget, 1.0, 1e-5},
        {85, 0.0f, 0, kTarget, 0.03125 * std::pow(10.0, -0.6), 1e-7},
        {90, 1.0f / 128, 1, kValueInt, 1, 0},
        {91, 5.3f / 128, 5.3f, kValueInt, 5, 0}, // the stored value stays unsnapped
        {92, 1.0f, 128, kValueInt, 4411, 0},
        {93, 127.0f / 128, 127, kValue, 999999.0, 0},
        {93, 1.0f, 128, kValue, 0.05 * std::pow(2.0, 12.8), 1e-2},
        {94, 0.5f, 64, kValue, 50.5, 1e-4},
        {95, 0.5f, 64, kValue, 0.5, 1e-6},
        {105, 3.0f / 128, 3, kValueInt, 3, 0},
        {107, 0.5f, 64, kValue, 0.5, 1e-6}, // free rate (sync 0)
        {108, 0.0f, 0, kValue, 1.0, 0},
        {108, 1.0f, 128, kValue, kMsPerBlock * 0.001 / 20.0, 1e-9},
        {113, 0.0f, 0, kValue, 0.01, 1e-7},
        {113, 1.0f, 128, kValue, 50.0, 1e-3},
        {117, 0.0f, 0, kValueInt, 0, 0},
        {117, 0.5f, 64, kValueInt, 125, 0}, // 0.363 s in blocks of 2.9 ms
        {118, 0.5f, 64, kValue, 0.5, 0},    // no epsilon
        {120, 0.5f, 64, kValue, 0.5, 1e-6},
        {123, 2.0f / 128, 2, kValueInt, 2, 0},
        {130, 1.0f, 2, kValueInt, 2, 0},
        {145, 1.0f, 1, kValueInt, 5, 0}, // undefined entry: scale 1
        {146, 0.0f, 0, kValueInt, 1, 0},
        {149, 8.0f / 128, 8, kValueInt, 8, 0},
        {150, 1.0f, 1, kValue, 1.0, 0},
        {151, 0.0f, 1, kValueInt, 1, 0}, // not a unison count: 1
        {151, 5.0f / 128, 5, kValueInt, 5, 0},
        {152, 0.3f, 0.3f, kValue, 0.3, 1e-7}, // unconverted
        {154, 0.25f, 0.25f, kValue, 0.25, 0},
        {0, 0.2f, 0.2f, kValue, 0.2, 1e-7},
        {25, 0.37f, 0.37f, kValue, 0.37, 1e-7},
        {103, 0.5f, 64, kValue, 0.5, 1e-6},
    };
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    for (const PartCase& c : cases) {
        mSynth->setParameter(c.index, c.x);
        EXPECT_FLOAT_EQ(Stored()[c.index], c.stored) << "parameter " << c.index << " x " << c.x;
        double got = 0.0;
        switch (c.slot) {
        case kTarget: got = T[c.index].f; break;
        case kValue: got = V[c.index].f; break;
        case kValueInt: got = V[c.index].i; break;
        }
        EXPECT_NEAR(got, c.expected, c.tolerance) << "parameter " << c.index << " x " << c.x;
    }
}

TEST_F(Conversion, ImmediateFlagCopiesTargetsExceptShelvesAndDepth)
{
    // A program application jumps smoothed slots to their targets; the shelf design values and
    // the modulation depth stay with the smoothing.
    float* values = Stored();
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    for (int k : {8, 9, 10, 11, 21, 12, 2})
        V[k].f = -5.0f;
    for (int k : {8, 9, 10, 11, 21, 12, 2})
        Params().SetPartParameter(values, 0.75f, 0, k, true);
    for (int k : {8, 9, 10, 11, 21})
        EXPECT_EQ(V[k].f, -5.0f) << k;
    for (int k : {12, 2})
        EXPECT_EQ(V[k].f, T[k].f) << k;
    // Without the flag the value slot is left to the smoothing.
    V[12].f = -5.0f;
    Params().SetPartParameter(values, 0.5f, 0, 12, false);
    EXPECT_EQ(V[12].f, -5.0f);
}

TEST_F(Conversion, ShelvesAreDesignedOnBothChannels)
{
    CEngine& engine = mSynth->GetEngine();
    mSynth->setParameter(8, 1.0f);  // +40 dB low shelf
    mSynth->setParameter(10, 0.0f); // -40 dB high shelf
    EXPECT_NE(engine.Equaliser[0].b0, 2.0f);
    EXPECT_EQ(engine.Equaliser[1].b0, engine.Equaliser[0].b0);
    EXPECT_EQ(engine.Equaliser[1].a2, engine.Equaliser[0].a2);
    EXPECT_EQ(engine.Equaliser[3].b1, engine.Equaliser[2].b1);
    // Low-frequency gain of the low shelf: (b0 + b1 + b2) / (1 + a1 + a2) is about +40 dB
    // (single-precision coefficients cancel near 0 Hz, hence the wide tolerance).
    const CBiQuad& low = engine.Equaliser[0];
    const double dc = (low.b0 + low.b1 + low.b2) / (1.0 + low.a1 + low.a2);
    EXPECT_NEAR(20.0 * std::log10(dc), 40.0, 2.0);
    const CBiQuad& high = engine.Equaliser[2];
    const double nyquist = (high.b0 - high.b1 + high.b2) / (1.0 - high.a1 + high.a2);
    EXPECT_NEAR(20.0 * std::log10(nyquist), -40.0, 2.0);
}

TEST_F(Conversion, DependentRowsAreConvertedAgain)
{
    float* values = Stored();
    EngineWord* V = Data().ValueRow[0];
    // Delay times follow the delay's MIDI switch: seconds-derived lengths, then note lengths.
    mSynth->setParameter(79, 0.0f);
    mSynth->setParameter(74, 0.5f);
    mSynth->setParameter(75, 1.0f);
    EXPECT_NEAR(V[74].f, 0.245025, 1e-6);
    mSynth->setParameter(79, 1.0f);
    EXPECT_EQ(values[79], 128.0f);
    EXPECT_EQ(V[74].f, 36.0f); // index 5: "1/16-"
    EXPECT_EQ(V[75].f, 96.0f); // index 10: "1/4"
    mSynth->setParameter(79, 0.0f);
    EXPECT_NEAR(V[75].f, 0.9801, 1e-5);
    // The modulation-effect rate follows its sync switch (86).
    mSynth->setParameter(67, 0.5f);
    EXPECT_NEAR(V[67].f, 0.4, 1e-6);
    mSynth->setParameter(86, 1.0f);
    EXPECT_FLOAT_EQ(V[67].f, 1.0f / 144.0f); // index 11: "1/4-"
    // LFO rates follow their sync (read when the rate is converted).
    mSynth->setParameter(106, 1.0f / 128);
    mSynth->setParameter(107, 0.5f);
    EXPECT_FLOAT_EQ(V[107].f, 1.0f / 144.0f);
}

TEST_F(Conversion, VoiceCountAllocatesVoicesOnlyWhenItChanges)
{
    CEngineData& data = Data();
    mSynth->setParameter(104, 1.0f);
    EXPECT_EQ(Stored()[104], 32.0f);
    EXPECT_EQ(data.MixValues[0][10].i, 32);
    EXPECT_EQ(data.VoiceCount, 32);
    EXPECT_EQ(StoredMix()[10], 32.0f);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(data.VoicePart[v], 0);
    mSynth->setParameter(104, 0.0f); // 0 voices is not a count: 8
    EXPECT_EQ(Stored()[104], 8.0f);
    EXPECT_EQ(data.VoiceCount, 8);
    // The same count again does not allocate: a changed voice count shows that nothing ran.
    data.VoiceCount = 3;
    mSynth->setParameter(104, 8.0f / 128);
    EXPECT_EQ(data.VoiceCount, 3);
}

TEST_F(Conversion, LfoSyncToPartRestartsTheLfosOfThePartsVoices)
{
    CEngineData& data = Data();
    mSynth->setParameter(106, 1.0f / 128);
    for (int v = 0; v < kEngineVoices; ++v)
        data.Voices[v].LfoPhase[0] = 5;
    data.VoicePart[3] = -1;
    mSynth->setParameter(106, 0.0f);
    EXPECT_EQ(data.ValueRow[0][106].i, 0);
    EXPECT_EQ(data.Voices[0].LfoPhase[0], 1 << 24);
    EXPECT_EQ(data.Voices[3].LfoPhase[0], 5); // another part's voice
    // No change of the sync value, no restart.
    data.Voices[0].LfoPhase[0] = 5;
    mSynth->setParameter(106, 0.0f);
    EXPECT_EQ(data.Voices[0].LfoPhase[0], 5);
}

TEST_F(Conversion, ReverbParametersShareTheGlobalSlots)
{
    CEngineData& data = Data();
    mSynth->setParameter(90, 1.0f / 128);
    EXPECT_EQ(data.GlobalValues[12].i, 1);
    EXPECT_EQ(StoredGlobal()[12], 1.0f);
    mSynth->setParameter(91, 5.0f / 128);
    EXPECT_EQ(data.GlobalValues[5].i, 5);
    mSynth->setParameter(92, 1.0f);
    EXPECT_EQ(data.GlobalValues[6].i, 4411);
    mSynth->setParameter(93, 127.0f / 128);
    EXPECT_EQ(data.GlobalValues[7].f, 999999.0f);
    mSynth->setParameter(94, 0.5f);
    EXPECT_NEAR(data.GlobalValues[8].f, 50.5, 1e-4);
    mSynth->setParameter(97, 0.25f);
    EXPECT_NEAR(data.GlobalValues[11].f, 0.25, 1e-6);
    mSynth->setParameter(98, 1.0f);
    EXPECT_NEAR(data.MixTargets[0][0], std::pow(10.0, 12.0 / 20.0), 1e-5);
    EXPECT_EQ(StoredMix()[0], 128.0f);
    EXPECT_EQ(Stored()[98], 128.0f);
}

TEST_F(Conversion, SampleRateChangeConvertsTheRateDependentRowsAgain)
{
    EngineWord* T = Data().TargetRow[0];
    EngineWord* V = Data().ValueRow[0];
    mSynth->setParameter(79, 0.0f);
    mSynth->setParameter(69, 0.5f);
    mSynth->setParameter(74, 0.5f);
    mSynth->setParameter(75, 0.25f);
    mSynth->setParameter(9, 0.5f);
    const float shelf = T[9].f;
    SetRate(48000.0f);
    EXPECT_EQ(GlobalData().GetSampleRate(), 48000);
    EXPECT_NEAR(GlobalData().GetMsPerBlock(), 128000.0 / 48000.0, 1e-6);
    EXPECT_NEAR(T[69].f, 0.25 * 48000.0 / 44100.0 + 0.00002, 1e-6);
    EXPECT_EQ(V[69].f, T[69].f); // converted with the immediate flag
    EXPECT_NEAR(V[74].f, 0.245025 * 48000.0 / 44100.0, 1e-6);
    const double a = 0.99 * 0.25 + 1e-7;
    EXPECT_NEAR(V[75].f, a * a * 48000.0 / 44100.0, 1e-6);
    EXPECT_EQ(T[9].f, shelf); // nothing else is converted again
    // Long delays keep their time at any rate: the line grows with the rate.
    mSynth->setParameter(74, 1.0f);
    SetRate(96000.0f);
    const double longest = 0.99 + 1e-7;
    EXPECT_NEAR(V[74].f, longest * longest * 96000.0 / 44100.0, 1e-5);
}

TEST_F(Conversion, BlurLastsAsLongAtEveryRate)
{
    // Blur F and Blur A are the fraction of the way moved per block, exp(-6 n) at 44.1 kHz; at
    // another rate (converted again when the rate changes) the fraction per block covers the
    // same distance per second.
    EngineWord* V = Data().ValueRow[0];
    mSynth->setParameter(63, 0.25f);
    mSynth->setParameter(64, 0.5f);
    const double f = std::exp(-6.0 * (0.25 + 1e-7));
    const double a = std::exp(-6.0 * (0.5 + 1e-7));
    EXPECT_NEAR(V[63].f, f, 1e-5);
    EXPECT_NEAR(V[64].f, a, 1e-5);
    for (float rate : {96000.0f, 22050.0f}) {
        SetRate(rate);
        EXPECT_NEAR(V[63].f, 1.0 - std::pow(1.0 - f, 44100.0 / rate), 1e-5) << rate;
        EXPECT_NEAR(V[64].f, 1.0 - std::pow(1.0 - a, 44100.0 / rate), 1e-5) << rate;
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
    const Case cases[] = {
        {0, 0.0f, 0, 0, kEps, false},
        {0, 1.0f, 128, 0, std::pow(10.0, 12.0 / 20.0), false},
        {1, 0.5f, 64, 1, 0.5, false},
        {2, 0.0f, 0, 2, kEps, false},
        {2, 1.0f, 128, 2, std::pow(10.0, 12.0 / 20.0), false},
        {2, 0.725f, 92.8f, 2, std::pow(10.0, (76.0 * std::sqrt(0.725) - 64.0) / 20.0), false},
        {3, 0.25f, 32, 3, 0.75, false},
        {4, 3.0f / 128, 3, 4, 3, true},
        {14, 0.0f, 0, 14, 0, true},
        {9, 1.0f / 128, 1, 9, 1, false},
        {5, 5.0f / 128, 5, 5, 5, true},
        {6, 9.0f / 128, 9, 6, 9, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Params().SetMixParameter(c.type, 0, c.x), c.notesOff) << c.type;
        EXPECT_FLOAT_EQ(StoredMix()[c.type], c.stored) << c.type;
        const double got = c.slot < 4 ? targets[c.slot] : values[c.slot].i;
        EXPECT_NEAR(got, c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.type;
    }
    // A key-range value of 0 clears both ends.
    Params().SetMixParameter(5, 0, 0.0f);
    EXPECT_EQ(values[5].i, 0);
    EXPECT_EQ(values[6].i, 0);
    // Voice count: reset, allocation and the program's stored count.
    EXPECT_TRUE(Params().SetMixParameter(10, 0, 16.0f / 128));
    EXPECT_EQ(data.VoiceCount, 16);
    EXPECT_EQ(Stored()[104], 16.0f);
    EXPECT_TRUE(Params().SetMixParameter(10, 0, 0.0f));
    EXPECT_EQ(data.VoiceCount, 0);
    EXPECT_EQ(data.PartSlot[0], -1);
    EXPECT_TRUE(Params().SetMixParameter(10, 0, 100.0f / 128));
    EXPECT_EQ(data.VoiceCount, 64);
    EXPECT_EQ(data.PartSlot[0], 0);
    // Solo: set, then cleared by a value of 0.
    Params().SetMixParameter(11, 0, 1.0f / 128);
    EXPECT_EQ(values[11].i, 1);
    EXPECT_EQ(values[12].i, 1);
    EXPECT_EQ(StoredMix()[11], 1.0f);
    Params().SetMixParameter(11, 0, 0.0f);
    EXPECT_EQ(values[11].i, 0);
    EXPECT_EQ(values[12].i, 0);
    EXPECT_EQ(StoredMix()[11], 0.0f);
    // The program number is stored unscaled and converts nothing.
    EXPECT_FALSE(Params().SetMixParameter(15, 0, 5.0f));
    EXPECT_EQ(StoredMix()[15], 5.0f);
    EXPECT_FLOAT_EQ(Params().GetMixNormalized(15, 0), 5.0f);
    EXPECT_FLOAT_EQ(Params().GetMixNormalized(2, 0), 0.725f);
}

TEST_F(Conversion, MixAndGlobalIndexesOutOfRangeStoreNothing)
{
    float mixBefore[16];
    float globalBefore[16];
    std::copy(StoredMix(), StoredMix() + 16, mixBefore);
    std::copy(StoredGlobal(), StoredGlobal() + 16, globalBefore);
    for (uint32_t type : {16u, 1023u, 1024u + 2u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(Params().SetMixParameter(type, 0, 0.5f)) << type;
        EXPECT_EQ(Params().GetMixNormalized(type, 0), 0.0f) << type;
        EXPECT_STREQ(Params().GetMixDisplay(type, 0), "n/a") << type;
    }
    for (int part : {1, -1, 5}) {
        EXPECT_FALSE(Params().SetMixParameter(2, part, 0.5f)) << part;
        EXPECT_EQ(Params().GetMixNormalized(2, part), 0.0f) << part;
        Params().SetPartParameter(Stored(), 0.5f, part, 12, false);
    }
    for (uint32_t index : {16u, 100u, 0xFFFFFFFFu}) {
        Params().SetGlobalParameter(index, 0.5f);
        EXPECT_EQ(Params().GetGlobalNormalized(index), 0.0f) << index;
        EXPECT_STREQ(Params().GetGlobalDisplay(index), "n/a") << index;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(StoredMix()[i], mixBefore[i]) << i;
        EXPECT_EQ(StoredGlobal()[i], globalBefore[i]) << i;
    }
}

TEST_F(Conversion, GlobalRows)
{
    CEngineData& data = Data();
    Params().SetGlobalParameter(2, 0.0f);
    EXPECT_EQ(data.GlobalTargets[2], kEps);
    Params().SetGlobalParameter(2, 1.0f);
    EXPECT_NEAR(data.GlobalTargets[2], std::pow(10.0, 12.0 / 20.0), 1e-5);
    Params().SetGlobalParameter(3, 0.25f);
    EXPECT_NEAR(data.GlobalTargets[3], 0.75, 1e-6);
    for (float x : {0.0f, 0.3f, 1.0f}) {
        Params().SetGlobalParameter(4, x);
        EXPECT_EQ(data.GlobalTargets[4], 1.0f) << x;
    }
    Params().SetGlobalParameter(5, 3.0f / 128);
    EXPECT_EQ(data.GlobalValues[5].i, 3);
    Params().SetGlobalParameter(12, 1.0f / 128);
    EXPECT_EQ(data.GlobalValues[12].i, 1);
    Params().SetGlobalParameter(6, 1.0f);
    EXPECT_EQ(data.GlobalValues[6].i, 4411);
    Params().SetGlobalParameter(7, 127.0f / 128);
    EXPECT_EQ(data.GlobalValues[7].f, 999999.0f);
    Params().SetGlobalParameter(8, 0.5f);
    EXPECT_NEAR(data.GlobalValues[8].f, 50.5, 1e-4);
    Params().SetGlobalParameter(10, 0.5f);
    EXPECT_NEAR(data.GlobalValues[10].f, 0.5, 1e-6);
    // Stored as a whole number.
    Params().SetGlobalParameter(3, 64.6f / 128);
    EXPECT_EQ(StoredGlobal()[3], 64.0f);
    EXPECT_FLOAT_EQ(Params().GetGlobalNormalized(3), 0.5f);
}

TEST_F(Conversion, ExtremeMixAndGlobalValuesSaturate)
{
    // Huge and non-numeric values reach integer slots saturated (sanitizer build).
    for (float x : {std::nanf(""), 1e30f, -1e30f, INFINITY, -INFINITY}) {
        for (uint32_t t = 0; t < 16; ++t)
            Params().SetMixParameter(t, 0, x);
        for (uint32_t i = 0; i < 16; ++i) {
            Params().SetGlobalParameter(i, x);
            EXPECT_LE(std::strlen(Params().GetGlobalDisplay(i)), 60u);
        }
        for (uint32_t t = 0; t < 16; ++t)
            EXPECT_LE(std::strlen(Params().GetMixDisplay(t, 0)), 60u);
        EXPECT_GE(Data().VoiceCount, 0);
        EXPECT_LE(Data().VoiceCount, kEngineVoices);
    }
}
