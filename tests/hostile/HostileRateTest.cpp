// Sample rates from 8 kHz to 192 kHz: a held A4 renders finite samples at about the level of
// 44.1 kHz and at 440 Hz, also with every effect on; and a rate changed back and forth on one
// instance sounds as it did before the change.
#include <memory>

#include "HostileFixture.h"
#include "engine/ParamNames.h"

using namespace hostile;

namespace {
class HostileRate : public BuiltDataTest
{ };

const double kRates[] = {8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 44100.0, 96000.0, 192000.0};

struct Played
{
    bool finite = false;
    double rms = 0.0; // dB, of the held part
    double hz = 0.0;  // dominant frequency of the held part
};

// The initial program, with every effect and the distortion's tone filter at its top corner
// (10 kHz, above the Nyquist frequency of the low rates) when `effects` is set.
void Prepare(Instance& one, bool effects)
{
    one.host.SetProgram(0);
    if (!effects)
        return;
    for (int k : {87, 88, 89, 90})
        one.host.SetParameter(k, 1.0f / 128.0f);
    one.host.SetParameter(kParamDistCutoff, 1.0f); // distortion cutoff
    one.host.SetParameter(kParamDistLevel, 0.5f);  // distortion level
    one.host.SetParameter(kParamDistDrive, 0.3f);  // drive
}

Played HeldA4(Instance& one, double rate)
{
    one.host.SendMidiNow(0x90, 69, 100);
    std::vector<float> left, right;
    one.Render(0.6, rate, left, right);
    one.host.SendMidiNow(0x80, 69, 0);
    std::vector<float> tailLeft, tailRight;
    one.Render(0.2, rate, tailLeft, tailRight);
    Played p;
    const auto held = SliceSeconds(left, rate, 0.3, 0.5);
    p.finite = AllFinite(left) && AllFinite(right) && AllFinite(tailLeft) && AllFinite(tailRight);
    p.rms = RmsDecibels(held);
    p.hz = DominantFrequency(held, rate);
    return p;
}

Played PlayA4(double rate, bool effects)
{
    Instance one(rate);
    std::string error;
    if (!one.Start(error))
        return {};
    Prepare(one, effects);
    return HeldA4(one, rate);
}

// The host's rate change: switched off, new rate, switched on.
void ChangeRate(Instance& one, double rate)
{
    one.host.Suspend();
    one.host.SetSampleRate(rate);
    one.host.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    one.host.Resume();
}
} // namespace

TEST_F(HostileRate, EveryRateIsFiniteInTuneAndAtItsLevel)
{
    for (bool effects : {false, true}) {
        const Played reference = PlayA4(44100.0, effects);
        ASSERT_TRUE(reference.finite);
        ASSERT_GT(reference.rms, -50.0);
        for (double rate : kRates) {
            const Played p = PlayA4(rate, effects);
            EXPECT_TRUE(p.finite) << rate << " Hz, effects " << effects
                                  << ": samples that are not finite";
            EXPECT_NEAR(p.rms, reference.rms, 6.0) << rate << " Hz, effects " << effects;
            // The modulation effect moves the pitch a little; the plain program is exact.
            EXPECT_NEAR(p.hz / 440.0, 1.0, effects ? 0.03 : 0.01)
                << rate << " Hz, effects " << effects;
        }
    }
}

TEST_F(HostileRate, RateChangedBackAndForthSoundsAsBefore)
{
    // One instance at 44.1 kHz goes to each low rate and back: at the low rate it sounds, and
    // back at 44.1 kHz it sounds as it did, with no program change in between. The plain program
    // within 1 dB; with the effects on (whose chorus makes the level depend on the random phases
    // of the oscillators) within 6 dB.
    for (bool effects : {false, true}) {
        const double tolerance = effects ? 6.0 : 1.0;
        Instance one(44100.0);
        std::string error;
        ASSERT_TRUE(one.Start(error)) << error;
        Prepare(one, effects);
        const Played before = HeldA4(one, 44100.0);
        ASSERT_TRUE(before.finite);
        for (double rate : {8000.0, 11025.0, 16000.0, 96000.0}) {
            ChangeRate(one, rate);
            const Played low = HeldA4(one, rate);
            EXPECT_TRUE(low.finite) << rate << " Hz, effects " << effects;
            EXPECT_NEAR(low.rms, before.rms, 6.0) << rate << " Hz, effects " << effects;
            EXPECT_NEAR(low.hz / 440.0, 1.0, 0.03) << rate << " Hz, effects " << effects;
            ChangeRate(one, 44100.0);
            const Played back = HeldA4(one, 44100.0);
            EXPECT_TRUE(back.finite) << "back from " << rate << " Hz, effects " << effects;
            EXPECT_NEAR(back.rms, before.rms, tolerance)
                << "back from " << rate << " Hz, effects " << effects;
            EXPECT_NEAR(back.hz / 440.0, 1.0, effects ? 0.03 : 0.01)
                << "back from " << rate << " Hz";
        }
    }
}

TEST_F(HostileRate, TwoInstancesAtTwoRatesEachInTune)
{
    // Two instances in one process, at 44.1 kHz and at 96 kHz: each plays A4 at 440 Hz at its
    // level, also after the other one has closed (the rate is each instance's own).
    auto first = std::make_unique<Instance>(44100.0);
    std::string error;
    ASSERT_TRUE(first->Start(error)) << error;
    Prepare(*first, false);
    const Played alone = HeldA4(*first, 44100.0);
    ASSERT_TRUE(alone.finite);
    {
        Instance second(96000.0);
        ASSERT_TRUE(second.Start(error)) << error;
        Prepare(second, false);
        const Played a = HeldA4(*first, 44100.0);
        const Played b = HeldA4(second, 96000.0);
        EXPECT_TRUE(a.finite && b.finite);
        EXPECT_NEAR(a.hz / 440.0, 1.0, 0.01) << "the 44.1 kHz instance beside one at 96 kHz";
        EXPECT_NEAR(b.hz / 440.0, 1.0, 0.01) << "the 96 kHz instance";
        EXPECT_NEAR(a.rms, alone.rms, 1.0);
        EXPECT_NEAR(b.rms, alone.rms, 6.0);
        EXPECT_FLOAT_EQ(first->Synth().getSampleRate(), 44100.0f);
        EXPECT_FLOAT_EQ(second.Synth().getSampleRate(), 96000.0f);
    }
    const Played after = HeldA4(*first, 44100.0);
    EXPECT_NEAR(after.hz / 440.0, 1.0, 0.01) << "after the 96 kHz instance closed";
    EXPECT_NEAR(after.rms, alone.rms, 1.0);
}
