// The distortion (mono output, saturation at the curve ends) and the modulation effect (stable,
// modulated output of the phaser, flanger and chorus at 44.1 and 96 kHz; taps inside their line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FxRig.h"
#include "engine/ParamNames.h"

namespace {
void SetUpDistortion(FxRig& rig, int type, float drive)
{
    rig.Set(kParamDistOn, 1);
    rig.Set(kParamDistType, static_cast<float>(type));
    rig.Set(kParamDistCutoff, 100); // tone cutoff
    rig.Set(kParamDistTone, 64);    // tone balance
    rig.Set(kParamDistLevel, 128);  // level 0 dB
    rig.Set(kParamDistDrive, drive);
}

std::vector<float> Square(size_t n, float amplitude, size_t period)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (i / (period / 2)) % 2 == 0 ? amplitude : -amplitude;
    return x;
}

bool AllFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float s) { return std::isfinite(s); });
}
} // namespace

TEST(Distortion, BothChannelsCarryTheSameSignalWhateverTheInputImage)
{
    const auto inL = Noise(4096, 0.3f, 1);
    const auto inR = Noise(4096, 0.1f, 2);
    for (int type : {0, 1, 2, 3, 9}) {
        for (float drive : {20.0f, 64.0f, 128.0f}) {
            FxRig rig;
            SetUpDistortion(rig, type, drive);
            std::vector<float> outL, outR;
            rig.Run(inL, inR, outL, outR);
            EXPECT_EQ(outL, outR) << type << " " << drive;
            EXPECT_GT(Rms(outL, 1024, 4096), 1e-4) << type << " " << drive;
        }
    }
}

TEST(Distortion, InputsBeyondTheCurveGiveItsEndValues)
{
    // A square wave far beyond the shaper's range gives the same output at any larger amplitude:
    // only the flat end values of the curve reach the tone filters. Inside the range it does not.
    for (int type : {0, 1, 2, 3}) {
        std::vector<float> out[4], unusedR;
        const float amplitudes[4] = {2.0f, 50.0f, 1e-6f, 2e-6f};
        for (int a = 0; a < 4; ++a) {
            FxRig rig;
            SetUpDistortion(rig, type, 128);
            rig.Settle(256);
            const auto in = Square(4096, amplitudes[a], 200);
            rig.Run(in, in, out[a], unusedR);
        }
        EXPECT_EQ(out[0], out[1]) << type;
        EXPECT_GT(Rms(out[0], 0, 4096), 1e-3) << type;
        EXPECT_NE(out[2], out[3]) << type;
    }
}

TEST(Distortion, TypesAboveThreeAreTheTubeCurve)
{
    const auto in = Noise(2048, 0.2f, 3);
    std::vector<float> tube, other, r;
    {
        FxRig rig;
        SetUpDistortion(rig, 3, 80);
        rig.Run(in, in, tube, r);
    }
    FxRig rig;
    SetUpDistortion(rig, 11, 80);
    rig.Run(in, in, other, r);
    EXPECT_EQ(tube, other);
}

// The tone filter's high-pass side keeps its response in hertz at every rate: a quiet sine
// comes out at the level it has at 44.1 kHz, below, at and above the tone cutoff. (The low-pass
// side is a one-pole set by its corner in hertz; far above the corner its slope bends with the
// rate, so it is held here below 3 kHz.)
TEST(Distortion, ToneFilterKeepsItsResponseAtEveryRate)
{
    const auto level = [](int rate, float tone, double hz) {
        FxRig rig(rate);
        SetUpDistortion(rig, 1, 20);
        rig.Set(kParamDistTone, tone);
        rig.Settle(rate / 10); // the ramps and the DC estimate
        const size_t n = static_cast<size_t>(rate) / 5;
        std::vector<float> in(n), out, unusedR;
        for (size_t i = 0; i < n; ++i)
            in[i] = static_cast<float>(1e-3 * std::sin(2.0 * M_PI * hz * double(i) / rate));
        rig.Run(in, in, out, unusedR);
        return 20.0 * std::log10(Rms(out, n / 2, n));
    };
    // Tone 0 is the low-pass alone, 128 the high-pass alone; cutoff 100 is about 3.1 kHz.
    const struct
    {
        float tone;
        double hz;
    } cases[] = {{0, 500}, {0, 3000}, {128, 500}, {128, 3000}, {128, 7000}};
    for (const auto& c : cases) {
        const double reference = level(44100, c.tone, c.hz);
        for (int rate : {22050, 48000, 96000, 192000})
            EXPECT_NEAR(level(rate, c.tone, c.hz), reference, 0.1)
                << "tone " << c.tone << ", " << c.hz << " Hz at " << rate << " Hz";
    }
}

