// Assertions stay active and end the process with their text, file and line.
#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {
int Twice(int& calls)
{
    ++calls;
    return 2;
}
} // namespace

// A true assertion does nothing and evaluates its expression once.
TEST(Assert, TrueConditionEvaluatesOnceAndContinues)
{
    int calls = 0;
    TS_ASSERT(Twice(calls) == 2);
    EXPECT_EQ(calls, 1);
}

// A false assertion aborts the process, printing the expression, the file and the line.
TEST(AssertDeathTest, FalseConditionAbortsWithTextFileAndLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int expectedLine = __LINE__ + 1;
    EXPECT_DEATH(TS_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3 at .*AssertTest\\.cpp:" +
                                            std::to_string(expectedLine));
}

// The abort is a signal, not an ordinary exit: nothing after the assertion runs.
TEST(AssertDeathTest, EndsWithAbortSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const char* p = nullptr;
            TS_ASSERT(p != nullptr);
            std::exit(0);
        },
        testing::KilledBySignal(SIGABRT), "p != nullptr");
}
