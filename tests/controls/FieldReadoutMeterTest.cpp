// Edit fields, readouts and level meters through a view manager and a recording editor host:
// text sent while typing, the right-aligned readout, and the meter's lit rows.
#include "ControlFixture.h"
#include "editor/GUIEditField.h"
#include "editor/GUIInfo.h"
#include "editor/GUILMeter.h"
#include "engine/ParamNames.h"

using namespace controltest;

namespace {

constexpr uint32_t kUnlitColour = 0x303030;
constexpr uint32_t kLitColour = 0x10F040;

std::vector<std::string> SentTexts(const RecordingEditorHost& host)
{
    std::vector<std::string> out;
    for (const HostCall& c : host.Calls("setText"))
        out.push_back(c.text);
    return out;
}

} // namespace

TEST_F(ControlTest, EditFieldSendsItsTextAfterEveryKey)
{
    // The value changes while the user types: every key sends the whole text; Backspace, Left
    // and Right count; Escape sends the restored value text and finishes; inactive, keys are
    // not taken.
    GUIEditField& field = Add<GUIEditField>(
        "EDIT", Descriptor(kParamGroupSystem, 60, 15, 1.0f, 0, "Name"), 200, 200, 100, 16);
    mHost.texts[{9, 60}] = "old";
    EXPECT_FALSE(field.OnKeyDown('a', 'a', 0));
    field.Activate();
    EXPECT_TRUE(field.OnKeyDown('1', '1', 0));
    EXPECT_TRUE(field.OnKeyDown('2', '2', 0));
    EXPECT_TRUE(field.OnKeyDown(37, 0, 0));
    EXPECT_TRUE(field.OnKeyDown('x', 'x', 0));
    EXPECT_TRUE(field.OnKeyDown(8, 0, 0));
    mHost.texts[{9, 60}] = "restored";
    EXPECT_TRUE(field.OnKeyDown(27, 0, 0));
    EXPECT_EQ(field.active, 0);
    EXPECT_EQ(SentTexts(mHost),
              (std::vector<std::string>{"1", "12", "12", "1x2", "12", "restored"}));
}

TEST_F(ControlTest, EditFieldOfALearnSlotOffersTheLearnMenu)
{
    // System parameters 143..150 answer menu 4 (learn and forget); every other binding none.
    struct Case
    {
        int32_t group, index, menu;
    };
    for (const Case& c :
         {Case{3, 143, 4}, Case{3, 150, 4}, Case{3, 142, 0}, Case{3, 151, 0}, Case{0, 143, 0}}) {
        GUIEditField& field =
            Add<GUIEditField>("EDIT", Descriptor(c.group, c.index, 15, 1.0f), 10, 10, 60, 16);
        EXPECT_EQ(field.GetParameterMenu(nullptr, GUIPoint{12, 12}), c.menu)
            << c.group << "/" << c.index;
        mHead->DeleteObjects();
    }
}

TEST_F(ControlTest, ReadoutOfCommand36IsRightAligned)
{
    // The readout bound to system parameter 36 writes its text in white against its right edge;
    // any other readout starts 2 pixels from its left edge.
    mHost.texts[{9, 36}] = "37/12%";
    mHost.texts[{9, 35}] = "37/12%";
    Add<GUIInfo>("INFO", Descriptor(kParamGroupSystem, kCommandEngineText, 15, 1.0f, 0, ""), 300,
                 300, 120, 16);
    Add<GUIInfo>("INFO", Descriptor(kParamGroupSystem, 35, 15, 1.0f, 0, ""), 300, 340, 120, 16);
    Clear();
    mHead->OnIdle();
    EXPECT_EQ(LitPixels(GUIRect{300, 300, 360, 316}), 0);
    EXPECT_GT(LitPixels(GUIRect{380, 300, 420, 316}), 0);
    EXPECT_EQ(LitPixels(GUIRect{419, 300, 420, 316}), 0);
    // White text: its brightest (smoothed) pixel is far above the dark grey of other readouts.
    uint32_t brightest = 0;
    for (int32_t y = 300; y < 316; ++y)
        for (int32_t x = 380; x < 420; ++x)
            brightest = std::max(brightest, Pixel(x, y) & 0xFF);
    EXPECT_GT(brightest, 0xE0u);
    EXPECT_GT(LitPixels(GUIRect{300, 340, 330, 356}), 0);
    EXPECT_EQ(LitPixels(GUIRect{380, 340, 420, 356}), 0);
}

TEST_F(ControlTest, MeterLightsRowsFromTheBottom)
{
    // Level 1 lights the whole meter, 0 none, 0.5 on 41 rows leaves 21 unlit (0.5 rounds up).
    const int32_t unlit = MakeUserPicture(421, 10, 41, kUnlitColour);
    const int32_t lit = MakeUserPicture(422, 10, 41, kLitColour);
    GUILMeter& meter = Add<GUILMeter>(
        "LMTR", Descriptor(kParamGroupSystem, kCommandLevelMeter, 0, 1.0f), 500, 100, 10, 41);
    meter.imageIds[0] = unlit;
    meter.imageIds[1] = lit;
    struct Case
    {
        float level;
        int32_t unlitRows;
    };
    for (const Case& c : {Case{1.0f, 0}, Case{0.0f, 41}, Case{0.5f, 21}, Case{0.26f, 30},
                          Case{2.0f, 0}, Case{-1.0f, 41}}) {
        Value(9, 32) = c.level;
        Clear();
        meter.Draw();
        int32_t rows = 0;
        for (int32_t y = 100; y < 141; ++y) {
            const uint32_t p = Pixel(505, y);
            EXPECT_TRUE(p == kUnlitColour || p == kLitColour) << y;
            if (p == kUnlitColour)
                ++rows;
            else
                EXPECT_EQ(Pixel(505, std::min(y + 1, 140)), kLitColour)
                    << "lit rows end at the bottom";
        }
        EXPECT_EQ(rows, c.unlitRows) << "level " << c.level;
    }
}

TEST_F(ControlTest, MeterRedrawsAtIdleOnlyWhenARowChanges)
{
    // A level change smaller than a row does not redraw the meter; a change of a row does.
    const int32_t unlit = MakeUserPicture(423, 10, 41, kUnlitColour);
    GUILMeter& meter = Add<GUILMeter>(
        "LMTR", Descriptor(kParamGroupSystem, kCommandLevelMeter, 0, 1.0f), 500, 100, 10, 41);
    meter.imageIds[0] = unlit;
    Value(9, 32) = 0.5f;
    // The first tick serves the view's pending full redraw; the second takes the meter's rows.
    mHead->OnIdle();
    mHead->OnIdle();
    Value(9, 32) = 0.495f;
    Clear();
    mHead->OnIdle();
    EXPECT_EQ(Pixel(505, 110), 0u);
    Value(9, 32) = 0.6f;
    mHead->OnIdle();
    EXPECT_EQ(Pixel(505, 110), kUnlitColour);
}
