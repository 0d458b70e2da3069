// The view manager's input routing: presses, drags and releases to the captured object, focus
// following the mouse, keys to the menu, the captured or the hovered object and to open
// dialogs, the context-menu rules and what each menu choice does.
#include "RoutingFixture.h"

#include <algorithm>

#include "engine/ParamNames.h"
#include "engine/UIMenuResource.h"
#include "gui/GUIObjectFactory.h"

using namespace routing;

namespace {

constexpr int32_t kReturn = 13, kEscape = 27, kF5 = 116, kDown = 40, kPageUp = 33, kPageDown = 34;
constexpr uint32_t kLeft = GUIObject::kMouseLeft;

} // namespace

// A knob keeps receiving the drag after the mouse leaves its rectangle while the button is
// held; the release ends the capture, and the next move hovers whatever is under the mouse.
TEST_F(RoutingTest, CapturedObjectKeepsTheDragOutsideItsRectangle)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    Probe* other = Add("KNOB", GUIRect{400, 400, 440, 440});
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    EXPECT_EQ(knob->Count("down"), 1);
    EXPECT_TRUE(knob->IsActive());
    EXPECT_EQ(mHead->GetCapturedObject(), knob);

    for (const GUIPoint p : {GUIPoint{200, 300}, GUIPoint{410, 410}, GUIPoint{900, 640}}) {
        mHead->OnMouseMove(kLeft, p);
        ASSERT_NE(knob->Last("drag"), nullptr);
        EXPECT_EQ(knob->Last("drag")->point, p);
    }
    EXPECT_EQ(knob->Count("drag"), 3);
    EXPECT_EQ(other->events.size(), 0u);

    mHead->OnMouseUp(0, GUIPoint{410, 410});
    EXPECT_EQ(knob->Count("up"), 1);
    EXPECT_EQ(mHead->GetCapturedObject(), nullptr);
    mHead->OnMouseMove(0, GUIPoint{410, 410});
    EXPECT_EQ(other->Count("hover"), 1);
    EXPECT_EQ(mHead->GetHoverObject(), other);
    EXPECT_TRUE(other->IsActive());
    EXPECT_FALSE(knob->IsActive());
}

// With a button held over nothing captured the move hovers; the focus follows the mouse among
// controls above layer 1, but not onto dialog frames, layer-1 objects or text fields (which
// take the focus only on a press); a press activates the pressed object.
TEST_F(RoutingTest, FocusFollowsTheMouseAmongControls)
{
    AddBackground();
    Probe* a = Add("KNOB", GUIRect{10, 100, 50, 140});
    Probe* b = Add("SLDR", GUIRect{60, 100, 100, 140});
    Probe* flat = Add("PICT", GUIRect{110, 100, 150, 140}, 1);
    Probe* edit = Add("EDIT", GUIRect{160, 100, 200, 140});
    Probe* frame = Add("DLOG", GUIRect{210, 100, 250, 140}, 3);

    struct Step
    {
        GUIPoint point;
        Probe* hovered;
        Probe* focused;
    };
    const Step steps[] = {
        {{20, 110}, a, a},
        {{70, 110}, b, b},
        {{120, 110}, flat, b},        // layer 1 does not take the focus
        {{170, 110}, edit, nullptr},  // a text field drops the focus without taking it
        {{220, 110}, frame, nullptr}, // a dialog frame neither
        {{20, 110}, a, a},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.point.x);
        mHead->OnMouseMove(0, s.point);
        EXPECT_EQ(mHead->GetHoverObject(), s.hovered);
        EXPECT_GT(s.hovered->Count("hover"), 0);
        for (Probe* p : {a, b, flat, edit, frame})
            EXPECT_EQ(p->IsActive(), p == s.focused) << p->GetTag();
    }
    // A press on the text field activates it and keeps it captured after the release.
    mHead->OnMouseDown(kLeft, GUIPoint{170, 110});
    mHead->OnMouseUp(kLeft, GUIPoint{170, 110});
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(mHead->GetCapturedObject(), edit);
}

