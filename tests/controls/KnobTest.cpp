// Knobs through a view manager and a recording editor host: drags, fine drags, the limited
// travel, key steps, Ctrl for the default inside the automation gesture, the MIDI-controller
// badge, the picture of the knob strip and the press animation.
#include <cmath>

#include "ControlFixture.h"
#include "editor/GUIKnob.h"
#include "engine/ParamNames.h"

using namespace controltest;

namespace {

class Knob : public ControlTest
{
protected:
    GUIKnob& AddKnob(int32_t group = kParamGroupPart, int32_t index = 12, int32_t flags = 0x20)
    {
        return Add<GUIKnob>("KNOB", Descriptor(group, index, 13, 128.0f, flags), 100, 100);
    }
    // Press at row y0, drag through the rows, release at the last.
    void Drag(GUIKnob& knob, uint32_t flags, int32_t y0, std::initializer_list<int32_t> rows)
    {
        knob.OnMouseDown(flags, GUIPoint{110, y0});
        int32_t last = y0;
        for (int32_t y : rows) {
            knob.OnDrag(flags, GUIPoint{110, y});
            last = y;
        }
        knob.OnMouseUp(flags & ~GUIObject::kMouseLeft, GUIPoint{110, last});
    }
};

} // namespace

TEST_F(Knob, DragOf64PixelsUpSendsOneHalfInsideTheGesture)
{
    // From 0, 64 pixels up send 0.5 to part parameter 12 between begin-edit and end-edit.
    GUIKnob& knob = AddKnob();
    Drag(knob, kPress, 300, {236});
    const std::vector<HostCall> expected = {{"begin", 0, kParamVolume, 0.0f, {}},
                                            {"set", 0, kParamVolume, 0.5f, {}},
                                            {"end", 0, kParamVolume, 0.0f, {}}};
    EXPECT_EQ(mHost.calls, expected);
}

TEST_F(Knob, ShiftDragIsSixteenTimesFiner)
{
    // The same 64 pixels with Shift held send 0.03125.
    GUIKnob& knob = AddKnob();
    Drag(knob, kShift, 300, {236});
    ASSERT_EQ(mHost.Calls("set").size(), 1u);
    EXPECT_EQ(mHost.Calls("set")[0].value, 0.03125f);
}