namespace {
struct ModCase
{
    int type;
    int rate;
    float feedback; // stored 0..128 (64 = none)
};

void SetUpMod(FxRig& rig, int type, float delay, float depth, float feedback)
{
    rig.Set(kParamMFxOn, 1);
    rig.Set(kParamMFxType, static_cast<float>(type));
    rig.Set(kParamMFxRate, 64); // rate
    rig.Set(kParamMFxDelay, delay);
    rig.Set(kParamMFxDepth, depth);
    rig.Set(kParamMFxFeedback, feedback);
    rig.Set(kParamMFxLevel, 128); // level
}
} // namespace

namespace {
// One case of the long-noise run: effect type (phaser, flanger, chorus), rate and feedback.
class ModEffectLongNoise : public ::testing::TestWithParam<ModCase>
{ };
} // namespace

TEST_P(ModEffectLongNoise, StaysStable)
{
    // Largest Delay and Depth with the strongest feedback of either sign, at 44.1 and 96 kHz: the
    // output neither grows nor turns non-finite over a minute of noise. Each case is a test of its
    // own, so the twelve minutes of audio render side by side.
    const auto [type, rate, feedback] = GetParam();
    const double seconds = kSanitizedBuild ? 3.0 : 60.0;
    FxRig rig(rate);
    SetUpMod(rig, type, 128, 128, feedback);
    const size_t n = static_cast<size_t>(seconds * rate);
    const auto in = Noise(n, 0.1f, 11);
    std::vector<float> outL, outR;
    rig.Run(in, in, outL, outR);
    ASSERT_TRUE(AllFinite(outL));
    ASSERT_TRUE(AllFinite(outR));
    const size_t second = static_cast<size_t>(rate);
    const double early = Rms(outL, second, 2 * second);
    const double late = Rms(outL, n - second, n);
    EXPECT_LT(late, 2.0 * early);
    EXPECT_LT(late, 5.0);
    const float peak = *std::max_element(
        outL.begin(), outL.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_LT(std::fabs(peak), 50.0f);
}

namespace {
std::vector<ModCase> LongNoiseCases()
{
    std::vector<ModCase> cases;
    for (int rate : {44100, 96000})
        for (int type : {0, 1, 2})
            for (float feedback : {0.0f, 128.0f})
                cases.push_back({type, rate, feedback});
    return cases;
}

std::string LongNoiseCaseName(const ::testing::TestParamInfo<ModCase>& info)
{
    static const char* const kTypes[] = {"Phaser", "Flanger", "Chorus"};
    return std::string(kTypes[info.param.type]) + "At" + std::to_string(info.param.rate) +
           (info.param.feedback > 64.0f ? "FeedbackUp" : "FeedbackDown");
}
} // namespace

INSTANTIATE_TEST_SUITE_P(PhaserFlangerAndChorus, ModEffectLongNoise,
                         ::testing::ValuesIn(LongNoiseCases()), LongNoiseCaseName);

TEST(ModEffect, OutputIsModulatedByTheLfo)
{
    // A steady sine through each effect: the level of the output swings as the LFO sweeps.
    for (int rate : {44100, 96000}) {
        for (int type : {0, 1, 2}) {
            FxRig rig(rate);
            SetUpMod(rig, type, 110, 128, 64);
            const size_t n = static_cast<size_t>(4 * rate);
            std::vector<float> in(n);
            for (size_t i = 0; i < n; ++i)
                in[i] = 0.2f * static_cast<float>(
                                   std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate));
            std::vector<float> outL, outR;
            rig.Run(in, in, outL, outR);
            const size_t window = static_cast<size_t>(rate / 50);
            double lo = 1e9, hi = 0.0;
            for (size_t start = static_cast<size_t>(rate); start + window <= n; start += window) {
                const double level = Rms(outL, start, start + window);
                lo = std::min(lo, level);
                hi = std::max(hi, level);
            }
            EXPECT_GT(hi, 1.15 * lo) << rate << " " << type;
            EXPECT_GT(lo, 0.0) << rate << " " << type;
        }
    }
}

TEST(ModEffect, PhaserCoefficientStaysBelowOneAtHighRates)
{
    // At 96 kHz the rate-scaled Delay would give the all-pass chain a coefficient above 1.
    for (int rate : {44100, 88200, 96000, 192000}) {
        FxRig rig(rate);
        SetUpMod(rig, 0, 128, 128, 128);
        const auto in = Noise(static_cast<size_t>(rate), 0.1f, 5);
        std::vector<float> outL, outR;
        rig.Run(in, in, outL, outR);
        // A coefficient at or above 1 makes the all-pass chain grow without bound.
        EXPECT_TRUE(AllFinite(outL)) << rate;
        EXPECT_LT(Rms(outL, in.size() / 2, in.size()), 5.0) << rate;
    }
}

