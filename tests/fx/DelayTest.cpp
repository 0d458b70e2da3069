// The delay: echo positions of the three types, damping, tempo-synchronised lengths and the types
// that do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "FxRig.h"
#include "engine/ParamNames.h"

namespace {
// The non-zero samples of a signal, by position.
std::map<size_t, float> Echoes(const std::vector<float>& x)
{
    std::map<size_t, float> found;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            found[i] = x[i];
    return found;
}

// A delay with no damping, the given type, Delay 1 and Delay 2 and feedback as stored values.
void SetUpDelay(FxRig& rig, int type, float delay1, float delay2, float feedback)
{
    rig.Set(kParamDelayOn, 1);
    rig.Set(kParamDelayType, static_cast<float>(type));
    rig.Set(kParamDelay1, delay1);
    rig.Set(kParamDelay2, delay2);
    rig.Set(kParamDelayFeedback, feedback);
    rig.Set(kParamDelayLevel, 128);  // level 1
    rig.Set(kParamDelayCutoff, 128); // cutoff above 22 kHz: no damping
}

size_t FreeLength(float d)
{
    return static_cast<size_t>(d * 32768.0f + 1.0f);
}
} // namespace

TEST(Delay, ImpulseEchoesFollowTheTypesRouting)
{
    // An impulse on the left input: each type's echoes fall exactly at the line lengths
    // trunc(D x 32768 + 1), with the feedback and cross-feeding the type gives.
    struct Case
    {
        int type;
        const char* name;
    };
    for (const Case c : {Case{0, "stereo"}, Case{1, "mono"}, Case{2, "cross"}}) {
        FxRig rig;
        SetUpDelay(rig, c.type, 40, 24, 64);
        const float d1 = rig.Value(74).f;
        const float d2 = rig.Value(75).f;
        const size_t L1 = FreeLength(d1);
        const size_t L2 = FreeLength(d2);
        const float fb = rig.Value(76).f;
        const float lvl = rig.Value(77).f;

        const size_t n = 3 * L1 + 2 * L2 + 16;
        std::vector<float> inL(n, 0.0f), inR(n, 0.0f), outL, outR;
        inL[0] = 1.0f;
        rig.Run(inL, inR, outL, outR);

        std::map<size_t, float> left, right;
        left[0] = 1.0f;
        if (c.type == 0) {
            for (int k = 1; k <= 3; ++k)
                left[k * L1] = lvl * std::pow(fb, static_cast<float>(k - 1));
        } else if (c.type == 1) {
            // Both lines take the summed input; both outputs take the summed lines.
            for (size_t t = L1; t < n; t += L1)
                left[t] += lvl * std::pow(fb, static_cast<float>(t / L1 - 1));
            for (size_t t = L2; t < n; t += L2)
                left[t] += lvl * std::pow(fb, static_cast<float>(t / L2 - 1));
            right = left;
            right.erase(0);
        } else {
            // Left line -> right line (no gain) -> back into the left line with feedback.
            left[L1] = lvl;
            right[L1 + L2] = lvl;
            left[2 * L1 + L2] = lvl * fb;
            right[2 * L1 + 2 * L2] = lvl * fb;
            left[3 * L1 + 2 * L2] = lvl * fb * fb;
        }
        const auto gotL = Echoes(outL);
        const auto gotR = Echoes(outR);
        ASSERT_EQ(gotL.size(), left.size()) << c.name;
        ASSERT_EQ(gotR.size(), right.size()) << c.name;
        for (const auto& [pos, value] : left) {
            ASSERT_EQ(gotL.count(pos), 1u) << c.name << " left echo at " << pos;
            EXPECT_NEAR(gotL.at(pos), value, 1e-5f) << c.name << " at " << pos;
        }
        for (const auto& [pos, value] : right) {
            ASSERT_EQ(gotR.count(pos), 1u) << c.name << " right echo at " << pos;
            EXPECT_NEAR(gotR.at(pos), value, 1e-5f) << c.name << " at " << pos;
        }
    }
}

TEST(Delay, ShortestFreeRunningDelayIsOneSample)
{
    FxRig rig;
    SetUpDelay(rig, 0, 0, 0, 0);
    std::vector<float> inL(8, 0.0f), inR(8, 0.0f), outL, outR;
    inL[0] = 1.0f;
    rig.Run(inL, inR, outL, outR);
    EXPECT_EQ(outL[0], 1.0f);
    EXPECT_NEAR(outL[1], rig.Value(77).f, 1e-6f);
}

