// Buttons, selections, edit selections and trigger fields through a view manager and a recording
// editor host: what each press, key and menu choice writes, and which picture a button shows.
#include "ControlFixture.h"
#include "editor/GUIButton.h"
#include "editor/GUIEditSelection.h"
#include "editor/GUISelection.h"
#include "editor/GUITextField.h"
#include "engine/ParamNames.h"

using namespace controltest;

namespace {

constexpr uint32_t kOffColour = 0x202020;
constexpr uint32_t kOnColour = 0x20E020;

std::vector<float> SentValues(const RecordingEditorHost& host)
{
    std::vector<float> out;
    for (const HostCall& c : host.Calls("set"))
        out.push_back(c.value);
    return out;
}

} // namespace

TEST_F(ControlTest, ButtonsWriteByTheirKind)
{
    // Two presses with their releases and then a double click (press, release, second press,
    // release) on each kind of button: a momentary button writes 1 and 0, a toggle flips its
    // value once per press, a command button (flag 0x40) writes 1 on every press.
    struct Case
    {
        int32_t flags;
        std::vector<float> written;
    };
    const Case cases[] = {
        {kParamFlagMomentary, {1, 0, 1, 0, 1, 0, 1, 0}},
        {0, {1, 0, 1, 0}},
        {kParamFlagOneShot, {1, 1, 1, 1}},
    };
    int32_t index = 120;
    for (const Case& c : cases) {
        mHost.calls.clear();
        GUIButton& button = Add<GUIButton>(
            "BTTN", Descriptor(kParamGroupSystem, ++index, 1, 1.0f, c.flags), 10, 10);
        for (int press = 0; press < 2; ++press) {
            button.OnMouseDown(kPress, GUIPoint{12, 12});
            button.OnMouseUp(0, GUIPoint{12, 12});
        }
        button.OnMouseDown(kPress, GUIPoint{12, 12});
        button.OnMouseUp(0, GUIPoint{12, 12});
        button.OnDoubleClick(kPress, GUIPoint{12, 12});
        button.OnMouseUp(0, GUIPoint{12, 12});
        EXPECT_EQ(SentValues(mHost), c.written) << "flags " << c.flags;
        for (const HostCall& call : mHost.Calls("set")) {
            EXPECT_EQ(call.type, 9u);
            EXPECT_EQ(call.index, index);
        }
        mHead->DeleteObjects();
    }
}

TEST_F(ControlTest, ButtonShowsPictureOneWhenOnUnlessInverted)
{
    // A switch shows picture 1 while its value is on and picture 0 while off; flag 0x100 swaps
    // them; a momentary button shows picture 1 only while pressed.
    const int32_t off = MakeUserPicture(411, 30, 16, kOffColour);
    const int32_t on = MakeUserPicture(412, 30, 16, kOnColour);
    struct Case
    {
        int32_t flags;
        float value;
        bool pressed;
        uint32_t shown;
    };
    const Case cases[] = {
        {0, 0.0f, false, kOffColour},
        {0, 1.0f, false, kOnColour},
        {kParamFlagSwapImages, 1.0f, false, kOffColour},
        {kParamFlagSwapImages, 0.0f, false, kOnColour},
        {kParamFlagMomentary, 1.0f, false, kOffColour},
        {kParamFlagMomentary, 0.0f, true, kOnColour},
    };
    for (const Case& c : cases) {
        GUIButton& button = Add<GUIButton>(
            "BTTN", Descriptor(kParamGroupMix, kMixMute, 1, 1.0f, c.flags, ""), 50, 50, 30, 16);
        button.imageIds[0] = off;
        button.imageIds[1] = on;
        Value(1, kMixMute) = c.value;
        button.pressed = c.pressed ? 1 : 0;
        Clear();
        button.Draw();
        EXPECT_EQ(Pixel(60, 58), c.shown) << "flags " << c.flags << " value " << c.value;
        mHead->DeleteObjects();
    }
}

TEST_F(ControlTest, ButtonWithAValueMenuOpensItBelow)
{
    // A button whose parameter names a value menu answers that menu for a left click, anchored
    // at its lower left corner; without one the press reaches the button.
    CIParameter d = Descriptor(kParamGroupSystem, kCommandMainMenu, 1, 1.0f);
    d.menuId = 280;
    GUIButton& button = Add<GUIButton>("BTTN", d, 40, 60, 30, 16);
    EXPECT_EQ(button.GetLeftClickMenu(GUIPoint{45, 65}), 280);
    EXPECT_EQ(button.GetLeftClickMenuAnchor(), (GUIPoint{40, 76}));
    button.descriptor.menuId = 0;
    EXPECT_EQ(button.GetLeftClickMenu(GUIPoint{45, 65}), 0);
}

