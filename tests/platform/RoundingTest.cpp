// Rounding in the current mode and the scoped guard that sets and restores it.
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

struct RoundCase
{
    RoundingMode mode;
    double value;
    long expected;
};

} // namespace

// Each mode rounds halves and negative values its own way; a cast would always truncate.
TEST(Rounding, RoundsInEachMode)
{
    const RoundCase cases[] = {
        {RoundingMode::Nearest, 2.5, 2},      {RoundingMode::Nearest, 3.5, 4},
        {RoundingMode::Nearest, -2.5, -2},    {RoundingMode::Nearest, 2.6, 3},
        {RoundingMode::Nearest, -0.7, -1},    {RoundingMode::Down, 2.9, 2},
        {RoundingMode::Down, -2.1, -3},       {RoundingMode::Up, 2.1, 3},
        {RoundingMode::Up, -2.9, -2},         {RoundingMode::TowardZero, 2.9, 2},
        {RoundingMode::TowardZero, -2.9, -2},
    };
    for (const RoundCase& c : cases) {
        ScopedRoundingMode guard(c.mode);
        EXPECT_EQ(CurrentRoundingMode(), c.mode);
        EXPECT_EQ(RoundCurrentMode(c.value), c.expected) << c.value;
        EXPECT_EQ(RoundCurrentMode(static_cast<float>(c.value)), c.expected) << c.value;
        EXPECT_EQ(RoundToWholeCurrentMode(c.value), static_cast<double>(c.expected)) << c.value;
        EXPECT_EQ(RoundToWholeCurrentMode(static_cast<float>(c.value)),
                  static_cast<float>(c.expected))
            << c.value;
    }
}

// The guard restores the mode it found, also when that was not the default, and guards nest.
TEST(Rounding, GuardRestoresModeItFound)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    {
        ScopedRoundingMode outer(RoundingMode::Down);
        EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
        {
            ScopedRoundingMode inner(RoundingMode::Up);
            EXPECT_EQ(std::fegetround(), FE_UPWARD);
            EXPECT_EQ(RoundCurrentMode(1.5), 2);
        }
        EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
        EXPECT_EQ(RoundCurrentMode(1.5), 1);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(CurrentRoundingMode(), RoundingMode::Nearest);
}
