// Sliders, spin fields and tempo fields through a view manager and a recording editor host:
// grabbing and paging the slider and its picture, the spin field's drag from the press, and the
// tempo field's whole-beat and fraction drags with their limits.
#include <cmath>

#include "ControlFixture.h"
#include "editor/GUISpinBPM.h"
#include "editor/GUISpinField.h"
#include "editor/UISlider.h"
#include "engine/ParamNames.h"

using namespace controltest;

namespace {

constexpr uint32_t kTrackColour = 0x404040;
constexpr uint32_t kHandleColour = 0x30C0F0;

class Slider : public ControlTest
{
protected:
    // A mix value slider at (200, 100), 20 x 150: the handle's reference row is 239 - n.
    CUISlider& AddSlider()
    {
        CUISlider& slider =
            Add<CUISlider>("SLDR", Descriptor(kParamGroupMix, kMixLevel), 200, 100, 20, 150);
        slider.imageIds[0] = MakeUserPicture(401, 20, 150, kTrackColour);
        slider.imageIds[1] = MakeUserPicture(402, 18, 22, kHandleColour);
        return slider;
    }
    std::vector<float> Sent() const
    {
        std::vector<float> out;
        for (const HostCall& c : mHost.Calls("set"))
            out.push_back(c.value * 128.0f);
        return out;
    }
};

} // namespace

TEST_F(Slider, PressOnTheHandleGrabsItWithoutAJump)
{
    // A press 3 rows below the handle's row changes nothing; each row dragged up adds 1/128.
    CUISlider& slider = AddSlider();
    Value(1, kMixLevel) = 0.5f;
    slider.OnMouseDown(kPress, GUIPoint{205, 178});
    EXPECT_TRUE(Sent().empty());
    slider.OnDrag(kPress, GUIPoint{205, 168});
    slider.OnDrag(kPress, GUIPoint{205, 400});
    slider.OnMouseUp(0, GUIPoint{205, 400});
    EXPECT_EQ(Sent(), (std::vector<float>{74.0f, 0.0f}));
}

TEST_F(Slider, PressBesideTheHandlePagesTowardsIt)
{
    // Far above the handle a press adds one page step (12/128 at step 0.1) and so does every
    // drag event there; far below subtracts; Ctrl presses and drags change nothing.
    CUISlider& slider = AddSlider();
    Value(1, kMixLevel) = 0.5f;
    slider.OnMouseDown(kPress, GUIPoint{205, 120});
    slider.OnDrag(kPress, GUIPoint{205, 121});
    slider.OnMouseUp(0, GUIPoint{205, 121});
    slider.OnMouseDown(kPress, GUIPoint{205, 240});
    slider.OnMouseUp(0, GUIPoint{205, 240});
    slider.OnMouseDown(kCtrl, GUIPoint{205, 120});
    slider.OnDrag(kCtrl, GUIPoint{205, 110});
    EXPECT_EQ(Sent(), (std::vector<float>{76.0f, 88.0f, 76.0f}));
}

TEST_F(Slider, HandleSitsAtItsRowOverTheTrack)
{
    // At 0.5 the handle covers rows 165..186 from x + 2; the track shows above and below.
    CUISlider& slider = AddSlider();
    Value(1, kMixLevel) = 0.5f;
    Clear();
    slider.Draw();
    EXPECT_EQ(Pixel(205, 165), kHandleColour);
    EXPECT_EQ(Pixel(205, 186), kHandleColour);
    EXPECT_EQ(Pixel(205, 164), kTrackColour);
    EXPECT_EQ(Pixel(205, 187), kTrackColour);
    EXPECT_EQ(Pixel(201, 170), kTrackColour);
    // At the top the handle's top row is y + 1.
    Value(1, kMixLevel) = 1.0f;
    slider.Draw();
    EXPECT_EQ(Pixel(205, 101), kHandleColour);
}

TEST_F(ControlTest, SpinFieldDragsFromThePressAndShiftIsFine)
{
    // A 20-unit spin field at 0.5: 10 rows up with Shift raise it by 0.625 units; the drag is
    // measured from the press; the value stays within the range; Ctrl writes the default.
    GUISpinField& spin = Add<GUISpinField>(
        "SPIN", Descriptor(kParamGroupGlobal, kGlobalReverbTime, 5, 20.0f), 300, 300, 40, 16);
    Value(2, kGlobalReverbTime) = 0.5f;
    spin.OnMouseDown(kShift, GUIPoint{310, 300});
    spin.OnDrag(kShift, GUIPoint{310, 290});
    spin.OnDrag(kPress, GUIPoint{310, 296});
    spin.OnDrag(kPress, GUIPoint{310, 200});
    spin.OnDrag(kCtrl, GUIPoint{310, 200});
    spin.OnMouseUp(0, GUIPoint{310, 200});
    const std::vector<HostCall> sets = mHost.Calls("set");
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_FLOAT_EQ(sets[0].value * 20.0f, 10.625f);
    EXPECT_FLOAT_EQ(sets[1].value * 20.0f, 14.0f);
    EXPECT_FLOAT_EQ(sets[2].value, 1.0f);
    EXPECT_FLOAT_EQ(sets[3].value, 0.5f);
}

