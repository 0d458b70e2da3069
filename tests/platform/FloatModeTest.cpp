// The flush-to-zero guard turns denormal results and inputs into zero for its lifetime only, keeps
// the rounding mode, and the plug-in's render leaves the host thread's mode as it found it.
#include <gtest/gtest.h>

#include <cfloat>

#include "platform/FloatMode.h"
#include "platform/Rounding.h"
#include "support/TestSynth.h"

namespace {
// Computed out of line from volatile inputs, so the compiler cannot fold it.
float Product(float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}
} // namespace

TEST(FlushDenormals, DenormalsBecomeZeroInsideTheGuardOnly)
{
    const float tiny = FLT_MIN / 8.0f; // a denormal
    ASSERT_GT(Product(tiny, 1.0f), 0.0f);
    {
        const ScopedFlushDenormals flush;
        if (!ScopedFlushDenormals::Active())
            GTEST_SKIP() << "this processor has no flush-to-zero mode";
        EXPECT_EQ(Product(FLT_MIN, 0.25f), 0.0f);          // a denormal result
        EXPECT_EQ(Product(tiny, 4.0f), 0.0f);              // a denormal input
        EXPECT_EQ(Product(FLT_MIN, 2.0f), 2.0f * FLT_MIN); // normal numbers as before
    }
    EXPECT_FALSE(ScopedFlushDenormals::Active());
    EXPECT_GT(Product(FLT_MIN, 0.25f), 0.0f);
}

TEST(FlushDenormals, GuardKeepsTheRoundingModeAndNests)
{
    const ScopedRoundingMode truncate(RoundingMode::TowardZero);
    {
        const ScopedFlushDenormals outer;
        {
            const ScopedFlushDenormals inner;
            EXPECT_EQ(CurrentRoundingMode(), RoundingMode::TowardZero);
        }
        // The inner guard's end keeps the outer one's mode.
        const bool outerActive = ScopedFlushDenormals::Active();
        {
            const ScopedFlushDenormals again;
        }
        EXPECT_EQ(ScopedFlushDenormals::Active(), outerActive);
    }
    EXPECT_EQ(CurrentRoundingMode(), RoundingMode::TowardZero);
    EXPECT_FALSE(ScopedFlushDenormals::Active());
}

TEST(FlushDenormals, RenderLeavesTheHostThreadsModeAsItWas)
{
    TestSynth synth;
    ASSERT_TRUE(synth.Open());
    synth.RenderBlock(300);
    EXPECT_FALSE(ScopedFlushDenormals::Active());
    EXPECT_GT(Product(FLT_MIN, 0.25f), 0.0f);
}
