// The residual noise: its long-term spectrum against the data set's residual, key tracking of the
// residual, exact silence below the noise gain threshold, the hop schedule by voice parity, the
// first hop of a note, the FFTW plans, and the engine's own real FFT.
#include "OscTestSupport.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

using namespace osctest;

namespace {
// Residual magnitude of the test data set: three steps of 20 dB.
float ResidualStep(int bin)
{
    return bin < 60 ? 1.0f : (bin < 140 ? 0.1f : 0.01f);
}

// An engine whose voice 0 plays a data set without partials whose residual is ResidualStep.
std::unique_ptr<CEngine> MakeNoiseEngine(float balance = 1.0f)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlot(e, 7, balance);
    CResynator& d = e.DataSets[0];
    MakeHarmonicDataSet(d, 440.0f, 4, 0.1f, [](int) { return 0.0f; });
    for (int f = 0; f < 4; ++f)
        for (int b = 0; b < 256; ++b)
            d.SetResidualValue(ResidualStep(b), b, f);
    return engine;
}

// Mean power per bin of 512-point Hann-windowed segments (hop 256) of a signal.
std::vector<double> WelchPower(const std::vector<float>& x)
{
    const int n = 512;
    std::vector<double> power(n / 2 + 1, 0.0);
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i)
        w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    std::vector<float> in(n), out(n);
    fftwf_plan plan;
    {
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        plan = fftwf_plan_r2r_1d(n, in.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
    }
    int segments = 0;
    for (size_t start = 0; start + n <= x.size(); start += n / 2, ++segments) {
        for (int i = 0; i < n; ++i)
            in[i] = static_cast<float>(x[start + i] * w[i]);
        fftwf_execute(plan);
        power[0] += out[0] * out[0];
        for (int k = 1; k < n / 2; ++k)
            power[k] += out[k] * out[k] + out[n - k] * out[n - k];
    }
    {
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        fftwf_destroy_plan(plan);
    }
    for (double& p : power)
        p /= segments;
    return power;
}

double MeanDb(const std::vector<double>& power, int from, int to)
{
    double sum = 0.0;
    for (int k = from; k <= to; ++k)
        sum += power[k];
    return 10.0 * std::log10(sum / (to - from + 1));
}
} // namespace

// A data set with only a residual renders noise whose long-term spectrum follows the residual:
// three bands 20 dB apart come out 20 dB apart, on both channels alike.
TEST(ResidualNoise, LongTermSpectrumFollowsTheResidual)
{
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    StartNote(e, 0, 69);
    const Capture c = RunBlocks(e, 400);
    EXPECT_EQ(c.noiseLeft, c.noiseRight);
    EXPECT_LT(ToDb(PeakOf(c.oscLeft)), -100.0);
    const std::vector<float> tail(c.noiseLeft.begin() + 1024, c.noiseLeft.end());
    const std::vector<double> p = WelchPower(tail);
    const double low = MeanDb(p, 8, 50);
    const double mid = MeanDb(p, 70, 130);
    const double high = MeanDb(p, 150, 250);
    EXPECT_NEAR(low - mid, 20.0, 1.5);
    EXPECT_NEAR(mid - high, 20.0, 1.5);
    // Within a band the spectrum is flat.
    EXPECT_NEAR(MeanDb(p, 8, 28), MeanDb(p, 30, 50), 1.5);
    EXPECT_NEAR(MeanDb(p, 150, 190), MeanDb(p, 210, 250), 1.5);
}

// With R Key 0 the noise spectrum stays where it was recorded; with R Key 1 an octave up reads the
// residual at half the bin index, so the first step moves from bin 60 to bin 120.
TEST(ResidualNoise, RKeyMovesTheResidualWithThePlayedPitch)
{
    struct Case
    {
        float rKey;
        int key;
        int bin;
        float magnitude;
    };
    const Case cases[] = {{0.0f, 69, 100, 0.1f}, {0.0f, 81, 100, 0.1f}, {1.0f, 69, 100, 0.1f},
                          {1.0f, 81, 100, 1.0f}, {1.0f, 81, 130, 0.1f}, {1.0f, 81, 250, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "R Key " << c.rKey << " key " << c.key << " bin " << c.bin);
        auto engine = MakeNoiseEngine();
        CEngine& e = *engine;
        SetSlot(e, 153, c.rKey);
        StartNote(e, 0, c.key);
        e.ControlUpdate();
        EXPECT_NEAR(e.Data.Voices[0].NoiseSpectrum[c.bin], c.magnitude, 1e-4f);
    }
}