// Keys: without a captured object the hovered object decides (nothing hovered: not handled);
// a captured object gets them first; a text field that takes a key and finishes editing lets
// every object go.
TEST_F(RoutingTest, KeysGoToTheCapturedObjectElseTheHoveredOne)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    Probe* edit = Add("EDIT", GUIRect{200, 100, 260, 120});
    EXPECT_FALSE(mHead->OnKeyDown('A', 'a', 0));

    mHead->OnMouseMove(0, GUIPoint{110, 110});
    EXPECT_FALSE(mHead->OnKeyDown(kDown, 0, 0));
    knob->takeKeys = true;
    EXPECT_TRUE(mHead->OnKeyDown(kDown, 0, 0));
    EXPECT_TRUE(mHead->OnKeyUp(kDown, 0, 0, GUIPoint{110, 110}));
    EXPECT_EQ(knob->keys.size(), 2u);
    EXPECT_EQ(knob->keysUp.size(), 1u);

    edit->takeKeys = true;
    edit->finishOnKey = true;
    mHead->OnMouseDown(kLeft, GUIPoint{210, 110});
    mHead->OnMouseUp(kLeft, GUIPoint{210, 110});
    mHead->OnMouseMove(0, GUIPoint{110, 110}); // the captured text field keeps the keys
    knob->Activate();
    EXPECT_TRUE(mHead->OnKeyDown(kReturn, 13, 0));
    EXPECT_EQ(edit->keys.size(), 1u);
    EXPECT_FALSE(knob->IsActive()); // editing finished: everything deactivated
}

// Return, Escape and F5 close an open dialog when the captured object does not take them;
// without a dialog Escape is not handled and goes on to the host; a key the object takes
// leaves the dialog open.
TEST_F(RoutingTest, UntakenReturnEscapeAndF5CloseAnOpenDialog)
{
    AddBackground();
    Probe* frame = Add("DLOG", GUIRect{300, 300, 500, 400}, 3);
    frame->dialogId = 10;
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});

    for (const int32_t key : {kEscape, kReturn, kF5}) {
        SCOPED_TRACE(key);
        mHead->OpenDialog(GUIPoint{200, 200}, 10, 0);
        ASSERT_EQ(mHead->GetDialogId(), 10);
        mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
        ASSERT_EQ(mHead->GetCapturedObject(), knob);
        EXPECT_FALSE(mHead->OnKeyDown('A', 'a', 0));
        EXPECT_EQ(mHead->GetDialogId(), 10);
        EXPECT_TRUE(mHead->OnKeyDown(key, 0, 0));
        EXPECT_EQ(mHead->GetDialogId(), 0);
        mHead->OnMouseUp(kLeft, GUIPoint{110, 110});
    }

    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    EXPECT_FALSE(mHead->OnKeyDown(kEscape, 27, 0));

    mHead->OpenDialog(GUIPoint{200, 200}, 10, 0);
    knob->takeKeys = true;
    EXPECT_TRUE(mHead->OnKeyDown(kEscape, 27, 0));
    EXPECT_EQ(mHead->GetDialogId(), 10);
}