TEST_F(ControlTest, TempoFieldClampsWholeBeatsAndKeepsTheFraction)
{
    // Left half: whole beats from 40 to 300 with the fraction kept; right half: steps of 0.004
    // from .000 to .996 within the beat. Every write goes to the tempo (value type 13).
    GUISpinBPM& tempo =
        Add<GUISpinBPM>("SBPM", Descriptor(kParamGroupNone, 0, 0, 1.0f, 0, ""), 400, 200, 60, 16);
    Value(13, 0) = 120.5f;
    struct Step
    {
        const char* what;
        int32_t x, y;
        float expected;
    };
    const Step steps[] = {
        {"down", 405, 300, 120.5f},  {"drag", 405, 290, 130.5f}, {"drag", 405, -300, 300.5f},
        {"drag", 405, 900, 40.5f},   {"up", 405, 900, 0.0f},     {"down", 455, 300, 40.5f},
        {"drag", 455, 100, 40.996f}, {"drag", 455, 900, 40.0f},  {"drag", 455, 299, 40.504f},
        {"up", 455, 299, 0.0f},
    };
    for (const Step& s : steps) {
        mHost.calls.clear();
        const GUIPoint point{s.x, s.y};
        if (std::string(s.what) == "down")
            tempo.OnMouseDown(kPress, point);
        else if (std::string(s.what) == "drag")
            tempo.OnDrag(kPress, point);
        else
            tempo.OnMouseUp(0, point);
        const std::vector<HostCall> sets = mHost.Calls("set");
        if (std::string(s.what) == "up") {
            EXPECT_TRUE(sets.empty());
            continue;
        }
        ASSERT_EQ(sets.size(), 1u) << s.what << " " << s.y;
        EXPECT_EQ(sets[0].type, 13u);
        EXPECT_NEAR(sets[0].value, s.expected, 1e-3) << s.what << " " << s.x << ", " << s.y;
    }
    // After the release a drag writes nothing.
    mHost.calls.clear();
    tempo.OnDrag(kPress, GUIPoint{405, 0});
    EXPECT_TRUE(mHost.calls.empty());
}

TEST_F(ControlTest, TempoFieldShowsTheTempoAtEveryTick)
{
    // The field draws the tempo as text and redraws it at every idle tick, so a tempo changed
    // elsewhere shows at the next tick.
    Add<GUISpinBPM>("SBPM", Descriptor(kParamGroupNone, 0, 0, 1.0f, 0, ""), 400, 200, 60, 16);
    const auto picture = [&]() {
        std::vector<uint32_t> pixels;
        for (int32_t y = 200; y < 216; ++y)
            for (int32_t x = 400; x < 460; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    };
    Value(13, 0) = 120.0f;
    mHead->OnIdle();
    mHead->OnIdle();
    const std::vector<uint32_t> at120 = picture();
    Value(13, 0) = 88.25f;
    mHead->OnIdle();
    EXPECT_NE(picture(), at120);
    Value(13, 0) = 120.0f;
    mHead->OnIdle();
    EXPECT_EQ(picture(), at120);
    // Without a picture the face is the field's own dark colour (the fill divides by 256).
    const uint32_t face = Pixel(401, 214);
    for (int shift : {0, 8, 16}) {
        const int expected = (GUISpinBPM::kBackColour >> shift) & 0xFF;
        EXPECT_NEAR(static_cast<int>((face >> shift) & 0xFF), expected, 1);
    }
}

TEST_F(ControlTest, SliderAndSpinFieldOpenTheGestureTheirReleaseCloses)
{
    // On a part parameter the press of a slider or a spin field opens the host's automation
    // gesture that the release closes, so every write lies between begin-edit and end-edit.
    CUISlider& slider =
        Add<CUISlider>("SLDR", Descriptor(kParamGroupPart, kParamModWheel), 200, 100, 20, 150);
    GUISpinField& spin = Add<GUISpinField>(
        "SPIN", Descriptor(kParamGroupPart, kParamPitchbend, 5, 20.0f), 300, 300, 40, 16);
    slider.OnMouseDown(kPress, GUIPoint{205, 120});
    slider.OnDrag(kPress, GUIPoint{205, 121});
    slider.OnMouseUp(0, GUIPoint{205, 121});
    spin.OnMouseDown(kPress, GUIPoint{310, 300});
    spin.OnDrag(kPress, GUIPoint{310, 290});
    spin.OnMouseUp(0, GUIPoint{310, 290});
    std::vector<std::string> order;
    for (const HostCall& c : mHost.calls)
        order.push_back(c.what + std::to_string(c.index));
    EXPECT_EQ(order, (std::vector<std::string>{"begin30", "set30", "set30", "end30", "begin31",
                                               "set31", "end31"}));
}