// A noise gain just below 0.01 (a low level and little noise in the balance) silences the noise
// exactly and clears the voice's buffer, also right after loud noise.
TEST(ResidualNoise, NoiseGainBelowThresholdGivesExactSilence)
{
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    StartNote(e, 0, 69);
    Capture c = RunBlocks(e, 10);
    ASSERT_GT(PeakOf(c.noiseLeft), 0.01);
    SetSlot(e, 6, -0.4f); // -40 dB
    SetSlot(e, 7, 0.03f); // 16 x 0.01 x sin(0.03 pi / 2) = 0.0075
    c = RunBlocks(e, 20);
    EXPECT_LT(e.Data.Voices[0].NoiseGain, 0.01f);
    for (size_t i = 0; i < c.noiseLeft.size(); ++i) {
        ASSERT_EQ(c.noiseLeft[i], 0.0f) << i;
        ASSERT_EQ(c.noiseRight[i], 0.0f) << i;
    }
    for (float s : e.NoiseOut[0])
        ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(e.NoiseReadPos[0], kBlock); // played one block from the cleared buffer
}

// A voice computes a new hop in the blocks of its own parity and plays its first half there,
// the second half in the next block; a note started on the other parity computes at once and
// plays the second half, so it joins the schedule.
TEST(ResidualNoise, HopsFollowTheVoiceParity)
{
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    e.Data.VoiceCount = 2;
    e.Data.VoicePart[1] = 0;
    StartNote(e, 0, 69);
    StartNote(e, 1, 69);
    float out[2 * kBlock];
    float previous[2][512];
    for (int b = 0; b < 12; ++b) {
        std::memcpy(previous, e.NoiseOut, sizeof(previous));
        const bool first = b == 0;
        e.ControlUpdate();
        const int counter = e.Data.BlockCounter;
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(testing::Message() << "block " << counter << " voice " << v);
            const bool own = (counter & 1) == (v & 1);
            const bool changed = std::memcmp(previous[v], e.NoiseOut[v], sizeof(previous[v])) != 0;
            EXPECT_EQ(changed, own || first);
            EXPECT_EQ(e.NoiseReadPos[v], own ? 0 : kBlock);
        }
        e.Render(out);
    }
}

// The first hop of a note starts unwindowed on the tail its voice still held; later hops are
// windowed. Samples are y / 64, y being the unnormalised inverse transform, computed (like the
// whole stage) with the floating-point unit set to truncation; the caller's mode is restored.
TEST(ResidualNoise, FirstHopOfANoteIsUnwindowedOnTheOldTail)
{
    ASSERT_EQ(CurrentRoundingMode(), RoundingMode::Nearest);
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    StartNote(e, 0, 69);
    RunBlocks(e, 7); // block counter 7: the next block is voice 0's
    float tail[256];
    std::memcpy(tail, e.NoiseOut[0] + 256, sizeof(tail));
    StartNote(e, 0, 69);
    e.ControlUpdate();
    ASSERT_EQ(e.Data.BlockCounter % 2, 0);
    EXPECT_EQ(CurrentRoundingMode(), RoundingMode::Nearest);
    const float* y = e.TransformBuffer;
    {
        const ScopedRoundingMode truncation(RoundingMode::TowardZero);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(e.NoiseOut[0][i], y[i] / 64.0f + tail[i]) << i;
        for (int i = 256; i < 512; ++i)
            ASSERT_EQ(e.NoiseOut[0][i], y[i] * e.NoiseWindow[i] / 64.0f) << i;
    }

    float out[2 * kBlock];
    e.Render(out);
    std::memcpy(tail, e.NoiseOut[0] + 256, sizeof(tail));
    e.ControlUpdate();
    e.Render(out);
    e.ControlUpdate();
    const ScopedRoundingMode truncation(RoundingMode::TowardZero);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(e.NoiseOut[0][i], y[i] * e.NoiseWindow[i] / 64.0f + tail[i]) << i;
}

// A hop is the inverse transform of the voice's noise spectrum with one phase per bin drawn
// from the part's generator (255 steps of its linear congruence, bins 1..255 in order; bin 0
// real, bin 256 empty), over several hops so that every lane of the generator is seen.
TEST(ResidualNoise, HopIsTheInverseOfTheSpectrumWithTheGeneratorsPhases)
{
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    StartNote(e, 0, 69);
    RunBlocks(e, 7); // the next block is voice 0's
    float out[2 * kBlock];
    for (int hop = 0; hop < 3; ++hop) {
        SCOPED_TRACE(hop);
        uint32_t state = e.NoiseGenerator[0];
        e.ControlUpdate();
        ASSERT_EQ(e.Data.BlockCounter % 2, 0);
        const float* m = e.Data.Voices[0].NoiseSpectrum;
        std::vector<double> phase(256, 0.0);
        for (int k = 1; k < 256; ++k) {
            state = state * 1664525u + 1013904223u;
            phase[k] = (state & 0x7FFFFFu) / 8388608.0 * 2.0 * std::numbers::pi;
        }
        EXPECT_EQ(e.NoiseGenerator[0], state);
        double peak = 0.0;
        std::vector<double> expected(512);
        for (int n = 0; n < 512; ++n) {
            double y = m[0];
            for (int k = 1; k < 256; ++k)
                y += 2.0 * m[k] * std::cos(phase[k] + 2.0 * std::numbers::pi * k * n / 512.0);
            expected[n] = y;
            peak = std::max(peak, std::abs(y));
        }
        ASSERT_GT(peak, 0.0);
        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR(e.TransformBuffer[n], expected[n], 1e-4 * peak) << n;
        e.Render(out);
        e.ControlUpdate();
        e.Render(out);
    }
}