// A right click in the top-left 80 x 40 pixels of the page background opens the colour
// schemes; choosing "GRB" (item 3) selects scheme 1 and "invers GRB" (item 13) scheme 101,
// which the window then shows. Outside the corner the background's own menu opens.
TEST_F(RoutingTest, ColourSchemeMenuAtTheCornerSelectsSchemesSeenInPixels)
{
    Probe* background = AddBackground(0x1000000 | 0x0A141E); // blue 10, green 20, red 30
    background->contextMenu = 399;
    background->anchor = GUIPoint{150, 30};
    mHead->Redraw();
    ASSERT_EQ(Screen(500, 400), (Bgr{10, 20, 30}));

    struct Case
    {
        int32_t submenuEntry, position, item, scheme;
        Bgr shown;
    };
    const Case cases[] = {
        {1, 4, 3, 1, {10, 30, 20}},
        {2, 4, 13, 101, {245, 225, 235}},
        {1, 1, 0, 0, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        mHead->OnContextMenu(GUIPoint{10, 10});
        ASSERT_TRUE(mHead->GetMenu().IsOpen());
        EXPECT_EQ(mHead->GetMenu().GetMenuId(), 3);
        EXPECT_EQ(mHead->GetContextObject(), background);
        ChooseInSubmenu(c.submenuEntry, c.position);
        EXPECT_FALSE(mHead->GetMenu().IsOpen());
        EXPECT_EQ(mHead->GetOpenMenuId(), 3);
        EXPECT_EQ(mDc.GetColorScheme(), c.scheme);
        EXPECT_EQ(Screen(500, 400), c.shown);
    }

    mHead->OnContextMenu(GUIPoint{100, 10});
    ASSERT_TRUE(mHead->GetMenu().IsOpen());
    EXPECT_EQ(mHead->GetMenu().GetMenuId(), 399);
    EXPECT_EQ(mHead->GetMenu().GetX(), 150);
    EXPECT_EQ(mHead->GetMenu().GetY(), 30);
}

// The context-menu rules for controls: the object's own menu at its anchor, else the
// parameter menu of its descriptor at the point; layout-edit mode gives menu 2 on a control
// and menu 1 on the background; an empty view gives menu 1.
TEST_F(RoutingTest, ContextMenuRulesForControlsAndLayoutEditMode)
{
    mHead->OnContextMenu(GUIPoint{300, 300});
    EXPECT_EQ(mHead->GetMenu().GetMenuId(), 1);
    mHead->GetMenu().Close();

    AddBackground();
    Probe* own = Add("RSYN", GUIRect{100, 100, 300, 200});
    own->contextMenu = 312;
    own->anchor = GUIPoint{120, 130};
    Probe* knob = Add("KNOB", GUIRect{400, 100, 440, 140});
    knob->descriptor.group = kParamGroupPart;
    knob->descriptor.index = kParamCutoff;
    Probe* plain = Add("KNOB", GUIRect{500, 100, 540, 140});
    plain->descriptor.group = kParamGroupPart;
    plain->descriptor.index = kParamModWheel; // no context menu

    struct Case
    {
        GUIPoint point;
        bool layoutEdit;
        int32_t menu;
        GUIPoint at;
        int32_t recorded;
    };
    const Case cases[] = {
        {{150, 150}, false, 312, {120, 130}, 312}, {{410, 110}, false, 2, {410, 110}, 2},
        {{150, 150}, true, 2, {150, 150}, 312},    {{410, 110}, true, 2, {410, 110}, 0},
        {{600, 300}, true, 1, {600, 300}, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.point.x << ", layout edit " << c.layoutEdit);
        mHead->SetLayoutEditMode(c.layoutEdit);
        mHead->SetOpenMenuId(-99);
        mHead->OnContextMenu(c.point);
        ASSERT_TRUE(mHead->GetMenu().IsOpen());
        EXPECT_EQ(mHead->GetMenu().GetMenuId(), c.menu);
        EXPECT_EQ(mHead->GetMenu().GetX(), c.at.x);
        EXPECT_EQ(mHead->GetMenu().GetY(), c.at.y);
        EXPECT_EQ(mHead->GetOpenMenuId(), c.recorded);
        EXPECT_EQ(mHead->GetContextPoint(), c.point);
        mHead->GetMenu().Close();
    }
    mHead->SetLayoutEditMode(false);
    mHead->OnContextMenu(GUIPoint{510, 110});
    EXPECT_FALSE(mHead->GetMenu().IsOpen());
    EXPECT_EQ(mHead->GetContextObject(), plain);
}

// While a menu is open it takes every input: the wheel's Page Up and Page Down do nothing,
// with the middle button held each notch (a key down and a key up of an arrow) moves two
// entries; presses, releases and moves do not reach the objects below.
TEST_F(RoutingTest, OpenMenuTakesTheInputAndTheWheelSteps)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    mHead->OnContextMenu(GUIPoint{10, 10});
    CUIMenu& menu = mHead->GetMenu();
    ASSERT_TRUE(menu.IsOpen());
    CUIMenu* colours = menu.GetSubmenu();
    ASSERT_NE(colours, nullptr);
    for (const int32_t key : {kPageUp, kPageDown}) {
        EXPECT_FALSE(mHead->OnKeyDown(key, 0, 0));
        EXPECT_FALSE(mHead->OnKeyUp(key, 0, 0, GUIPoint{110, 110}));
        EXPECT_EQ(colours->GetHighlight(), 1);
    }
    EXPECT_FALSE(mHead->OnKeyDown(kDown, 0, 0));
    EXPECT_FALSE(mHead->OnKeyUp(kDown, 0, 0, GUIPoint{110, 110}));
    EXPECT_EQ(colours->GetHighlight(), 3);
    mHead->OnMouseMove(kLeft, GUIPoint{110, 110});
    mHead->OnKeyDown(kDown, 0, 0);
    mHead->OnKeyUp(kDown, 0, 0, GUIPoint{110, 110});
    EXPECT_EQ(colours->GetHighlight(), 5);
    EXPECT_EQ(knob->events.size(), 0u);
    EXPECT_EQ(mHead->GetHoverObject(), nullptr);

    // Return chooses the highlighted "BGR" (item 4): scheme 4.
    EXPECT_TRUE(mHead->OnKeyDown(kReturn, 13, 0));
    EXPECT_EQ(mDc.GetColorScheme(), 4);
    EXPECT_FALSE(menu.IsOpen());
    // Escape closes a menu without a choice and counts as not handled.
    mHead->OnContextMenu(GUIPoint{10, 10});
    EXPECT_FALSE(mHead->OnKeyDown(kEscape, 27, 0));
    EXPECT_FALSE(menu.IsOpen());
    // A press outside the menu closes it and reaches no object.
    mHead->OnContextMenu(GUIPoint{10, 10});
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    EXPECT_FALSE(menu.IsOpen());
    mHead->OnMouseUp(kLeft, GUIPoint{110, 110});
    EXPECT_EQ(knob->Count("down"), 0);
}

