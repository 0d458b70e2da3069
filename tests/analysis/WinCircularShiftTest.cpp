// Circular shift: rotation in both directions, in place and into another block, truncation of
// fractional amounts and amounts of a whole buffer length.
#include "analysis/CircularShift.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ODSP;
using analysistest::Block;
using analysistest::Samples;

// Each amount gives the same rotation whether the output is a separate block or the input
// itself, and the offset it reports for the buffer's length.
TEST(CircularShift, RotatesSeparateAndInPlace)
{
    struct Case
    {
        float amount;
        std::vector<float> out;
    };
    const std::vector<float> in = {1, 2, 3, 4};
    const Case cases[] = {
        {0, {1, 2, 3, 4}}, {0.5f, {1, 2, 3, 4}},  {-0.9f, {1, 2, 3, 4}}, {-2, {3, 4, 1, 2}},
        {1, {4, 1, 2, 3}}, {-2.9f, {3, 4, 1, 2}}, {3, {2, 3, 4, 1}},     {-1, {2, 3, 4, 1}},
        {4, {1, 2, 3, 4}}, {-4, {1, 2, 3, 4}},    {5, {4, 1, 2, 3}},     {-6, {3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        CircularShiftConfig config;
        config.SetAmount(c.amount);
        CircularShift shift;
        ASSERT_TRUE(shift.Configure(config));
        EXPECT_FLOAT_EQ(shift.GetAmountControl().GetLastValue(), c.amount);

        const Audio input = Block(in);
        Audio output = Block({9, 9, 9, 9, 9});
        ASSERT_TRUE(shift.Do(input, output)) << c.amount;
        std::vector<float> expect = c.out;
        expect.push_back(9); // the output keeps its size and its extra sample
        EXPECT_EQ(Samples(output), expect) << c.amount;
        EXPECT_EQ(Samples(input), in);

        Audio same = Block(in);
        ASSERT_TRUE(shift.Do(same, same));
        EXPECT_EQ(Samples(same), c.out) << "in place " << c.amount;

        // The offset names the same rotation: sample i lands on (i + offset) mod 4.
        const TSize offset = shift.Offset(4);
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, 4);
        for (TSize i = 0; i < 4; ++i)
            EXPECT_EQ(c.out[static_cast<std::size_t>((i + offset) % 4)],
                      in[static_cast<std::size_t>(i)])
                << c.amount << " sample " << i;
    }
    EXPECT_EQ(CircularShift().Offset(0), 0);
}

// A new shift is configured, answers its class name and publishes its control and ports; the
// control's latest value, not the configuration, decides the shift.
TEST(CircularShift, DefaultsAndControl)
{
    CircularShift shift;
    EXPECT_EQ(shift.GetExecState(), Processing::Ready);
    EXPECT_STREQ(shift.GetClassName(), "CircularShift");
    EXPECT_EQ(shift.GetInControls().Get("Amount"), &shift.GetAmountControl());
    EXPECT_NE(shift.GetInPorts().Get("Input samples"), nullptr);
    EXPECT_NE(shift.GetOutPorts().Get("Shifted samples"), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<const CircularShiftConfig&>(shift.GetConfig()).GetAmount(), 0.0f);

    shift.GetAmountControl().DoControl(-1);
    Audio a = Block({1, 2, 3});
    shift.Do(a, a);
    EXPECT_EQ(Samples(a), (std::vector<float>{2, 3, 1}));
}

// An output shorter than the input is refused and left as it was.
TEST(CircularShift, RefusesShortOutput)
{
    CircularShift shift;
    shift.GetAmountControl().DoControl(1);
    const Audio input = Block({1, 2, 3, 4});
    Audio output = Block({7, 7});
    EXPECT_FALSE(shift.Do(input, output));
    EXPECT_EQ(Samples(output), (std::vector<float>{7, 7}));
    Audio empty;
    EXPECT_TRUE(shift.Do(empty, output));
}
