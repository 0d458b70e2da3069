// The spectrum palette: its colour ramp and its gamma table.
#include "gui/GLColorPalette.h"

#include <gtest/gtest.h>

namespace {

struct Channels
{
    int r, g, b;
};

Channels Split(uint32_t color)
{
    return {int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)};
}

} // namespace

// Proves the ramp: the key colours at their positions and the truncated interpolation between
// them, including position 6 halfway from black to the first grey.
TEST(GLColorPalette, RampHoldsTheKeyColoursAndTruncatesBetweenThem)
{
    const OGL::CGLColorPalette palette;
    EXPECT_TRUE(palette.IsEnabled());
    EXPECT_EQ(palette.GetGammaOffset(), 0.0f);
    struct Case
    {
        int position;
        Channels rgb;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},
        {6, {7, 8, 8}},
        {12, {15, 17, 16}},
        {25, {60, 80, 170}},
        {37, {255, 40, 40}},
        {50, {255, 180, 40}},
        {64, {255, 255, 40}},
        // Falling channels truncate toward zero: blue from 170 down to 40 over 12 steps.
        {31, {60 + (195 * 6) / 12, 80 + (-40 * 6) / 12, 170 + (-130 * 6) / 12}},
        {26, {60 + 195 / 12, 80 + (-40) / 12, 170 + (-130) / 12}},
    };
    for (const Case& c : cases) {
        const Channels got = Split(palette.GetColor(c.position));
        EXPECT_EQ(got.r, c.rgb.r) << c.position;
        EXPECT_EQ(got.g, c.rgb.g) << c.position;
        EXPECT_EQ(got.b, c.rgb.b) << c.position;
    }
    // Positions outside the ramp read its ends.
    EXPECT_EQ(palette.GetColor(-3), palette.GetColor(0));
    EXPECT_EQ(palette.GetColor(99), palette.GetColor(64));
}

// Proves the gamma table: 0, 50 and 63 at its start, middle and end, rising throughout.
TEST(GLColorPalette, GammaTableRisesFromZeroToSixtyThree)
{
    const OGL::CGLColorPalette palette;
    EXPECT_EQ(palette.GetGamma(0), 0);
    EXPECT_EQ(palette.GetGamma(4096), 50);
    EXPECT_EQ(palette.GetGamma(8191), 63);
    EXPECT_EQ(palette.GetGamma(-1), 0);
    EXPECT_EQ(palette.GetGamma(100000), 63);
    for (int i = 1; i < OGL::CGLColorPalette::kGammaSize; ++i)
        ASSERT_GE(palette.GetGamma(i), palette.GetGamma(i - 1)) << i;
}