TEST(ModEffect, FlangerDelayKeepsItsTimeAtHighRates)
{
    // Delay at its maximum and no depth: at 44.1 kHz the echo of an impulse comes after about
    // 2047 x Delay samples; at 96 and 192 kHz the delay keeps its time (the lines grow with the
    // rate) instead of stopping at the 4,096 samples of 44.1 kHz or wrapping to a short delay.
    struct Case
    {
        int rate;
        float delay;
        int expectedLow, expectedHigh;
    };
    for (const Case c : {Case{44100, 128, 2045, 2050}, Case{96000, 128, 4453, 4458},
                         Case{192000, 128, 8909, 8914}, Case{44100, 64, 510, 514}}) {
        FxRig rig(c.rate);
        SetUpMod(rig, 1, c.delay, 0, 64);
        rig.Settle(1024);
        std::vector<float> in(10000, 0.0f), outL, outR;
        in[0] = 1.0f;
        rig.Run(in, in, outL, outR);
        size_t loudest = 1;
        for (size_t i = 1; i < outL.size(); ++i)
            if (std::fabs(outL[i]) > std::fabs(outL[loudest]))
                loudest = i;
        EXPECT_GE(static_cast<int>(loudest), c.expectedLow) << c.rate << " " << c.delay;
        EXPECT_LE(static_cast<int>(loudest), c.expectedHigh) << c.rate << " " << c.delay;
    }
}

// The flanger's comb keeps its frequencies at every rate: with no sweep, a sine beside one of
// its notches comes out at the level it has at 44.1 kHz. The read lags its tap by half a sample,
// a time that would change with the rate and move the notches (up to 1.7 dB here at 22.05 kHz).
TEST(ModEffect, FlangerCombKeepsItsFrequenciesAtEveryRate)
{
    const auto level = [](int rate, double hz) {
        FxRig rig(rate);
        SetUpMod(rig, 1, 20, 0, 64); // about 1.1 ms, notches near 445 Hz and every 890 Hz on
        rig.Settle(rate / 10);
        const size_t n = static_cast<size_t>(rate) / 5;
        std::vector<float> in(n), out, unusedR;
        for (size_t i = 0; i < n; ++i)
            in[i] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * hz * double(i) / rate));
        rig.Run(in, in, out, unusedR);
        return 20.0 * std::log10(Rms(out, n / 2, n));
    };
    for (double hz : {1200.0, 2400.0, 3300.0}) {
        const double reference = level(44100, hz);
        for (int rate : {22050, 48000, 96000, 192000})
            EXPECT_NEAR(level(rate, hz), reference, 0.15) << hz << " Hz at " << rate << " Hz";
    }
}

TEST(ModEffect, SwitchedOffOrUnknownTypeLeavesTheSignal)
{
    // Switched off or of an unknown type, the effect passes the signal as it is and keeps
    // nothing of it: switched to a known type afterwards it sounds as if it had been given
    // silence (and, switched off, as one that never ran).
    const auto in = Noise(16 * kEngineBlockSize, 0.3f, 9);
    const std::vector<float> silence(in.size(), 0.0f);
    std::vector<float> freshL, freshR;
    FxRig fresh;
    SetUpMod(fresh, 1, 64, 64, 100);
    fresh.Run(in, in, freshL, freshR);
    for (int type : {1, 3, 9}) {
        std::vector<float> laterL[2], laterR[2];
        for (int given = 0; given < 2; ++given) {
            const std::vector<float>& signal = given == 0 ? in : silence;
            FxRig rig;
            SetUpMod(rig, type, 64, 64, 100);
            if (type == 1)
                rig.Set(kParamMFxOn, 0);
            std::vector<float> outL, outR;
            rig.Run(signal, signal, outL, outR);
            EXPECT_EQ(outL, signal) << type;
            SetUpMod(rig, 1, 64, 64, 100);
            rig.Run(in, in, laterL[given], laterR[given]);
        }
        EXPECT_EQ(laterL[0], laterL[1]) << type;
        EXPECT_EQ(laterR[0], laterR[1]) << type;
        if (type == 1) {
            EXPECT_EQ(laterL[0], freshL);
            EXPECT_EQ(laterR[0], freshR);
        }
    }
}