// An object with a left-click menu opens it at its anchor on a press instead of taking the
// press, becomes the context object and gets the choice through OnMenuCommand after the
// editor host declined it; a taken command clears the context object.
TEST_F(RoutingTest, LeftClickMenuChoiceReachesTheObjectAfterTheEditorHost)
{
    AddBackground();
    Probe* button = Add("BUTN", GUIRect{100, 100, 140, 120});
    button->leftClickMenu = 315; // the sound types
    button->anchor = GUIPoint{100, 120};
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    EXPECT_EQ(button->Count("down"), 0);
    ASSERT_TRUE(mHead->GetMenu().IsOpen());
    EXPECT_EQ(mHead->GetMenu().GetMenuId(), 315);
    EXPECT_EQ(mHead->GetMenu().GetY(), 120);
    EXPECT_EQ(mHead->GetContextObject(), button);
    EXPECT_EQ(mHead->GetOpenMenuId(), 315);
    mHead->OnMouseUp(kLeft, GUIPoint{110, 110}); // the release at the press point chooses nothing
    ASSERT_TRUE(mHead->GetMenu().IsOpen());

    ChooseItem(3); // "Harmonic II", value 5
    ASSERT_EQ(mHost.Calls("fileMenu").size(), 1u);
    EXPECT_EQ(mHost.Calls("fileMenu")[0].type, 315u);
    EXPECT_EQ(mHost.Calls("fileMenu")[0].index, 5);
    ASSERT_EQ(button->menuCommands.size(), 1u);
    EXPECT_EQ(button->menuCommands[0], (std::pair<int32_t, int32_t>{315, 5}));
    EXPECT_EQ(mHead->GetContextObject(), button);

    button->takeMenuCommands = true;
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    ChooseItem(1);
    EXPECT_EQ(button->menuCommands.size(), 2u);
    EXPECT_EQ(mHead->GetContextObject(), nullptr);

    // When the editor host takes the choice (its file menu), the object never sees it.
    mHost.takeFileMenu = true;
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    ChooseItem(1);
    EXPECT_EQ(button->menuCommands.size(), 2u);
}

// The parameter menu: "MIDI learn" and "MIDI forget" reach the editor host with the context
// object's group and index; the layout-edit items copy the object and open the modulation
// dialog only for objects that have one.
TEST_F(RoutingTest, ParameterMenuLearnsForgetsCopiesAndOpensTheModulationDialog)
{
    AddBackground();
    Probe* frame = Add("DLOG", GUIRect{0, 0, 200, 100}, 3);
    frame->dialogId = 10;
    Probe* knob = Add("KNOB", GUIRect{400, 100, 440, 140});
    knob->descriptor.group = kParamGroupPart;
    knob->descriptor.index = kParamCutoff;

    mHead->OnContextMenu(GUIPoint{410, 110});
    ASSERT_EQ(mHead->GetMenu().GetMenuId(), 2);
    ChooseItem(1);
    ASSERT_EQ(mHost.Calls("learn").size(), 1u);
    EXPECT_EQ(mHost.Calls("learn")[0].type, uint32_t(kParamGroupPart));
    EXPECT_EQ(mHost.Calls("learn")[0].index, kParamCutoff);
    mHead->OnContextMenu(GUIPoint{410, 110});
    ChooseItem(2);
    ASSERT_EQ(mHost.Calls("forget").size(), 1u);
    EXPECT_EQ(mHost.Calls("forget")[0].index, kParamCutoff);

    // The handlers themselves, as the layout-edit menu reaches them.
    mHead->OnParameterMenu(55);
    EXPECT_EQ(mHead->GetClipboardObject(), knob);
    mHead->OnParameterMenu(52);
    EXPECT_EQ(mHead->GetDialogId(), 0);
    knob->modulationDialog = true;
    mHead->OnParameterMenu(52);
    EXPECT_EQ(mHead->GetDialogId(), 10);
    EXPECT_EQ(frame->x, 410 + 4);
    EXPECT_EQ(frame->y, 110 + 4);
}

