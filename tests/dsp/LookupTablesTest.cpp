// Lookup tables: grid values, end segments, edge points and the refill at another sample rate.
#include "engine/Engine.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"
#include "engine/TLShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace {
class LookupTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TLLFOWaves.Init();
        TLParameter.Init(44100.0);
        buildShaperTables();
    }
    void TearDown() override { TLParameter.Init(44100.0); }
};

double TriangleReference(double t)
{
    // 0 -> 1 -> -1 -> 0 over t = 0..4.
    if (t <= 1.0)
        return t;
    if (t <= 3.0)
        return 2.0 - t;
    return t - 4.0;
}
} // namespace

// Every wave passes through its grid values at every grid point and is continuous in between.
TEST_F(LookupTables, WavesMeetTheirGridValues)
{
    struct Case
    {
        int wave;
        double (*value)(int);
    };
    const Case cases[] = {
        {CTLLFOWaves::kSine, [](int i) { return std::sin(2.0 * std::numbers::pi * i / 256.0); }},
        {CTLLFOWaves::kTriangle, [](int i) { return TriangleReference(i / 64.0); }},
        {CTLLFOWaves::kSquare, [](int i) { return i < 128 ? -1.0 : 1.0; }},
        {CTLLFOWaves::kSawUp, [](int i) { return i / 128.0 - 1.0; }},
        {CTLLFOWaves::kSawDown, [](int i) { return 1.0 - i / 128.0; }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 256; ++i) {
            const int phase = i * 65536;
            EXPECT_NEAR(TLLFOWaves.Wave(c.wave, phase), c.value(i), 2e-6)
                << "wave " << c.wave << " grid point " << i;
            // Midway the line lies halfway between the grid values.
            EXPECT_NEAR(TLLFOWaves.Wave(c.wave, phase + 32768), 0.5 * (c.value(i) + c.value(i + 1)),
                        2e-6)
                << "wave " << c.wave << " segment " << i;
        }
        // The last phase of the cycle lies on the line towards the value at 2^24.
        EXPECT_NEAR(TLLFOWaves.Wave(c.wave, 0xFFFFFF), c.value(256), 2e-5) << "wave " << c.wave;
    }
}

// The square wave ramps from -1 to +1 across segment 127 and jumps back at the end of the cycle.
TEST_F(LookupTables, SquareRampsAcrossSegment127)
{
    EXPECT_FLOAT_EQ(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 127 * 65536 - 1), -1.0f);
    EXPECT_NEAR(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 127 * 65536 + 16384), -0.5f, 1e-5);
    EXPECT_NEAR(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 127 * 65536 + 32768), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 128 * 65536), 1.0f);
    EXPECT_FLOAT_EQ(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 0xFFFFFF), 1.0f);
    EXPECT_FLOAT_EQ(TLLFOWaves.Wave(CTLLFOWaves::kSquare, 0), -1.0f);
}