// The stage restores whatever rounding mode its caller had set.
TEST(ResidualNoise, RenderRestoresTheCallersRoundingMode)
{
    auto engine = MakeNoiseEngine();
    CEngine& e = *engine;
    StartNote(e, 0, 69);
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::Up, RoundingMode::Down}) {
        const ScopedRoundingMode caller(mode);
        e.ControlUpdate();
        EXPECT_EQ(CurrentRoundingMode(), mode);
    }
}

// The noise window is sin^2: its two halves add up to 1, so hops overlap to a constant gain.
TEST(ResidualNoise, WindowHalvesAddUpToOne)
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(engine->NoiseWindow[i] + engine->NoiseWindow[i + 256], 1.0f, 1e-6f) << i;
    EXPECT_EQ(engine->NoiseWindow[0], 0.0f);
    EXPECT_NEAR(engine->NoiseWindow[256], 1.0f, 1e-7f);
}

// The plans exist once the engine is built; initialisation keeps them (no plan is made in a
// render); engines built on several threads at once each get their own.
TEST(ResidualNoise, PlansAreMadeAtConstructionUnderTheLock)
{
    std::vector<std::unique_ptr<CEngine>> engines(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&engines, i] { engines[i] = std::make_unique<CEngine>(); });
    for (std::thread& t : threads)
        t.join();
    for (auto& engine : engines) {
        ASSERT_NE(engine->ForwardPlan, nullptr);
        ASSERT_NE(engine->BackwardPlan, nullptr);
        const fftwf_plan forward = engine->ForwardPlan, backward = engine->BackwardPlan;
        engine->Init();
        EXPECT_EQ(engine->ForwardPlan, forward);
        EXPECT_EQ(engine->BackwardPlan, backward);
    }
    // The backward plan is FFTW's unnormalised complex-to-real inverse of 257 complex values.
    CEngine& e = *engines[0];
    for (float& x : e.TransformInput)
        x = 0.0f;
    e.TransformInput[6] = 1.0f; // Re X3
    e.TransformInput[7] = 0.5f; // Im X3
    fftwf_execute(e.BackwardPlan);
    for (int n = 0; n < 512; n += 17) {
        const double a = 2.0 * std::numbers::pi * 3 * n / 512.0;
        EXPECT_NEAR(e.TransformBuffer[n], 2.0 * (std::cos(a) - 0.5 * std::sin(a)), 1e-5) << n;
    }
}

// CFFT::RealFFT agrees with FFTW's real-to-half-complex transform divided by n, and with a
// direct transform in double precision.
TEST(RealFFT, AgreesWithFftwAndWithADirectTransform)
{
    CFFT fft;
    uint32_t state = 99u;
    for (int n = 2; n <= 4096; n *= 2) {
        SCOPED_TRACE(n);
        std::vector<double> data(n);
        std::vector<float> in(n), out(n);
        for (int i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            in[i] = static_cast<float>(static_cast<int>(state >> 8) % 2001 - 1000) / 1000.0f;
            data[i] = in[i];
        }
        const std::vector<double> x = data;
        fftwf_plan plan;
        {
            const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
            plan = fftwf_plan_r2r_1d(n, in.data(), out.data(), FFTW_R2HC, FFTW_ESTIMATE);
        }
        fftwf_execute(plan);
        {
            const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
            fftwf_destroy_plan(plan);
        }
        fft.RealFFT(data.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(data[i], out[i] / n, 2e-7) << i;

        if (n > 512)
            continue;
        for (int k = 0; k <= n / 2; ++k) {
            std::complex<double> X = 0.0;
            for (int m = 0; m < n; ++m)
                X += x[m] * std::polar(1.0, -2.0 * std::numbers::pi * m * k / n);
            X /= n;
            ASSERT_NEAR(data[k], X.real(), 1e-12) << k;
            if (k > 0 && k < n / 2) {
                ASSERT_NEAR(data[n - k], X.imag(), 1e-12) << k;
            }
        }
    }
}

// A constant sequence of ones transforms into 1 at index 0 and 0 elsewhere; sizes that are not a
// power of two leave the data alone.
TEST(RealFFT, ConstantOnesAndUnsupportedSizes)
{
    CFFT fft;
    std::vector<double> ones(64, 1.0);
    fft.RealFFT(ones.data(), 64);
    EXPECT_DOUBLE_EQ(ones[0], 1.0);
    for (int i = 1; i < 64; ++i)
        EXPECT_NEAR(ones[i], 0.0, 1e-15) << i;

    for (int n : {0, 1, 3, 12, 100}) {
        std::vector<double> data(std::max(n, 1), 0.25);
        fft.RealFFT(data.data(), n);
        for (double v : data)
            EXPECT_EQ(v, 0.25);
    }
    fft.RealFFT(nullptr, 8);
}