// A double click goes to the object under the mouse, which becomes captured; a text field is
// activated first. Nothing reaches an object while a menu is open.
TEST_F(RoutingTest, DoubleClickActivatesTextFieldsAndCaptures)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    Probe* edit = Add("EDTB", GUIRect{200, 100, 260, 120});
    knob->Activate();
    mHead->OnDoubleClick(kLeft, GUIPoint{210, 110});
    EXPECT_EQ(edit->Count("double"), 1);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_FALSE(knob->IsActive());
    EXPECT_EQ(mHead->GetCapturedObject(), edit);

    mHead->OnContextMenu(GUIPoint{10, 10});
    mHead->OnDoubleClick(kLeft, GUIPoint{110, 110});
    EXPECT_EQ(knob->Count("double"), 0);
}

// Any input hides a shown tool tip and asks for a full redraw.
TEST_F(RoutingTest, InputHidesTheToolTip)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    knob->descriptor.description = "Cutoff frequency";
    mHead->OnMouseMove(0, GUIPoint{110, 110});
    mHead->OnIdle();
    mHead->OnIdle();
    mHead->OnIdle();
    ASSERT_TRUE(mHead->IsToolTipShown());
    mHead->TakeRedrawRequest();
    mHead->OnKeyDown('A', 'a', 0);
    EXPECT_FALSE(mHead->IsToolTipShown());
    EXPECT_TRUE(mHead->TakeRedrawRequest());
}

// Escape, Return and F5 close an open dialog also when nothing is captured and the pointer
// rests on a control of the dialog that does not take the key.
TEST_F(RoutingTest, EscapeClosesADialogWhereverThePointerRests)
{
    AddBackground();
    Probe* frame = Add("DLOG", GUIRect{300, 300, 500, 400}, 3);
    frame->dialogId = 10;
    Add("KNOB", GUIRect{320, 320, 360, 360});
    for (const int32_t key : {kEscape, kReturn, kF5}) {
        SCOPED_TRACE(key);
        mHead->OpenDialog(GUIPoint{200, 200}, 10, 0);
        ASSERT_EQ(mHead->GetDialogId(), 10);
        mHead->OnMouseMove(0, GUIPoint{330, 330});
        ASSERT_NE(mHead->GetHoverObject(), nullptr);
        ASSERT_EQ(mHead->GetCapturedObject(), nullptr);
        EXPECT_FALSE(mHead->OnKeyDown('A', 'a', 0));
        EXPECT_TRUE(mHead->OnKeyDown(key, 0, 0));
        EXPECT_EQ(mHead->GetDialogId(), 0);
    }
}

