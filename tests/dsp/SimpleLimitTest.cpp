// Output limiter: delay, impulse response, ceiling, release, shared key and its assertions.
#include "common/func/SimpleLimit.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {
// The limiter as the engine sets it up: 1 ms attack (44 samples), threshold -1 dB.
std::unique_ptr<SimpleLimit> EngineLimiter()
{
    auto limiter = std::make_unique<SimpleLimit>();
    limiter->setThresh(-1.0);
    limiter->initRuntime();
    return limiter;
}

// Largest output a full-scale input can reach: the threshold plus what the attack leaves of a
// step after the look-ahead (about 1 %) and the release of peaks just behind a held one.
constexpr double kCeiling = 0.902;
constexpr double kThreshold = 0.8912509381337456;
} // namespace

// Construction and the engine's settings give the documented values.
TEST(SimpleLimit, EngineSettings)
{
    auto limiter = EngineLimiter();
    EXPECT_EQ(limiter->getLatency(), 44u);
    EXPECT_NEAR(limiter->getThreshLinear(), kThreshold, 1e-7);
    EXPECT_EQ(limiter->getThresh(), -1.0);
    EXPECT_EQ(limiter->getAttack(), 1.0);
    EXPECT_EQ(limiter->getRelease(), 10.0);
    EXPECT_EQ(limiter->getSampleRate(), 44100.0);
}

// A single 1.0 in silence comes out 44 samples later as about 0.89245; nothing else comes out.
TEST(SimpleLimit, ImpulseComesOutAfterHoldSlightlyOverThreshold)
{
    auto limiter = EngineLimiter();
    for (int i = 0; i < 200; ++i) {
        float l = i == 0 ? 1.0f : 0.0f;
        float r = 0.0f;
        limiter->Process(l, r);
        if (i == 44)
            EXPECT_NEAR(l, 0.89245f, 2e-5f);
        else
            EXPECT_EQ(l, 0.0f) << i;
        EXPECT_EQ(r, 0.0f) << i;
    }
}

// A constant below the threshold passes 44 samples late with a gain just below 1.
TEST(SimpleLimit, QuietSignalPassesDelayed)
{
    auto limiter = EngineLimiter();
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i) {
        float l = 0.5f, r = -0.25f;
        limiter->Process(l, r);
        out.push_back(l);
        if (i < 44) {
            EXPECT_EQ(l, 0.0f) << i;
            EXPECT_EQ(r, 0.0f) << i;
        } else {
            EXPECT_LE(l, 0.5f);
            EXPECT_GT(l, 0.5f * (1.0f - 1e-5f)) << i;
            EXPECT_GE(r, -0.25f);
            EXPECT_LT(r, -0.25f * (1.0f - 1e-5f)) << i;
        }
    }
}

// A peak on the left alone lowers both channels equally.
TEST(SimpleLimit, LeftPeakReducesBothChannels)
{
    auto limiter = EngineLimiter();
    float gains[200][2];
    for (int i = 0; i < 200; ++i) {
        float l = i == 10 ? 2.0f : 0.4f;
        float r = 0.4f;
        limiter->Process(l, r);
        gains[i][0] = l;
        gains[i][1] = r;
    }
    // Both channels carry the same gain at every sample; the quiet right channel is reduced
    // while the left peak is in the look-ahead window.
    for (int i = 44; i < 200; ++i) {
        if (i != 54) {
            EXPECT_EQ(gains[i][0], gains[i][1]) << i;
        }
    }
    EXPECT_LT(gains[54][1], 0.4f * 0.5f);
    EXPECT_NEAR(gains[54][0], 2.0f * gains[54][1] / 0.4f, 1e-6f);
}

// After a peak the gain recovers with the release coefficient once the hold has run out.
TEST(SimpleLimit, GainRecoversWithReleaseCoefficient)
{
    auto limiter = EngineLimiter();
    const double release = std::exp(-1000.0 / (10.0 * 44100.0));
    std::vector<double> gain;
    for (int i = 0; i < 400; ++i) {
        float l = i == 0 ? 4.0f : 0.1f, r = 0.1f;
        limiter->Process(l, r);
        gain.push_back(r / 0.1);
    }
    // Envelope e(n) - T shrinks by the release coefficient per sample (plus 1e-9 per step).
    for (int i = 150; i < 399; ++i) {
        const double e0 = kThreshold / gain[i], e1 = kThreshold / gain[i + 1];
        EXPECT_NEAR((e1 - kThreshold) / (e0 - kThreshold), release, 1e-5) << i;
    }
}

