// The oscillator kernel on its own: its output against the exact sinusoid over the whole band and
// across blocks, its gain ramps, the silent padding, and the vector kernels against the plain one.
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace osctest;

namespace
{
struct QuadFixture
{
    std::unique_ptr<CEngine> engine = std::make_unique<CEngine>();
    OscillatorRecord records[4] = {};
    OscillatorRecord* list[5] = {&records[0], &records[1], &records[2], &records[3], nullptr};
    alignas(16) float acc[kBlock][8] = {};

    void Render()
    {
        std::memset(acc, 0, sizeof(acc));
        RenderOscillatorQuad(list, 0, engine->Kernel, acc);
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
}  // namespace

// For frequencies from 0 to 0.99 of the Nyquist frequency and phases all round the cycle, the
// kernel's output follows sin(2 pi phase + pi f n) over eight blocks in a row: each block
// restarts from the phase the last one handed on, so the sinusoid continues without a jump.
TEST(OscillatorKernel, FollowsTheExactSinusoidAcrossBlocks)
{
    QuadFixture q;
    const float frequencies[] = {0.0f, 0.0005f, 0.002f, 0.01f, 0.1f, 0.25f, 0.4999f,
                                 0.5f, 0.6f, 0.75f, 0.9f, 0.95f, 0.98f, 0.99f};
    double worst = 0.0;
    for (float f : frequencies)
    {
        for (int ph = 0; ph < 16; ++ph)
        {
            for (int l = 0; l < 4; ++l)
            {
                q.records[l] = OscillatorRecord{};
                q.records[l].Frequency = f;
                q.records[l].Phase = (ph * 4 + l) / 64.0f;
                q.records[l].LeftGain = 1.0f;
                q.records[l].RightGain = -1.0f;
            }
            double start[4];
            for (int l = 0; l < 4; ++l)
                start[l] = q.records[l].Phase;
            for (int b = 0; b < 8; ++b)
            {
                q.Render();
                for (int n = 0; n < kBlock; ++n)
                {
                    const double t = static_cast<double>(b) * kBlock + n;
                    for (int l = 0; l < 4; ++l)
                    {
                        const double exact = std::sin(2.0 * std::numbers::pi * start[l] +
                                                      std::numbers::pi * static_cast<double>(f) * t);
                        const double err = std::fabs(q.acc[n][l] - exact);
                        worst = std::max(worst, err);
                        ASSERT_LT(err, 1e-3) << "f " << f << " phase " << start[l] << " sample " << t;
                        ASSERT_EQ(q.acc[n][4 + l], -q.acc[n][l]);
                    }
                }
            }
        }
    }
    RecordProperty("worst_error", std::to_string(worst));
}

// Gains ramp linearly over the block from the record's gain by its increment, and the final gains
// are written back.
TEST(OscillatorKernel, GainsRampAcrossTheBlockAndAreWrittenBack)
{
    QuadFixture q;
    for (int l = 0; l < 4; ++l)
    {
        q.records[l] = OscillatorRecord{};
        q.records[l].Frequency = 0.1f * (l + 1);
        q.records[l].Phase = 0.25f;
        q.records[l].LeftGain = 0.0f;
        q.records[l].LeftIncrement = 1.0f / 128.0f;
        q.records[l].RightGain = 1.0f;
        q.records[l].RightIncrement = -0.5f / 128.0f;
    }
    q.Render();
    for (int n = 0; n < kBlock; ++n)
    {
        for (int l = 0; l < 4; ++l)
        {
            const double y = std::sin(2.0 * std::numbers::pi * 0.25 + std::numbers::pi * 0.1 * (l + 1) * n);
            EXPECT_NEAR(q.acc[n][l], y * n / 128.0, 5e-5);
            EXPECT_NEAR(q.acc[n][4 + l], y * (1.0 - 0.5 * n / 128.0), 5e-5);
        }
    }
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_NEAR(q.records[l].LeftGain, 1.0f, 1e-5f);
        EXPECT_NEAR(q.records[l].RightGain, 0.5f, 1e-5f);
    }
}

// The phase handed on is the fraction of phase + 64 f: one block of 128 samples at pi f per
// sample.
TEST(OscillatorKernel, PhaseAdvancesByOneBlock)
{
    QuadFixture q;
    const float f[4] = {0.0f, 0.001f, 0.3f, 0.99f};
    for (int l = 0; l < 4; ++l)
    {
        q.records[l] = OscillatorRecord{};
        q.records[l].Frequency = f[l];
        q.records[l].Phase = 0.7f;
    }
    q.Render();
    for (int l = 0; l < 4; ++l)
    {
        const double p = 0.7 + 64.0 * f[l];
        EXPECT_NEAR(q.records[l].Phase, p - std::floor(p), 1e-5) << l;
        EXPECT_GE(q.records[l].Phase, 0.0f);
        EXPECT_LT(q.records[l].Phase, 1.0f);
    }
}

// The silent padding oscillator adds nothing.
TEST(OscillatorKernel, SilentOscillatorAddsNothing)
{
    QuadFixture q;
    CEngine& e = *q.engine;
    e.Init();
    OscillatorRecord* silent[5] = {&e.Data.SilentOscillator, &e.Data.SilentOscillator,
                                   &e.Data.SilentOscillator, &e.Data.SilentOscillator, nullptr};
    for (int b = 0; b < 3; ++b)
    {
        std::memset(q.acc, 0, sizeof(q.acc));
        RenderOscillatorQuad(silent, 0, e.Kernel, q.acc);
        for (int n = 0; n < kBlock; ++n)
            for (int l = 0; l < 8; ++l)
                ASSERT_EQ(q.acc[n][l], 0.0f);
    }
}

// The vector kernels give the plain kernel's result bit for bit, for any number of groups
// (including counts that are not a multiple of the batch), on accumulators that already hold
// something, with the same phases and gains written back.
TEST(OscillatorKernel, VectorKernelsMatchThePlainKernelExactly)
{
    auto engine = std::make_unique<CEngine>();
    KernelBlock& block = engine->Kernel;
    for (EKernelPath path : {EKernelPath::Vector4, EKernelPath::Vector8, EKernelPath::Vector16})
    {
        if (!KernelPathAvailable(path))
            continue;
        for (int groups : {1, 2, 3, 4, 5, 7, 8, 13, 64})
        {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << " groups " << groups);
            Values values;
            std::vector<OscillatorRecord> plainRecords(4 * groups), vectorRecords;
            for (OscillatorRecord& r : plainRecords)
            {
                r.Frequency = values.Next() * 0.99f;
                r.Phase = values.Next();
                r.LeftGain = values.Next();
                r.LeftIncrement = (values.Next() - 0.5f) / 128.0f;
                r.RightGain = values.Next();
                r.RightIncrement = (values.Next() - 0.5f) / 128.0f;
            }
            vectorRecords = plainRecords;
            std::vector<OscillatorRecord*> plainList, vectorList;
            for (int i = 0; i < 4 * groups; ++i)
            {
                plainList.push_back(&plainRecords[i]);
                vectorList.push_back(&vectorRecords[i]);
            }
            plainList.push_back(nullptr);
            vectorList.push_back(nullptr);
            alignas(32) float plainAcc[kBlock][8], vectorAcc[kBlock][8];
            for (int n = 0; n < kBlock; ++n)
                for (int l = 0; l < 8; ++l)
                    plainAcc[n][l] = vectorAcc[n][l] = values.Next() - 0.5f;

            for (int b = 0; b < 2; ++b)
            {
                RenderOscillatorGroupsWith(EKernelPath::Plain, plainList.data(), 0, groups, block, plainAcc);
                RenderOscillatorGroupsWith(path, vectorList.data(), 0, groups, block, vectorAcc);
                ASSERT_EQ(std::memcmp(plainAcc, vectorAcc, sizeof(plainAcc)), 0);
                ASSERT_EQ(std::memcmp(plainRecords.data(), vectorRecords.data(),
                                      plainRecords.size() * sizeof(OscillatorRecord)),
                          0);
            }
        }
    }
}

// The engine's render uses the best path available, and on this machine that is a vector path.
TEST(OscillatorKernel, BestPathIsAVectorPath)
{
    EXPECT_NE(BestKernelPath(), EKernelPath::Plain);
    EXPECT_TRUE(KernelPathAvailable(BestKernelPath()));
}