// A selection's menu opens on the current choice: the entry of the control's value carries the
// check mark (and no other entry does) and is the highlighted entry.
TEST_F(RoutingTest, MenuOpensWithTheCurrentChoiceCheckedAndHighlighted)
{
    AddBackground();
    Probe* selection = Add("SELE", GUIRect{100, 100, 140, 120});
    selection->leftClickMenu = 315; // the sound types
    selection->descriptor.kind = kParamKindSynth;
    selection->descriptor.group = kParamGroupPart;
    selection->descriptor.index = 12;
    selection->descriptor.menuId = 315;
    selection->descriptor.maximum = 128.0f;
    CUIMenuResource& table = mParameters.GetMenuResource();
    struct Case
    {
        int32_t value;
        int32_t position;
    };
    // Values 2, 1, 5 and 6 at positions 1 to 4; no entry has 0 (nothing marked, the first lit).
    for (const Case c : {Case{5, 3}, Case{1, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.value);
        mHost.value = float(c.value) / 128.0f;
        mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
        CUIMenu& menu = mHead->GetMenu();
        ASSERT_TRUE(menu.IsOpen());
        EXPECT_EQ(menu.GetHighlight(), std::max(c.position, 1));
        table.OpenMenu(315);
        for (int32_t position = 1; position <= 4; ++position) {
            const MenuEntry* entry = table.FindItemAtPosition(position);
            ASSERT_NE(entry, nullptr) << position;
            EXPECT_EQ(entry->state != 0, position == c.position) << position;
        }
        mHead->OnKeyDown(kEscape, 27, 0);
        ASSERT_FALSE(menu.IsOpen());
    }
}

// When the pointer leaves the window nothing stays hovered and the control that showed its
// value goes back to its label; a drag in progress keeps its control.
TEST_F(RoutingTest, LeavingTheWindowEndsTheHover)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    mHead->OnMouseMove(0, GUIPoint{110, 110});
    ASSERT_TRUE(knob->IsActive());
    mHead->OnMouseLeave();
    EXPECT_EQ(mHead->GetHoverObject(), nullptr);
    EXPECT_FALSE(knob->IsActive());
    EXPECT_TRUE(mHead->TakeRedrawRequest());

    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    mHead->OnMouseLeave();
    EXPECT_TRUE(knob->IsActive());
    EXPECT_EQ(mHead->GetCapturedObject(), knob);
}

// The view wants the keyboard only while a menu is open or a text field is typed into.
TEST_F(RoutingTest, KeyboardIsWantedOnlyWhileTyping)
{
    AddBackground();
    Probe* knob = Add("KNOB", GUIRect{100, 100, 140, 140});
    Probe* edit = Add("EDIT", GUIRect{200, 100, 260, 120});
    knob->leftClickMenu = 315;
    EXPECT_FALSE(mHead->WantsKeyboard());
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    ASSERT_TRUE(mHead->GetMenu().IsOpen());
    EXPECT_TRUE(mHead->WantsKeyboard());
    mHead->OnKeyDown(kEscape, 27, 0);
    EXPECT_FALSE(mHead->WantsKeyboard());

    edit->takeKeys = true;
    edit->finishOnKey = true;
    mHead->OnMouseDown(kLeft, GUIPoint{210, 110});
    mHead->OnMouseUp(kLeft, GUIPoint{210, 110});
    EXPECT_TRUE(mHead->WantsKeyboard());
    EXPECT_TRUE(mHead->OnKeyDown(kReturn, 13, 0));
    EXPECT_FALSE(mHead->WantsKeyboard());

    knob->leftClickMenu = 0;
    mHead->OnMouseDown(kLeft, GUIPoint{110, 110});
    mHead->OnMouseUp(kLeft, GUIPoint{110, 110});
    EXPECT_FALSE(mHead->WantsKeyboard());
}

// The page switches read on while they show their page: on each of the three pages its tab
// alone is lit, and the part switch of the part shown.
TEST_F(RoutingTest, TheTabOfThePageShownIsLit)
{
    AddBackground();
    Probe* part = Add("BTTN", GUIRect{150, 10, 206, 34});
    part->descriptor = CIParameter(kParamKindLayout, kParamGroupPage, 140, 0);
    Probe* tabs[3] = {};
    for (int32_t t = 0; t < 3; ++t) {
        tabs[t] = Add("BTTN", GUIRect{216 + 82 * t, 10, 296 + 82 * t, 34});
        tabs[t]->descriptor = CIParameter(kParamKindLayout, kParamGroupPage, 140, 10 + t);
    }
    for (int32_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        mHead->SetPage(page);
        for (int32_t t = 0; t < 3; ++t) {
            uint8_t on = 2;
            ASSERT_TRUE(mHead->GetBoolValue(tabs[t]->descriptor, on));
            EXPECT_EQ(on, t == page ? 1 : 0) << "tab " << t;
        }
        uint8_t on = 2;
        ASSERT_TRUE(mHead->GetBoolValue(part->descriptor, on));
        EXPECT_EQ(on, 1);
    }
    // Pressing a tab shows its page and lights it.
    mHead->SetIntValue(tabs[2]->descriptor, 1);
    EXPECT_EQ(mHead->GetPage(), 2);
    uint8_t on = 0;
    ASSERT_TRUE(mHead->GetBoolValue(tabs[2]->descriptor, on));
    EXPECT_EQ(on, 1);
}