// The parameter curves at their edge points and inside the grid.
TEST_F(LookupTables, ParameterCurvesAtEdgePoints)
{
    // Below one grid step the pitch and the rate are 0 (segment 0 is zeroed).
    EXPECT_EQ(TLParameter.Pitch(0.0f), 0.0f);
    EXPECT_EQ(TLParameter.Pitch(0.999f / 4096.0f), 0.0f);
    EXPECT_EQ(TLParameter.Pitch(-5.0f), 0.0f);
    EXPECT_EQ(TLParameter.Rate(0.999f / 4096.0f), 0.0f);
    // The flat last segment: 2^16 / 65536 * 44100 / Fs.
    EXPECT_FLOAT_EQ(TLParameter.Pitch(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(TLParameter.Pitch(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(TLParameter.Rate(1.0f), 65536.0f * 128.0f);
    // Inside: 2^(x/256) / 65536 at grid points and the rate 128 times 65536 as much.
    for (int x : {1, 2, 100, 2048, 3000, 4094}) {
        const double pitch = std::exp2(x / 256.0) / 65536.0;
        EXPECT_NEAR(TLParameter.Pitch(x / 4096.0f), pitch, pitch * 1e-5) << x;
        EXPECT_NEAR(TLParameter.Rate(x / 4096.0f), pitch * 65536.0 * 128.0, pitch * 8400.0) << x;
    }
    // Level: 10^(-5 (1 - x)), flat at both ends.
    EXPECT_NEAR(TLParameter.Level(1.0f), 1.0, 1e-6);
    EXPECT_NEAR(TLParameter.Level(0.5f), std::pow(10.0, -2.5), 1e-7);
    EXPECT_NEAR(TLParameter.Level(0.0f), 1e-5, 1e-11);
    EXPECT_NEAR(TLParameter.Level(2.0f), 1.0, 1e-6);
    // Envelope rate: nearly 1 at 0, exactly 0 from position 128 on (x >= 1.0).
    EXPECT_GT(TLParameter.EnvelopeRate(0.0f), 0.999f);
    EXPECT_EQ(TLParameter.EnvelopeRate(1.0f), 0.0f);
    EXPECT_EQ(TLParameter.EnvelopeRate(3.0f), 0.0f);
    // 2^(17x/128) ms at grid point 64: 256 ms, so that 20 % remain after 256 ms of blocks.
    const double blockMs = static_cast<float>(128000.0 / 44100.0);
    EXPECT_NEAR(TLParameter.EnvelopeRate(64.0f / 128.0f),
                1.0 - std::exp(std::log(0.2) * blockMs / std::exp2(64.0 * 17.0 / 128.0)), 1e-6);
}

// The envelope rate really leaves 20 % of a step after the parameter's time.
TEST_F(LookupTables, EnvelopeRateLeavesTwentyPercentAfterItsTime)
{
    const double blockMs = 128000.0 / 44100.0;
    for (int x : {40, 64, 90, 120}) {
        const double timeMs = std::exp2(x * 17.0 / 128.0);
        const int blocks = static_cast<int>(std::lround(timeMs / blockMs));
        const double rate = TLParameter.EnvelopeRate(x / 128.0f);
        double remaining = 1.0;
        for (int b = 0; b < blocks; ++b)
            remaining -= remaining * rate;
        EXPECT_NEAR(remaining, std::pow(0.2, blocks * blockMs / timeMs), 1e-4) << x;
        EXPECT_NEAR(remaining, 0.2, 0.02) << x;
    }
}

// Refilling at 88.2 kHz halves every value of the pitch and rate tables and shortens blocks.
TEST_F(LookupTables, RefillAtDoubleRateHalvesPitchAndRate)
{
    CTLParameter before = TLParameter;
    TLParameter.Init(88200.0);
    for (int i = 0; i < CTLParameter::kPitchSegments; ++i) {
        const float x = (i + 0.5f) / 4096.0f;
        EXPECT_FLOAT_EQ(TLParameter.Pitch(x), 0.5f * before.Pitch(x)) << i;
        EXPECT_FLOAT_EQ(TLParameter.Rate(x), 0.5f * before.Rate(x)) << i;
    }
    EXPECT_FLOAT_EQ(TLParameter.Pitch(1.0f), 0.5f);
    // Levels do not depend on the rate; envelope rates do (blocks last half as long).
    for (int i = 0; i < CTLParameter::kLevelSegments; ++i)
        EXPECT_EQ(TLParameter.Level(i / 1024.0f), before.Level(i / 1024.0f));
    EXPECT_LT(TLParameter.EnvelopeRate(0.5f), before.EnvelopeRate(0.5f));

    // A new engine (a rebuild without a rate) keeps 88.2 kHz; a rate of 0 is ignored.
    auto engine = std::make_unique<CEngine>();
    EXPECT_FLOAT_EQ(TLParameter.Pitch(1.0f), 0.5f);
    TLParameter.Init(0.0);
    EXPECT_EQ(TLParameter.SampleRate(), 88200.0);
    EXPECT_FLOAT_EQ(TLParameter.Pitch(1.0f), 0.5f);
}

// The log-frequency unit converts to Hz around the A4 reference.
TEST_F(LookupTables, LogFreqToHz)
{
    EXPECT_NEAR(LogFreqToHz(0.64705709f), 440.0f, 0.05f);
    EXPECT_NEAR(LogFreqToHz(0.64705709f + 1.0f / 16.0f), 880.0f, 0.1f);
    EXPECT_FLOAT_EQ(LogFreqToHz(0.0f), 0.336456298828125f);
}

// The four distortion curves at their defining points.
TEST_F(LookupTables, ShaperCurvesAtDefiningPoints)
{
    struct Case
    {
        int curve;
        float x;
        double expected;
        double tolerance;
    };
    const double tape = 0.19 + 1.0 + 0.08 - 0.10 - 0.06 + 0.06 + 0.03 - 0.05 - 0.02;
    const double tapeNeg = 0.19 - 1.0 + 0.08 + 0.10 - 0.06 - 0.06 + 0.03 + 0.05 - 0.02;
    const double tube = 0.34 + 1.0 + 0.10 - 0.08 + 0.06 - 0.05 + 0.05;
    const Case cases[] = {
        {0, 2048.0f, 1.0, 1e-6},
        {0, -2048.0f, -1.0, 1e-6},
        {0, 5000.0f, 1.0, 1e-6},
        {0, -5000.0f, -1.0, 1e-6},
        {0, 1024.0f, 2.0 * 0.5 / 1.99, 1e-6},
        {0, -1024.0f, -2.0 * 0.5 / 1.99, 1e-6},
        {0, 0.0f, 0.0, 1e-6},
        // Past the knee: 1 - (1 - u)^2 / (1 - 0.99^2).
        {0, 2040.0f, 1.0 - std::pow(8.0 / 2048.0, 2) / (1.0 - 0.99 * 0.99), 1e-6},
        {1, 2048.0f, 0.8, 1e-6},
        {1, -2048.0f, -1.0, 1e-6},
        {1, 0.0f, 0.0, 1e-6},
        {1, 1024.0f, std::sin(std::numbers::pi / 4.0) * 0.85, 1e-6},
        // At full scale every Chebyshev polynomial is 1 (or alternates at -full scale).
        {2, 2048.0f, tape, 1e-5},
        {2, -2048.0f, tapeNeg, 1e-5},
        {3, 2048.0f, tube, 1e-5},
        // At 0 the even polynomials alternate 1, -1, 1, ...: both sums cancel to 0.
        {2, 0.0f, 0.19 - 0.08 - 0.06 - 0.03 - 0.02, 1e-5},
        {3, 0.0f, 0.34 - 0.10 - 0.08 - 0.06 - 0.05 - 0.05, 1e-5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TLShapes.Shape(c.curve, c.x), c.expected, c.tolerance)
            << "curve " << c.curve << " at " << c.x;
}

// The Chebyshev curves equal sum Cm cos(m theta) at y = cos(theta) across the range.
TEST_F(LookupTables, ChebyshevCurvesMatchCosineSums)
{
    const double tape[] = {0.19, 1.0, 0.08, -0.10, -0.06, 0.06, 0.03, -0.05, -0.02};
    const double tube[] = {0.34, 1.0, 0.10, 0.0, -0.08, 0.0, 0.06, 0.0, -0.05, 0.0, 0.05};
    for (int x = -2047; x < 2048; x += 13) {
        const double theta = std::acos(x / 2048.0);
        double a = 0.0, b = 0.0;
        for (int m = 0; m < 9; ++m)
            a += tape[m] * std::cos(m * theta);
        for (int m = 0; m < 11; ++m)
            b += tube[m] * std::cos(m * theta);
        EXPECT_NEAR(TLShapes.Shape(2, static_cast<float>(x)), a, 1e-5) << x;
        EXPECT_NEAR(TLShapes.Shape(3, static_cast<float>(x)), b, 1e-5) << x;
    }
}

// The soft clip meets at the knee with equal value and slope, and is odd.
TEST_F(LookupTables, SoftClipIsSmoothAtTheKnee)
{
    const double knee = 2048.0 * 0.99;
    const double below = SoftClip(knee - 1e-6, 0.99, 0.99);
    const double above = SoftClip(knee + 1e-6, 0.99, 0.99);
    EXPECT_NEAR(below, above, 1e-8);
    const double slopeBelow =
        (SoftClip(knee - 1e-3, 0.99, 0.99) - SoftClip(knee - 2e-3, 0.99, 0.99));
    const double slopeAbove =
        (SoftClip(knee + 2e-3, 0.99, 0.99) - SoftClip(knee + 1e-3, 0.99, 0.99));
    EXPECT_NEAR(slopeBelow, slopeAbove, 1e-8);
    EXPECT_DOUBLE_EQ(SoftClip(-700.0, 0.99, 0.99), -SoftClip(700.0, 0.99, 0.99));
    // Unequal knees: both sides start with the smaller slope.
    const double slopePos = SoftClip(1.0, 0.5, 0.9);
    const double slopeNeg = -SoftClip(-1.0, 0.5, 0.9);
    EXPECT_NEAR(slopePos, slopeNeg, 1e-12);
    EXPECT_NEAR(slopeNeg, 2.0 / 1.9 / 2048.0, 1e-12);
}

// The four-lane forms of the pitch and level curves give each lane the bits of the one-lane
// form: inside, at the grid's ends, beyond them, below 0 and at NaN.
TEST_F(LookupTables, FourLaneCurvesEqualOneLane)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[] = {-1.0f,   -0.0f, 0.0f,    1e-9f, 0.1234f, 0.5f,   0.647f,
                            0.9999f, 1.0f,  1.0001f, 3.0f,  1e30f,   -1e30f, nan};
    constexpr int n = static_cast<int>(sizeof(points) / sizeof(points[0]));
    for (int i = 0; i + 4 <= n + 3; ++i) {
        float x[4];
        for (int l = 0; l < 4; ++l)
            x[l] = points[(i + l) % n];
        const Float4 v = {x[0], x[1], x[2], x[3]};
        const Float4 pitch = TLParameter.Pitch(v);
        const Float4 level = TLParameter.Level(v);
        for (int l = 0; l < 4; ++l) {
            const float p = TLParameter.Pitch(x[l]);
            const float q = TLParameter.Level(x[l]);
            const float pl = pitch[l];
            const float ql = level[l];
            EXPECT_TRUE(std::memcmp(&p, &pl, sizeof(float)) == 0) << x[l];
            EXPECT_TRUE(std::memcmp(&q, &ql, sizeof(float)) == 0) << x[l];
        }
    }
}
