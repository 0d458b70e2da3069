// The oscillator kernel on its own, on every path the processor has: its output against the exact
// sinusoid over the whole band and across blocks, its gain ramps and phases, the silent padding,
// and the fast paths against the plain reference.
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace osctest;

namespace {
// A list of records rendered through RenderOscillatorList on one path, the lanes loaded from the
// records before every block as the list builder would leave them.
struct ListFixture
{
    std::unique_ptr<CEngine> engine = std::make_unique<CEngine>();
    std::unique_ptr<OscillatorLanes> lanes = std::make_unique<OscillatorLanes>();
    std::vector<OscillatorRecord> records;
    std::vector<OscillatorRecord*> list;
    alignas(64) float acc[kBlock][8] = {};

    explicit ListFixture(int count) : records(count)
    {
        for (OscillatorRecord& r : records)
            list.push_back(&r);
        list.push_back(nullptr);
    }

    void Render(EKernelPath path, bool clear = true)
    {
        if (clear)
            std::memset(acc, 0, sizeof(acc));
        const int count = static_cast<int>(records.size());
        LoadOscillatorLanes(*lanes, list.data(), 0, count);
        RenderOscillatorList(path, list.data(), *lanes, 0, count, engine->Kernel, acc);
    }
};

// A deterministic generator of test values in [0, 1).
struct Values
{
    uint32_t state = 12345u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

const float kFrequencies[] = {0.0f, 0.0005f, 0.002f, 0.01f, 0.1f,  0.25f, 0.4999f,
                              0.5f, 0.6f,    0.75f,  0.9f,  0.95f, 0.98f, 0.99f};
} // namespace

// On every path, for frequencies from 0 to 0.99 of the Nyquist frequency and phases all round the
// cycle, one oscillator per lane follows sin(2 pi phase + pi f n) within 1e-3 over eight blocks in
// a row: each block restarts from the phase the last one handed on, so the sinusoid continues
// without a jump.
TEST(OscillatorKernel, FollowsTheExactSinusoidAcrossBlocks)
{
    for (EKernelPath path : AvailablePaths()) {
        SCOPED_TRACE(KernelPathName(path));
        ListFixture q(4);
        double worst = 0.0;
        for (float f : kFrequencies) {
            for (int ph = 0; ph < 16; ++ph) {
                for (int l = 0; l < 4; ++l) {
                    q.records[l] = OscillatorRecord{};
                    q.records[l].Frequency = f;
                    q.records[l].Phase = (ph * 4 + l) / 64.0f;
                    q.records[l].LeftGain = 1.0f;
                    q.records[l].RightGain = -1.0f;
                }
                double start[4];
                for (int l = 0; l < 4; ++l)
                    start[l] = q.records[l].Phase;
                for (int b = 0; b < 8; ++b) {
                    q.Render(path);
                    for (int n = 0; n < kBlock; ++n) {
                        const double t = static_cast<double>(b) * kBlock + n;
                        for (int l = 0; l < 4; ++l) {
                            const double exact =
                                std::sin(2.0 * std::numbers::pi * start[l] +
                                         std::numbers::pi * static_cast<double>(f) * t);
                            const double err = std::fabs(q.acc[n][l] - exact);
                            worst = std::max(worst, err);
                            ASSERT_LT(err, 1e-3)
                                << "f " << f << " phase " << start[l] << " sample " << t;
                            ASSERT_EQ(q.acc[n][4 + l], -q.acc[n][l]);
                        }
                    }
                }
            }
        }
        RecordProperty("worst_error_" + KernelPathName(path), std::to_string(worst));
    }
}

// On every path, whole vectors of oscillators at once: 64 oscillators spread over the band, 16 to
// each accumulator lane (entry i adds into lane i mod 4) with gain 1/16, sum to the exact
// sinusoids' sum within 1e-3 of full scale over eight blocks.
TEST(OscillatorKernel, ManyOscillatorsSumToTheExactSinusoidsAcrossBlocks)
{
    constexpr int count = 64;
    for (EKernelPath path : AvailablePaths()) {
        SCOPED_TRACE(KernelPathName(path));
        ListFixture q(count);
        Values values;
        double frequency[count], phase[count];
        for (int i = 0; i < count; ++i) {
            OscillatorRecord& r = q.records[i];
            r.Frequency = i < 14 ? kFrequencies[i] : values.Next() * 0.99f;
            r.Phase = values.Next();
            r.LeftGain = 1.0f / 16.0f;
            r.RightGain = 0.5f / 16.0f;
            frequency[i] = r.Frequency;
            phase[i] = r.Phase;
        }
        for (int b = 0; b < 8; ++b) {
            q.Render(path);
            for (int n = 0; n < kBlock; ++n) {
                const double t = static_cast<double>(b) * kBlock + n;
                double exact[4] = {};
                for (int i = 0; i < count; ++i)
                    exact[i % 4] += std::sin(2.0 * std::numbers::pi * phase[i] +
                                             std::numbers::pi * frequency[i] * t) /
                                    16.0;
                for (int l = 0; l < 4; ++l) {
                    ASSERT_NEAR(q.acc[n][l], exact[l], 1e-3) << "block " << b << " sample " << n;
                    ASSERT_NEAR(q.acc[n][4 + l], 0.5 * exact[l], 1e-3)
                        << "block " << b << " sample " << n;
                }
            }
        }
    }
}

// Gains ramp linearly over the block from the record's gain by its increment, and the final gains
// are written back, on every path.
TEST(OscillatorKernel, GainsRampAcrossTheBlockAndAreWrittenBack)
{
    for (EKernelPath path : AvailablePaths()) {
        SCOPED_TRACE(KernelPathName(path));
        ListFixture q(4);
        for (int l = 0; l < 4; ++l) {
            q.records[l] = OscillatorRecord{};
            q.records[l].Frequency = 0.1f * (l + 1);
            q.records[l].Phase = 0.25f;
            q.records[l].LeftGain = 0.0f;
            q.records[l].LeftIncrement = 1.0f / 128.0f;
            q.records[l].RightGain = 1.0f;
            q.records[l].RightIncrement = -0.5f / 128.0f;
        }
        q.Render(path);
        for (int n = 0; n < kBlock; ++n) {
            for (int l = 0; l < 4; ++l) {
                const double y =
                    std::sin(2.0 * std::numbers::pi * 0.25 + std::numbers::pi * 0.1 * (l + 1) * n);
                EXPECT_NEAR(q.acc[n][l], y * n / 128.0, 5e-5);
                EXPECT_NEAR(q.acc[n][4 + l], y * (1.0 - 0.5 * n / 128.0), 5e-5);
            }
        }
        for (int l = 0; l < 4; ++l) {
            EXPECT_NEAR(q.records[l].LeftGain, 1.0f, 1e-5f);
            EXPECT_NEAR(q.records[l].RightGain, 0.5f, 1e-5f);
        }
    }
}

// The phase handed on is the fraction of phase + 64 f: one block of 128 samples at pi f per
// sample, on every path.
TEST(OscillatorKernel, PhaseAdvancesByOneBlock)
{
    for (EKernelPath path : AvailablePaths()) {
        SCOPED_TRACE(KernelPathName(path));
        ListFixture q(4);
        const float f[4] = {0.0f, 0.001f, 0.3f, 0.99f};
        for (int l = 0; l < 4; ++l) {
            q.records[l] = OscillatorRecord{};
            q.records[l].Frequency = f[l];
            q.records[l].Phase = 0.7f;
        }
        q.Render(path);
        for (int l = 0; l < 4; ++l) {
            const double p = 0.7 + 64.0 * f[l];
            EXPECT_NEAR(q.records[l].Phase, p - std::floor(p), 1e-5) << l;
            EXPECT_GE(q.records[l].Phase, 0.0f);
            EXPECT_LT(q.records[l].Phase, 1.0f);
        }
    }
}

// The silent padding oscillator adds nothing, on every path.
TEST(OscillatorKernel, SilentOscillatorAddsNothing)
{
    auto engine = std::make_unique<CEngine>();
    CEngine& e = *engine;
    e.Init();
    auto lanes = std::make_unique<OscillatorLanes>();
    OscillatorRecord* silent[5] = {&e.Data.SilentOscillator, &e.Data.SilentOscillator,
                                   &e.Data.SilentOscillator, &e.Data.SilentOscillator, nullptr};
    alignas(64) float acc[kBlock][8];
    for (EKernelPath path : AvailablePaths()) {
        SCOPED_TRACE(KernelPathName(path));
        for (int b = 0; b < 3; ++b) {
            std::memset(acc, 0, sizeof(acc));
            LoadOscillatorLanes(*lanes, silent, 0, 4);
            RenderOscillatorList(path, silent, *lanes, 0, 4, e.Kernel, acc);
            for (int n = 0; n < kBlock; ++n)
                for (int l = 0; l < 8; ++l)
                    ASSERT_EQ(acc[n][l], 0.0f);
        }
    }
}

// The fast paths give the reference's result for any number of groups (counts that fill no whole
// vector or batch included), on accumulators that already hold something: the records' phases and
// gains exactly, the accumulator within 2e-4 of full scale where fused multiply-adds round
// differently (AVX2, AVX-512) and bit for bit on the portable path, which uses none.
TEST(OscillatorKernel, FastPathsMatchTheReference)
{
    auto engine = std::make_unique<CEngine>();
    auto lanes = std::make_unique<OscillatorLanes>();
    KernelBlock& block = engine->Kernel;
    for (EKernelPath path :
         AvailablePaths({EKernelPath::Vector4, EKernelPath::Vector8, EKernelPath::Vector16})) {
        for (int groups : {1, 2, 3, 4, 5, 7, 8, 13, 17, 64, 257}) {
            SCOPED_TRACE(testing::Message() << KernelPathName(path) << ", " << groups << " groups");
            Values values;
            std::vector<OscillatorRecord> plainRecords(4 * groups), fastRecords;
            // Each lane sums `groups` oscillators: gains up to 1 / groups keep it within full scale.
            const float scale = 1.0f / static_cast<float>(groups);
            for (OscillatorRecord& r : plainRecords) {
                r.Frequency = values.Next() * 0.99f;
                r.Phase = values.Next();
                r.LeftGain = values.Next() * scale;
                r.LeftIncrement = (values.Next() - 0.5f) * scale / 128.0f;
                r.RightGain = values.Next() * scale;
                r.RightIncrement = (values.Next() - 0.5f) * scale / 128.0f;
            }
            fastRecords = plainRecords;
            std::vector<OscillatorRecord*> plainList, fastList;
            for (int i = 0; i < 4 * groups; ++i) {
                plainList.push_back(&plainRecords[i]);
                fastList.push_back(&fastRecords[i]);
            }
            plainList.push_back(nullptr);
            fastList.push_back(nullptr);
            alignas(64) float plainAcc[kBlock][8], fastAcc[kBlock][8];
            for (int n = 0; n < kBlock; ++n)
                for (int l = 0; l < 8; ++l)
                    plainAcc[n][l] = fastAcc[n][l] = values.Next() - 0.5f;

            for (int b = 0; b < 3; ++b) {
                RenderOscillatorList(EKernelPath::Plain, plainList.data(), *lanes, 0, 4 * groups,
                                     block, plainAcc);
                LoadOscillatorLanes(*lanes, fastList.data(), 0, 4 * groups);
                RenderOscillatorList(path, fastList.data(), *lanes, 0, 4 * groups, block, fastAcc);
                if (path == EKernelPath::Vector4) {
                    ASSERT_EQ(std::memcmp(plainAcc, fastAcc, sizeof(plainAcc)), 0);
                } else {
                    double worst = 0.0;
                    for (int n = 0; n < kBlock; ++n)
                        for (int l = 0; l < 8; ++l)
                            worst =
                                std::max(worst, std::fabs(double(plainAcc[n][l]) - fastAcc[n][l]));
                    ASSERT_LT(worst, 2e-4) << "block " << b;
                }
                ASSERT_EQ(std::memcmp(plainRecords.data(), fastRecords.data(),
                                      plainRecords.size() * sizeof(OscillatorRecord)),
                          0);
            }
        }
    }
}

// The engine's render uses the widest path the processor has.
TEST(OscillatorKernel, BestPathIsTheWidestAvailable)
{
    const EKernelPath best = BestKernelPath();
    EXPECT_TRUE(KernelPathAvailable(best));
    EXPECT_NE(best, EKernelPath::Plain);
    for (EKernelPath path : {EKernelPath::Vector8, EKernelPath::Vector16}) {
        if (KernelPathAvailable(path)) {
            EXPECT_GE(static_cast<int>(best), static_cast<int>(path));
        }
    }
}
