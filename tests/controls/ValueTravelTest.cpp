// The travel of continuous controls: 128 pixels for the whole range, the fine mode, the limited
// position, the key steps and parameters with less than one step.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/GUIValueTravel.h"
#include "gui/VirtualKeys.h"
#include "tables/IParameter.h"

namespace {

// A knob-like parameter: 0..128, page step 0.1, default 0.5.
CIParameter KnobParameter(float minimum = 0.0f, float maximum = 128.0f)
{
    CIParameter parameter;
    parameter.minimum = minimum;
    parameter.maximum = maximum;
    parameter.step = 0.1f;
    parameter.defaultValue = 0.5f;
    return parameter;
}

} // namespace

TEST(ValueTravel, DragCoversTheRangeIn128PixelsAnd2048WhenFine)
{
    // A 64-pixel drag up from 0 gives one half, with Shift one sixteenth of that.
    const CIParameter parameter = KnobParameter();
    GUIValueTravel travel;
    travel.Press(parameter, 0.0f, 300);
    EXPECT_EQ(travel.GetSteps(), 128);
    EXPECT_FLOAT_EQ(travel.GetPixelsPerStep(), 1.0f);
    EXPECT_EQ(travel.Drag(parameter, 236, false), 0.5f);
    EXPECT_EQ(travel.GetStepValue(), 64);

    travel.Press(parameter, 0.0f, 300);
    EXPECT_EQ(travel.Drag(parameter, 236, true), 0.03125f);

    // Drags add up from the previous event, not from the press.
    travel.Press(parameter, 0.25f, 100);
    travel.Drag(parameter, 90, false);
    EXPECT_EQ(travel.Drag(parameter, 80, false), 0.25f + 20.0f / 128.0f);
}

TEST(ValueTravel, PositionStaysLimitedSoATurnBackActsAtOnce)
{
    // Beyond the top the value stays 1 however far the mouse goes; one pixel back lowers it.
    const CIParameter parameter = KnobParameter();
    GUIValueTravel travel;
    travel.Press(parameter, 0.5f, 200);
    EXPECT_EQ(travel.Drag(parameter, 100, false), 1.0f);
    EXPECT_EQ(travel.Drag(parameter, 0, false), 1.0f);
    EXPECT_EQ(travel.Drag(parameter, 1, false), 127.0f / 128.0f);
    // The same at the bottom.
    EXPECT_EQ(travel.Drag(parameter, 500, false), 0.0f);
    EXPECT_EQ(travel.Drag(parameter, 499, false), 1.0f / 128.0f);
}

TEST(ValueTravel, StepValueFollowsTheParameterSteps)
{
    // On an eight-step parameter, 16 pixels make one step and the value is not quantised.
    const CIParameter parameter = KnobParameter(0.0f, 8.0f);
    GUIValueTravel travel;
    travel.Press(parameter, 0.0f, 100);
    EXPECT_FLOAT_EQ(travel.GetPixelsPerStep(), 16.0f);
    EXPECT_EQ(travel.Drag(parameter, 76, false), 24.0f / 128.0f);
    EXPECT_EQ(travel.GetStepValue(), 1);
}

TEST(ValueTravel, KeysStepWithinTheRangeOrKeepTheStep)
{
    // Each row: key, value before, the value the key sends (or -1 when the key is not handled).
    struct Case
    {
        int32_t key;
        float before;
        float sent;
    };
    const Case cases[] = {
        {kVKPageUp, 0.0f, 12.0f / 128.0f},
        {kVKPageUp, 120.0f / 128.0f, 120.0f / 128.0f}, // 132 would pass 128
        {kVKPageUp, 116.0f / 128.0f, 1.0f},            // exactly 128 is taken
        {kVKPageDown, 0.5f, 52.0f / 128.0f},
        {kVKPageDown, 8.0f / 128.0f, 8.0f / 128.0f},
        {kVKEnd, 0.3f, 1.0f},
        {kVKHome, 0.3f, 0.0f},
        {kVKUp, 0.5f, 65.0f / 128.0f},
        {kVKUp, 1.0f, 1.0f},
        {kVKDown, 0.0f, 0.0f},
        {kVKDown, 10.4f / 128.0f, 9.0f / 128.0f}, // the value rounds to step 10
        {kVKDelete, 0.9f, 0.5f},
        {65, 0.5f, -1.0f},
        {37, 0.5f, -1.0f},
    };
    const CIParameter parameter = KnobParameter();
    for (const Case& c : cases) {
        GUIValueTravel travel;
        float sent = -1.0f;
        const bool handled = travel.Key(parameter, c.key, c.before, sent);
        EXPECT_EQ(handled, c.sent >= 0.0f) << "key " << c.key << " from " << c.before;
        EXPECT_EQ(sent, c.sent) << "key " << c.key << " from " << c.before;
        if (handled) {
            EXPECT_EQ(travel.GetStepValue(), static_cast<int32_t>(c.sent * 128.0f));
        }
    }
}

TEST(ValueTravel, RangeBelowOneStepNeverDividesByZero)
{
    // Ranges of 0 and 0.5 count as one step: keys move between 0 and 1, drags still follow
    // the mouse, and nothing sent is NaN.
    for (const float maximum : {0.0f, 0.5f, 0.999f}) {
        const CIParameter parameter = KnobParameter(0.0f, maximum);
        EXPECT_EQ(GUIValueTravel::StepCount(parameter), 1) << maximum;
        GUIValueTravel travel;
        float sent = -1.0f;
        ASSERT_TRUE(travel.Key(parameter, kVKEnd, 0.0f, sent));
        EXPECT_EQ(sent, 1.0f);
        ASSERT_TRUE(travel.Key(parameter, kVKUp, 1.0f, sent));
        EXPECT_EQ(sent, 1.0f);
        ASSERT_TRUE(travel.Key(parameter, kVKHome, 1.0f, sent));
        EXPECT_EQ(sent, 0.0f);
        ASSERT_TRUE(travel.Key(parameter, kVKDelete, 1.0f, sent));
        EXPECT_EQ(sent, 0.0f);
        travel.Press(parameter, 0.0f, 100);
        const float dragged = travel.Drag(parameter, 36, false);
        EXPECT_FALSE(std::isnan(dragged));
        EXPECT_EQ(dragged, 0.5f);
    }
    // A maximum below the minimum counts one step as well.
    EXPECT_EQ(GUIValueTravel::StepCount(KnobParameter(10.0f, 2.0f)), 1);
}