TEST(Delay, DampingLowPassesTheEchoWithUnityGainAtDc)
{
    // A cutoff of 2,760 Hz spreads the echo over a decaying tail whose sum is the undamped echo.
    FxRig rig;
    SetUpDelay(rig, 0, 40, 24, 0);
    rig.Set(kParamDelayCutoff, 64);
    EXPECT_NEAR(rig.Value(78).f, 2760.0f, 0.01f);
    const size_t L1 = FreeLength(rig.Value(74).f);
    std::vector<float> inL(L1 + 400, 0.0f), inR(L1 + 400, 0.0f), outL, outR;
    inL[0] = 1.0f;
    rig.Run(inL, inR, outL, outR);
    for (size_t i = 1; i < L1; ++i)
        ASSERT_EQ(outL[i], 0.0f) << i;
    const float lvl = rig.Value(77).f;
    EXPECT_GT(outL[L1], 0.0f);
    EXPECT_LT(outL[L1], 0.6f * lvl);
    EXPECT_GT(outL[L1 + 1], 0.0f);
    EXPECT_LT(outL[L1 + 1], outL[L1]);
    double sum = 0.0;
    for (size_t i = L1; i < outL.size(); ++i)
        sum += outL[i];
    EXPECT_NEAR(sum, lvl, 1e-3);
}

TEST(Delay, TempoSynchronisedLengthsFollowTheTickAndStopAtTheLine)
{
    // In ticks times samples per tick; a note longer than the line takes the whole line instead of
    // wrapping to an unrelated short delay.
    struct Case
    {
        float samplesPerTick;
        float storedDelay;
    };
    for (const Case c :
         {Case{229.6875f, 40}, Case{229.6875f, 100}, Case{459.375f, 128}, Case{459.375f, 90}}) {
        FxRig rig;
        SetUpDelay(rig, 0, c.storedDelay, c.storedDelay, 0);
        rig.Set(kParamDelayMIDI, 1);
        rig.engine->SamplesPerTick = c.samplesPerTick;
        const double ticks = rig.Value(74).f;
        ASSERT_GT(ticks, 0.0);
        const double exact = std::trunc(static_cast<double>(rig.Value(74).f * c.samplesPerTick));
        const size_t expected = exact > 32767.0 ? 32767 : static_cast<size_t>(exact);

        std::vector<float> inL(expected + 8, 0.0f), inR(expected + 8, 0.0f), outL, outR;
        inL[0] = 1.0f;
        rig.Run(inL, inR, outL, outR);
        const auto echoes = Echoes(outL);
        ASSERT_EQ(echoes.size(), 2u) << ticks;
        EXPECT_EQ(echoes.rbegin()->first, expected) << ticks;
    }
}

TEST(Delay, OtherTypesAndSwitchedOffLeaveTheSignalAndPositionUntouched)
{
    // A type that does nothing, or the delay switched off, passes the signal untouched and holds
    // the lines still: an echo pending when it stopped comes out once the stereo type is back,
    // later by exactly the time it stood still.
    const auto in = Noise(3000, 0.5f, 7);
    const auto inR = Noise(3000, 0.5f, 8);
    struct Case
    {
        int type; // -1: the stereo type switched off
        const char* name;
    };
    // 128: the largest stored value the type takes before the menus give it its maximum.
    for (const Case c :
         {Case{3, "3"}, Case{4, "4"}, Case{7, "7"}, Case{128, "128"}, Case{-1, "off"}}) {
        FxRig rig;
        SetUpDelay(rig, 0, 40, 24, 0);
        const size_t L1 = FreeLength(rig.Value(74).f);
        std::vector<float> pulse(L1 / 2, 0.0f), outL, outR;
        pulse[0] = 1.0f;
        const std::vector<float> silence(L1 / 2, 0.0f);
        rig.Run(pulse, silence, outL, outR);
        if (c.type < 0) {
            rig.Set(kParamDelayOn, 0);
        } else {
            rig.Set(kParamDelayType, static_cast<float>(c.type));
            EXPECT_EQ(rig.Value(73).i, c.type);
        }
        rig.Run(in, inR, outL, outR);
        EXPECT_EQ(outL, in) << c.name;
        EXPECT_EQ(outR, inR) << c.name;

        SetUpDelay(rig, 0, 40, 24, 0);
        const std::vector<float> rest(L1, 0.0f);
        rig.Run(rest, rest, outL, outR);
        const auto echoes = Echoes(outL);
        ASSERT_EQ(echoes.size(), 1u) << c.name;
        EXPECT_EQ(echoes.begin()->first, L1 - L1 / 2) << c.name;
    }
}

TEST(Delay, LongDelaysKeepTheirTimeAtEveryRate)
{
    // The longest free-running delay echoes after the same time at every rate: above 44.1 kHz
    // the line grows with the rate instead of cutting the echo short.
    for (int rate : {22050, 44100, 96000, 192000}) {
        FxRig rig(rate);
        SetUpDelay(rig, 0, 128, 64, 0);
        std::vector<float> in(static_cast<size_t>(rate), 0.0f), outL, outR;
        in[0] = 1.0f;
        rig.Run(in, in, outL, outR);
        size_t echo = 0;
        for (size_t i = 1; i < outL.size() && echo == 0; ++i)
            if (outL[i] != 0.0f)
                echo = i;
        EXPECT_NEAR(static_cast<double>(echo) / rate, 0.99 * 0.99 * 32768.0 / 44100.0, 0.001)
            << rate;
    }
}