TEST_F(ControlTest, SelectionSetsTheChosenItem)
{
    // A menu choice writes the item's value over the maximum; the left-click menu is the value
    // menu under the field, the right-click menu the second menu at the click.
    CIParameter d = Descriptor(kParamGroupPart, kParamVelocity, 12, 4.0f);
    d.menuId = 300;
    d.secondMenuId = 301;
    GUISelection& selection = Add<GUISelection>("SLCT", d, 100, 300, 80, 16);
    EXPECT_TRUE(selection.OnMenuCommand(300, 3));
    EXPECT_EQ(SentValues(mHost), std::vector<float>{0.75f});
    EXPECT_EQ(selection.GetLeftClickMenu(GUIPoint{120, 305}), 300);
    EXPECT_EQ(selection.GetLeftClickMenuAnchor(), (GUIPoint{100, 316}));
    EXPECT_EQ(selection.GetContextMenu(GUIPoint{150, 310}), 301);
    EXPECT_EQ(selection.GetContextMenuAnchor(), (GUIPoint{150, 310}));
    // Without a value menu a press snaps the value to a whole item.
    mHost.calls.clear();
    Value(0, kParamVelocity) = 0.6f;
    selection.OnMouseDown(kPress, GUIPoint{120, 305});
    EXPECT_EQ(SentValues(mHost), std::vector<float>{0.5f});
}

TEST_F(ControlTest, SelectionTextIsReadAgainOnlyWhenNeeded)
{
    // A selection on a part parameter makes its text once per value; one on another group reads
    // it at every draw.
    GUISelection& part = Add<GUISelection>(
        "SLCT", Descriptor(kParamGroupPart, kParamVelocity, 12, 4.0f), 100, 300, 80, 16);
    mHost.textReads = 0;
    part.Draw();
    part.Draw();
    EXPECT_EQ(mHost.textReads, 1);
    Value(0, kParamVelocity) = 0.5f;
    part.Draw();
    EXPECT_EQ(mHost.textReads, 2);
    GUISelection& mix = Add<GUISelection>("SLCT", Descriptor(kParamGroupMix, kMixChannel, 12, 4.0f),
                                          100, 340, 80, 16);
    mHost.textReads = 0;
    mix.Draw();
    mix.Draw();
    EXPECT_EQ(mHost.textReads, 2);
}

TEST_F(ControlTest, EditSelectionRenamesWhileTyping)
{
    // Activated, the program name field offers the name without its number, all selected: the
    // first character replaces it and every character sends the whole name; Shift alone keeps
    // the selection; a 28th character is refused; Escape restores the name and finishes; the
    // value menu opens only from the rightmost 10 pixels.
    CIParameter d = Descriptor(kParamGroupSystem, kCommandProgram, 12, 128.0f, 0, "");
    d.menuId = 10040;
    GUIEditSelection& name = Add<GUIEditSelection>("EDTS", d, 100, 20, 160, 16);
    mHost.texts[{9, 5}] = "004 Glass Pad";
    name.Activate();
    EXPECT_STREQ(name.entry.Text(), "Glass Pad");
    EXPECT_TRUE(name.entry.AllSelected());
    name.OnKeyDown(16, 0, 0);
    EXPECT_TRUE(name.entry.AllSelected());
    for (const char c : std::string("Bass"))
        EXPECT_TRUE(name.OnKeyDown(c, c, 0));
    std::vector<std::string> sent;
    for (const HostCall& c : mHost.Calls("setText")) {
        EXPECT_EQ(c.type, 9u);
        EXPECT_EQ(c.index, 5);
        sent.push_back(c.text);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"B", "Ba", "Bas", "Bass"}));

    for (int i = 0; i < 30; ++i)
        name.OnKeyDown('x', 'x', 0);
    EXPECT_EQ(std::string(name.entry.Text()).size(), 27u);
    EXPECT_EQ(mHost.Calls("setText").back().text.size(), 27u);

    mHost.texts[{9, 5}] = "004 Stored";
    EXPECT_TRUE(name.OnKeyDown(27, 27, 0));
    EXPECT_EQ(name.active, 0);
    EXPECT_STREQ(name.entry.Text(), "Stored");

    EXPECT_EQ(name.GetLeftClickMenu(GUIPoint{251, 25}), 10040);
    EXPECT_EQ(name.GetLeftClickMenu(GUIPoint{250, 25}), 0);
}

TEST_F(ControlTest, EditSelectionReturnSendsAndFinishes)
{
    // Return sends the text once more and deactivates the field.
    GUIEditSelection& name = Add<GUIEditSelection>(
        "EDTS", Descriptor(kParamGroupSystem, kCommandProgram, 12, 128.0f, 0, ""), 10, 20, 160, 16);
    name.Activate();
    name.OnKeyDown('Z', 'Z', 0);
    EXPECT_TRUE(name.OnKeyDown(13, 13, 0));
    EXPECT_EQ(name.active, 0);
    ASSERT_EQ(mHost.Calls("setText").size(), 2u);
    EXPECT_EQ(mHost.Calls("setText")[1].text, "Z");
}

TEST_F(ControlTest, TriggerFieldActsAsAPageButton)
{
    // A trigger field bound to the page switch with sub-index 12 selects tab 2 of the current
    // part when pressed.
    CIParameter d = Descriptor(kParamGroupPage, 140, 15, 1.0f);
    d.kind = 1;
    d.subIndex = 12;
    GUITextField& field = Add<GUITextField>("TEXT", d, 10, 400, 60, 16);
    ASSERT_EQ(mHead->GetPage(), 1);
    field.OnMouseDown(kPress, GUIPoint{12, 402});
    EXPECT_EQ(mHead->GetPage(), 2);
}