// Signals that stay within full scale never come out above the ceiling, and loud signals are
// brought down to it.
TEST(SimpleLimit, FullScaleInputStaysBelowCeiling)
{
    struct Case
    {
        const char* name;
        float (*signal)(int, CRandom&);
        double minPeak; // the limiter must not simply mute
    };
    const Case cases[] = {
        {"sine 100 Hz",
         [](int i, CRandom&) {
             return static_cast<float>(std::sin(2 * std::numbers::pi * 100 * i / 44100.0));
         },
         0.85},
        {"sine 5 kHz",
         [](int i, CRandom&) {
             return static_cast<float>(std::sin(2 * std::numbers::pi * 5000 * i / 44100.0));
         },
         0.85},
        {"square", [](int i, CRandom&) { return (i / 50) % 2 ? 1.0f : -1.0f; }, 0.85},
        {"noise", [](int, CRandom& rnd) { return rnd.Next() / 16383.5f - 1.0f; }, 0.85},
        {"sparse clicks",
         [](int i, CRandom& rnd) { return rnd.Next() < 600 ? (i % 2 ? 1.0f : -1.0f) : 0.0f; },
         0.85},
        {"peak pairs",
         [](int i, CRandom&) { return (i % 300 == 0 || i % 300 == 43) ? 1.0f : 0.0f; }, 0.85},
        {"loud sine",
         [](int i, CRandom&) {
             return static_cast<float>(8.0 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
         },
         0.85},
    };
    for (const Case& c : cases) {
        auto limiter = EngineLimiter();
        CRandom rnd(7);
        double peak = 0.0;
        for (int i = 0; i < 44100; ++i) {
            const float x = c.signal(i, rnd);
            float l = x, r = -0.5f * x;
            limiter->Process(l, r);
            peak = std::max(peak, static_cast<double>(std::fabs(l)));
            peak = std::max(peak, static_cast<double>(std::fabs(r)));
        }
        EXPECT_LE(peak, c.name == std::string("loud sine") ? kThreshold * 1.0102 : kCeiling)
            << c.name;
        EXPECT_GE(peak, c.minPeak) << c.name;
    }
}

// initRuntime clears the look-ahead and restarts the envelope at the threshold.
TEST(SimpleLimit, InitRuntimeClearsState)
{
    auto limiter = EngineLimiter();
    for (int i = 0; i < 30; ++i) {
        float l = 3.0f, r = 3.0f;
        limiter->Process(l, r);
    }
    limiter->initRuntime();
    for (int i = 0; i < 200; ++i) {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        limiter->Process(l, r);
        if (i == 44)
            EXPECT_NEAR(l, 0.89245f, 2e-5f);
        else
            EXPECT_EQ(l, 0.0f) << i;
    }
}

// A hold of 0 reads each slot before overwriting it: the delay becomes the buffer length.
TEST(SimpleLimit, ZeroHoldDelaysByWholeBuffer)
{
    SimpleLimit limiter;
    limiter.setAttack(0.01); // trunc(0.441) = 0
    EXPECT_EQ(limiter.getLatency(), 0u);
    limiter.initRuntime();
    for (uint32_t i = 0; i <= SimpleLimit::BUFFER_SIZE; ++i) {
        float l = i == 0 ? 0.5f : 0.0f, r = 0.0f;
        limiter.Process(l, r);
        if (i == SimpleLimit::BUFFER_SIZE)
            EXPECT_GT(l, 0.4f);
        else
            EXPECT_EQ(l, 0.0f) << i;
    }
}

// The coefficient formulas: plain exponential for the detector, 99 % per time constant for the
// limiter's envelopes once set through setTc.
TEST(SimpleLimit, EnvelopeCoefficients)
{
    EnvelopeDetector detector(10.0, 44100.0);
    EXPECT_NEAR(detector.getCoef(), 0.9977350, 1e-7);
    detector.setSampleRate(22050.0);
    EXPECT_NEAR(detector.getCoef(), std::exp(-1000.0 / (10.0 * 22050.0)), 1e-12);
    EXPECT_EQ(detector.getSampleRate(), 22050.0);
    detector.setTc(5.0);
    EXPECT_EQ(detector.getTc(), 5.0);

    SimpleLimit::FastEnvelope fast(1.0, 44100.0);
    EXPECT_NEAR(fast.getCoef(), std::exp(-1000.0 / 44100.0), 1e-12); // construction formula
    fast.setTc(1.0);
    EXPECT_NEAR(fast.getCoef(), 0.9008418, 1e-7);
}

// Broken set-up values end the process with the condition's text, also in release builds.
TEST(SimpleLimitDeathTest, AssertionsEndTheProcessWithTheirTexts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ EnvelopeDetector d(1.0, 0.0); }, "sampleRate > 0\\.0");
    EXPECT_DEATH({ EnvelopeDetector d(0.0, 44100.0); }, "ms > 0\\.0");
    EXPECT_DEATH(
        {
            EnvelopeDetector d(1.0, 44100.0);
            d.setTc(-3.0);
        },
        "ms > 0\\.0");
    EXPECT_DEATH(
        {
            EnvelopeDetector d(1.0, 44100.0);
            d.setSampleRate(0.0);
        },
        "sampleRate > 0\\.0");
    EXPECT_DEATH(
        {
            SimpleLimit limiter;
            limiter.setAttack(1000.0);
        },
        "samp < BUFFER_SIZE");
}