TEST_F(Knob, BeyondTheTopStaysAtOneAndATurnBackLowersAtOnce)
{
    // Dragging far above the travel sends 1.0; the first pixel back down lowers the value.
    GUIKnob& knob = AddKnob();
    Value(0, kParamVolume) = 0.75f;
    Drag(knob, kPress, 400, {300, 100, 101});
    const std::vector<HostCall> sets = mHost.Calls("set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].value, 1.0f);
    EXPECT_EQ(sets[1].value, 1.0f);
    EXPECT_EQ(sets[2].value, 127.0f / 128.0f);
}

TEST_F(Knob, KeysStepTheValueAndPageUpNearTheTopKeepsIt)
{
    // Page Up at step 120 of 128 would pass the top by 4 steps: the value stays; Up adds one
    // step; a letter is not taken.
    GUIKnob& knob = AddKnob();
    Value(0, kParamVolume) = 120.0f / 128.0f;
    EXPECT_TRUE(knob.OnKeyDown(33, 0, 0));
    EXPECT_EQ(Value(0, kParamVolume), 120.0f / 128.0f);
    EXPECT_TRUE(knob.OnKeyDown(38, 0, 0));
    EXPECT_EQ(Value(0, kParamVolume), 121.0f / 128.0f);
    const size_t before = mHost.calls.size();
    EXPECT_FALSE(knob.OnKeyDown('A', 'a', 0));
    EXPECT_EQ(mHost.calls.size(), before);
}

TEST_F(Knob, CtrlClickSetsTheDefaultInsideOneGesture)
{
    // A Ctrl press writes the default (0.5) between begin-edit and end-edit; a Ctrl drag keeps
    // sending the default.
    GUIKnob& knob = AddKnob();
    Value(0, kParamVolume) = 0.9f;
    Drag(knob, kCtrl, 300, {250});
    const std::vector<HostCall> expected = {{"begin", 0, kParamVolume, 0.0f, {}},
                                            {"set", 0, kParamVolume, 0.5f, {}},
                                            {"set", 0, kParamVolume, 0.5f, {}},
                                            {"end", 0, kParamVolume, 0.0f, {}}};
    EXPECT_EQ(mHost.calls, expected);
}

TEST_F(Knob, OnlyPartParametersOpenTheAutomationGesture)
{
    // A knob on a mix value writes it without begin-edit and end-edit.
    GUIKnob& knob = AddKnob(kParamGroupMix, 3);
    Drag(knob, kPress, 300, {236});
    const std::vector<HostCall> expected = {{"set", 1, kMixPan, 0.5f, {}}};
    EXPECT_EQ(mHost.calls, expected);
}

TEST_F(Knob, RangeBelowOneStepSendsNoNaN)
{
    // A descriptor with maximum 0: End sends 1, Home 0, nothing is NaN.
    CIParameter d = Descriptor(kParamGroupMix, kMixPan, 13, 0.0f);
    GUIKnob& knob = Add<GUIKnob>("KNOB", d, 10, 10);
    EXPECT_TRUE(knob.OnKeyDown(35, 0, 0));
    EXPECT_TRUE(knob.OnKeyDown(36, 0, 0));
    Drag(knob, kPress, 300, {200});
    for (const HostCall& c : mHost.calls)
        EXPECT_FALSE(std::isnan(c.value)) << c;
    ASSERT_GE(mHost.calls.size(), 2u);
    EXPECT_EQ(mHost.calls[0].value, 1.0f);
    EXPECT_EQ(mHost.calls[1].value, 0.0f);
}

TEST_F(Knob, BadgeDigitsMapAControllerAndChangeNoValue)
{
    // In MIDI-assignment mode typed digits edit the badge: 1, 2, 6 maps controller 126 when the
    // knob loses focus; 1, 2, 7 is refused; an emptied badge removes the mapping. No value is
    // written meanwhile.
    GUIKnob& knob = AddKnob();
    GlobalData().SetShowMidiController(true);
    struct Case
    {
        const char* typed;
        bool clearFirst;
        std::vector<HostCall> assigned;
    };
    const Case cases[] = {
        {"126", false, {{"assign", 0, 12, 126.0f, {}}}},
        {"127", false, {}},
        {"", true, {{"assign", 0, 12, -1.0f, {}}}},
    };
    for (const Case& c : cases) {
        mHost.calls.clear();
        knob.Activate();
        if (c.clearFirst) {
            EXPECT_TRUE(knob.OnKeyDown(46, 0, 0));
        }
        for (const char* p = c.typed; *p != 0; ++p)
            EXPECT_TRUE(knob.OnKeyDown(*p, *p, 0));
        EXPECT_TRUE(mHost.Calls("set").empty()) << c.typed;
        knob.Deactivate();
        EXPECT_EQ(mHost.Calls("assign"), c.assigned) << c.typed;
    }
    // Activation shows the mapped controller, and the first digit replaces it.
    mHost.controllers[{0, 12}] = 126;
    knob.Activate();
    EXPECT_STREQ(knob.badgeText, "126");
    EXPECT_TRUE(knob.OnKeyDown('7', '7', 0));
    EXPECT_TRUE(knob.OnKeyDown('4', '4', 0));
    mHost.calls.clear();
    knob.Deactivate();
    const std::vector<HostCall> expected = {{"assign", 0, 12, 74.0f, {}}};
    EXPECT_EQ(mHost.calls, expected);
}

TEST_F(Knob, ShowsTheFrameOfItsValueFromTheStrip)
{
    // The knob's inner pixels equal the strip's frame floor(128 v) tinted white over black; 1.0
    // shows the last frame and a value above the range the first.
    CGLBitmapCache cache;
    CGLBitmap* image = cache.GetKnobImage();
    CGLBitmap* mask = cache.GetKnobMask();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(mask, nullptr);
    GUIKnob& knob = AddKnob();
    EXPECT_EQ(knob.width, 32);
    EXPECT_EQ(knob.height, 32);
    struct Case
    {
        float value;
        int32_t frame;
    };
    for (const Case& c :
         {Case{0.0f, 0}, Case{0.5f, 64}, Case{0.999f, 127}, Case{1.0f, 127}, Case{1.5f, 0}}) {
        Value(0, kParamVolume) = c.value;
        Clear();
        knob.Draw();
        int32_t mismatches = 0;
        // Inside a radius of 10 around the scale's centre no dot or label is drawn.
        for (int32_t dy = -9; dy <= 9; ++dy)
            for (int32_t dx = -9; dx <= 9; ++dx) {
                if (dx * dx + dy * dy > 81)
                    continue;
                const int32_t px = 16 + dx, py = 16 + dy;
                const int s = image->PixelAddress(c.frame * 32 + px, py)[0];
                const int m = mask->PixelAddress(c.frame * 32 + px, py)[0];
                const int expected = ((256 * s) >> 8) * (256 - (m + 1)) >> 8;
                const uint32_t got = Pixel(100 + px, 100 + py);
                if ((got & 0xFF) != uint32_t(expected))
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "value " << c.value << " frame " << c.frame;
    }
}

TEST_F(Knob, LabelShowsTheNameOrTheValueWhileActive)
{
    // Under the knob the name is written in middle grey; while active the value text in light
    // grey; the "ParameterLabel" setting keeps the name. (Glyph edges are smoothed, so the
    // brightest pixel tells the colour: at most 0xB4 for the name, above it for the value.)
    GUIKnob& knob = AddKnob();
    mHost.texts[{0, 12}] = "VALUE 12";
    const GUIRect label{90, 132, 142, 148};
    const auto brightest = [&]() {
        uint32_t best = 0;
        for (int32_t y = label.top; y < label.bottom; ++y)
            for (int32_t x = label.left; x < label.right; ++x)
                best = std::max(best, Pixel(x, y) & 0xFF);
        return best;
    };
    Clear();
    knob.Draw();
    EXPECT_GT(brightest(), 0x80u);
    EXPECT_LE(brightest(), 0xB4u);
    const int32_t nameWidth = LitPixels(label);
    knob.active = 1;
    Clear();
    knob.Draw();
    EXPECT_GT(brightest(), 0xB4u);
    EXPECT_LE(brightest(), 0xF0u);
    EXPECT_NE(LitPixels(label), nameWidth);
    GlobalData().SetParameterLabel(true);
    Clear();
    knob.Draw();
    EXPECT_EQ(LitPixels(label), nameWidth);
    GlobalData().SetParameterLabel(false);
}

TEST_F(Knob, PressAnimatesForEightTicksOnlyWithTheSetting)
{
    // With "KnobAnimation" on, the press and the idle ticks after it draw the arcs eight times
    // (phases 1, 7/8, ..., 1/8) and then stop; with it off the knob looks as without a press.
    for (const bool on : {true, false}) {
        GlobalData().SetKnobAnimation(on);
        GUIKnob& knob = AddKnob();
        Value(0, kParamVolume) = 0.0f;
        const GUIRect area{96, 96, 136, 136};
        const auto snapshot = [&]() {
            std::vector<uint32_t> pixels;
            for (int32_t y = area.top; y < area.bottom; ++y)
                for (int32_t x = area.left; x < area.right; ++x)
                    pixels.push_back(Pixel(x, y));
            return pixels;
        };
        Clear();
        knob.Draw();
        const std::vector<uint32_t> plain = snapshot();
        int32_t animated = 0;
        Clear();
        knob.OnMouseDown(kPress, GUIPoint{110, 110});
        knob.OnMouseUp(0, GUIPoint{110, 110});
        if (snapshot() != plain)
            ++animated;
        // Each redraw repaints the knob's whole area, so a tick without one keeps the picture.
        for (int tick = 0; tick < 20; ++tick) {
            mHead->OnIdle();
            if (snapshot() != plain)
                ++animated;
        }
        EXPECT_EQ(animated, on ? 8 : 0) << "animation " << on;
        EXPECT_EQ(knob.animationCounter, -1);
        mHead->DeleteObjects();
    }
}
