// The object base: its defaults, visibility by page and dialog, the hit test, moving and
// clamping, single-object redraws, the idle step with its fade, labels, the MIDI-controller badge
// and the picture.
#include <gtest/gtest.h>

#include <cstring>

#include "GuiHeadFixtures.h"
#include "common/gfx/GLBitmap.h"
#include "common/sys/GlobalData.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIObjectFactory.h"

using guitest::NearColour;
using guitest::PaintObject;
using guitest::ViewFixture;

namespace {

class ObjectBase : public ViewFixture
{ };

} // namespace

// Init puts back every default of the base but the tag and the descriptor's kind.
TEST(GUIObjectDefaults, InitRestoresTheDefaultsAndKeepsTagAndKind)
{
    GUIObject object("KNOB");
    object.descriptor.kind = 1;
    object.descriptor.group = 3;
    object.descriptor.index = 17;
    object.descriptor.defaultValue = 0.9f;
    object.layer = 7;
    object.pageMask = 2;
    object.dialogId = 10;
    object.imageIds[5] = 9;
    object.x = 30;
    object.width = 99;
    object.extras[2] = 4;
    object.shown = 0;
    object.active = 1;
    object.fadeCounter = 3;
    object.Init();

    EXPECT_STREQ(object.GetTag(), "KNOB");
    EXPECT_EQ(object.descriptor.kind, 1);
    EXPECT_EQ(object.descriptor.group, 0);
    EXPECT_EQ(object.descriptor.index, 0);
    EXPECT_FLOAT_EQ(object.descriptor.defaultValue, 0.5f);
    EXPECT_FLOAT_EQ(object.descriptor.step, 0.1f);
    EXPECT_EQ(object.descriptor.active, 1);
    EXPECT_EQ(object.layer, 2);
    EXPECT_EQ(object.pageMask, 0xFFFFFFFFu);
    EXPECT_EQ(object.dialogId, 0);
    EXPECT_EQ(object.imageIds[5], 0);
    EXPECT_EQ(object.GetRect(), (GUIRect{0, 0, 20, 20}));
    EXPECT_EQ(object.extras[2], -1);
    EXPECT_EQ(object.shown, 1);
    EXPECT_FALSE(object.IsActive());
    EXPECT_EQ(object.fadeCounter, -1);
    // The base's answers: no menus, no hint, its descriptor's group and index.
    EXPECT_EQ(object.GetContextMenu(GUIPoint{}), 0);
    EXPECT_EQ(object.GetLeftClickMenu(GUIPoint{}), 0);
    EXPECT_EQ(object.GetHint(GUIPoint{}), nullptr);
    EXPECT_EQ(object.GetBackdrop(), nullptr);
    EXPECT_FALSE(object.HasModulationDialog());
    EXPECT_FALSE(object.OnKeyDown(13, 13, 0));
    EXPECT_FALSE(object.OnMenuCommand(1, 2));
    EXPECT_TRUE(object.Draw().IsEmpty());
    EXPECT_EQ(object.GetParameterMenu(nullptr, GUIPoint{}), 0);
}

// The hit test takes the left and top edges and leaves out the right and bottom ones, and an
// object not visible is never hit.
TEST_F(ObjectBase, HitTestEdges)
{
    PaintObject* object = Add("a", GUIRect{100, 50, 140, 80});
    EXPECT_TRUE(object->HitTest(GUIPoint{100, 50}));
    EXPECT_TRUE(object->HitTest(GUIPoint{139, 79}));
    EXPECT_FALSE(object->HitTest(GUIPoint{140, 50}));
    EXPECT_FALSE(object->HitTest(GUIPoint{100, 80}));
    EXPECT_FALSE(object->HitTest(GUIPoint{99, 50}));
    object->pageMask = 0;
    EXPECT_FALSE(object->HitTest(GUIPoint{100, 50}));
}

// Visibility by the page mask and the dialog id against the current page and the open dialog.
TEST_F(ObjectBase, VisibilityByPageMaskAndDialog)
{
    struct Case
    {
        uint32_t mask;
        int32_t objectDialog;
        int32_t page;
        int32_t openDialog;
        bool visible;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 0, 1, 0, true},
        {1u << 1, 0, 1, 0, true},
        {1u << 2, 0, 1, 0, false},
        {1u << 15, 0, 15, 0, true},
        {0, 0, 1, 0, false},
        {0xFFFFFFFFu, 10, 1, 0, false}, // a dialog's object while the main view shows
        {0xFFFFFFFFu, 10, 1, 1, false}, // ... while another dialog is open
        {0xFFFFFFFFu, 10, 1, 10, true}, // ... while its dialog is open
        {0xFFFFFFFFu, 0, 1, 10, true},  // the main view stays under a dialog
        {1u << 2, 10, 1, 10, false},    // the page mask holds for dialogs too
    };
    PaintObject* object = Add("a", GUIRect{0, 0, 10, 10});
    for (const Case& c : cases) {
        object->pageMask = c.mask;
        object->dialogId = c.objectDialog;
        mHead->SetPage(c.page);
        if (c.openDialog != 0) {
            // A bare frame of the dialog is enough to open it.
            auto frame = std::make_unique<GUIObject>("DLOG");
            frame->dialogId = c.openDialog;
            GUIObject* added = mHead->AddObject(std::move(frame));
            mHead->OpenDialog(GUIPoint{0, 0}, c.openDialog, 0);
            EXPECT_EQ(object->IsVisible(), c.visible)
                << c.mask << " " << c.objectDialog << " " << c.openDialog;
            mHead->CloseDialog();
            mHead->RemoveObject(added);
        } else {
            EXPECT_EQ(object->IsVisible(), c.visible)
                << c.mask << " " << c.objectDialog << " " << c.page;
        }
    }
    // Without a view manager nothing is visible.
    GUIObject loose("TEST");
    EXPECT_FALSE(loose.IsVisible());
}

// The clamp keeps the right and bottom edges inside the 960 x 650 window; left and top are free.
TEST_F(ObjectBase, ClampPositionKeepsRightAndBottomInside)
{
    struct Case
    {
        int32_t x, y, width, height;
        int32_t wantX, wantY;
    };
    const Case cases[] = {
        {900, 10, 100, 20, 860, 10}, {-20, 10, 100, 20, -20, 10}, {859, 10, 100, 20, 859, 10},
        {860, 10, 100, 20, 860, 10}, // touching the edge counts as reaching it
        {10, 640, 20, 20, 10, 630},  {10, -5, 20, 20, 10, -5},
    };
    PaintObject* object = Add("a", GUIRect{0, 0, 10, 10});
    for (const Case& c : cases) {
        object->x = c.x;
        object->y = c.y;
        object->width = c.width;
        object->height = c.height;
        object->ClampPosition();
        EXPECT_EQ(object->x, c.wantX) << c.x;
        EXPECT_EQ(object->y, c.wantY) << c.y;
    }
    object->width = 100;
    object->height = 20;
    EXPECT_EQ(object->ClampToWindow(GUIPoint{950, 700}), (GUIPoint{860, 630}));
}

// A design-mode drag keeps the even-pixel grab point under the mouse and answers the old and new
// rectangles together.
TEST_F(ObjectBase, MoveByFollowsTheDragOffset)
{
    PaintObject* object = Add("a", GUIRect{100, 100, 140, 120});
    object->SetDragOffset(GUIPoint{111, 105});
    EXPECT_EQ(object->dragOffset, (GUIPoint{10, 4}));
    const GUIRect touched = object->MoveBy(GUIPoint{210, 304});
    EXPECT_EQ(object->x, 200);
    EXPECT_EQ(object->y, 300);
    EXPECT_EQ(touched, (GUIRect{100, 100, 240, 320}));
    object->MoveBy(GUIPoint{2000, 304});
    EXPECT_EQ(object->x, 920);
}

// A single-object redraw draws the object and the ones above it that it meets, leaves the
// background alone and does nothing for objects that may not redraw on their own.
TEST_F(ObjectBase, InvalidateRedrawsWhatMeetsTheObject)
{
    PaintObject* background = Add("bg", GUIRect{0, 0, 960, 650}, 0, 0x101010);
    PaintObject* a = Add("a", GUIRect{100, 100, 140, 140}, 2, 0x0000C0);
    PaintObject* over = Add("over", GUIRect{130, 130, 170, 170}, 3, 0x00C000);
    PaintObject* apart = Add("apart", GUIRect{500, 500, 520, 520}, 3, 0xC00000);
    mLog.clear();
    a->Invalidate();
    EXPECT_EQ(mLog, (std::vector<std::string>{"draw a", "draw a", "draw over"}));
    EXPECT_TRUE(NearColour(Screen(105, 105), 0x0000C0));
    EXPECT_TRUE(NearColour(Screen(135, 135), 0x00C000));
    // Outside the redrawn rectangle the window still shows nothing.
    EXPECT_EQ(Screen(510, 510), 0u);
    EXPECT_EQ(apart->draws, 0);

    struct Case
    {
        const char* what;
        void (*change)(GUIObject&);
    };
    const Case refused[] = {
        {"layer 0", [](GUIObject& o) { o.layer = 0; }},
        {"not shown", [](GUIObject& o) { o.shown = 0; }},
        {"page bit clear", [](GUIObject& o) { o.pageMask = 1; }},
        {"other dialog", [](GUIObject& o) { o.dialogId = 10; }},
    };
    for (const Case& c : refused) {
        GUIObject saved("TEST");
        saved.CopyBase(*a);
        c.change(*a);
        mLog.clear();
        a->Invalidate();
        EXPECT_TRUE(mLog.empty()) << c.what;
        a->CopyBase(saved);
    }
    EXPECT_EQ(background->draws, 0);
    (void)over;
}

// An object inside the open dialog redraws the whole view after itself.
TEST_F(ObjectBase, InvalidateInsideADialogRedrawsAll)
{
    auto frame = std::make_unique<GUIObject>("DLOG");
    frame->dialogId = 100;
    frame->x = 300;
    frame->y = 300;
    mHead->AddObject(std::move(frame));
    PaintObject* field = Add("field", GUIRect{310, 310, 330, 330});
    field->dialogId = 100;
    PaintObject* mainView = Add("main", GUIRect{0, 0, 50, 50});
    mHead->OpenDialog(GUIPoint{296, 296}, 100, 0);
    mLog.clear();
    field->Invalidate();
    // The field, the partial redraw, then the full redraw: the page's objects in list order,
    // then the open dialog's.
    EXPECT_EQ(mLog,
              (std::vector<std::string>{"draw field", "draw field", "draw main", "draw field"}));
    (void)mainView;
}

// The idle step: a pending redraw instead of OnIdle, otherwise OnIdle with the page; a fade started
// at 8 runs nine ticks and ends at -1.
TEST_F(ObjectBase, TickRunsIdlePendingRedrawsAndFades)
{
    PaintObject* a = Add("a", GUIRect{10, 10, 30, 30});
    a->Tick(4);
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(a->lastPage, 4);
    a->redrawPending = 1;
    a->Tick(4);
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(a->draws, 2); // its own draw and the partial redraw
    EXPECT_EQ(a->redrawPending, 0);

    // Over a grey page background a shown object fades in: the first step is mostly background,
    // the last the object alone.
    CGLBitmap background;
    ASSERT_TRUE(background.Create(960, 650, 24));
    std::memset(background.GetPixels(), 0x50, size_t(background.GetImageSize()));
    mDc.SetBackground(&background);
    a->fadeCounter = 8;
    a->Tick(1);
    const uint32_t first = Screen(20, 20);
    EXPECT_TRUE(NearColour(first, 0x4A4E51, 3)) << std::hex << first;
    int ticks = 1;
    while (a->fadeCounter >= 0 && ticks < 20) {
        a->Tick(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(a->fadeCounter, -1);
    EXPECT_EQ(a->idles, 1);
    EXPECT_TRUE(NearColour(Screen(20, 20), 0x204060));
    mDc.SetBackground(nullptr);
}

// The design-mode selection frame: the object and a green outline around its rectangle.
TEST_F(ObjectBase, SelectionFrameIsGreenAroundTheObject)
{
    PaintObject* a = Add("a", GUIRect{200, 200, 240, 220}, 2, 0x0000C0);
    a->DrawSelectionFrame();
    EXPECT_TRUE(NearColour(Screen(200, 200), 0x00FF00));
    EXPECT_TRUE(NearColour(Screen(239, 219), 0x00FF00));
    EXPECT_TRUE(NearColour(Screen(220, 210), 0x0000C0));
    mLog.clear();
    a->layer = 0;
    a->DrawSelectionFrame();
    EXPECT_TRUE(mLog.empty());
}

// Labels read a null text as empty; the label box lies under the rectangle, the value label's
// five pixels wider on each side; inside a dialog the background is not restored under them.
TEST_F(ObjectBase, LabelsBoxesAndNullTexts)
{
    PaintObject* a = Add("a", GUIRect{100, 100, 140, 120});
    const int32_t fontHeight = CGLFont::GetFontHeight(0);
    EXPECT_EQ(a->DrawLabel(a->GetRect(), 0, 22, nullptr, false),
              (GUIRect{100, 120, 141, 120 + fontHeight + 1}));
    EXPECT_EQ(a->DrawValueLabel(a->GetRect(), nullptr, nullptr, true),
              (GUIRect{95, 120, 145, 120 + fontHeight + 1}));
    EXPECT_EQ(a->DrawText(a->GetRect(), 2, 2, nullptr, 0xFFFFFF).left, 102);

    // A page background of one colour: a main-view label restores it, a dialog's label does not.
    CGLBitmap background;
    ASSERT_TRUE(background.Create(960, 650, 24));
    std::memset(background.GetPixels(), 0x50, size_t(background.GetImageSize()));
    mDc.SetBackground(&background);
    mDc.SetColor(0x0000FF);
    mDc.FillRect(GUIRect{0, 0, 960, 650}, 1.0f);
    a->DrawLabel(a->GetRect(), 0, 200, "x", false); // text far below: only the box restores
    EXPECT_TRUE(NearColour(a->renderer->GetColor(), GUIObject::kLabelColour));
    mDc.PaintAll(&mWindow);
    EXPECT_TRUE(NearColour(Screen(102, 121), 0x505050));
    mDc.SetColor(0x0000FF);
    mDc.FillRect(GUIRect{0, 0, 960, 650}, 1.0f);
    a->dialogId = 7;
    a->DrawLabel(a->GetRect(), 0, 200, "x", true);
    mDc.PaintAll(&mWindow);
    EXPECT_TRUE(NearColour(Screen(102, 121), 0x0000FF));
    mDc.SetBackground(nullptr);
}

// Typing into the badge: three digits at most, Backspace, Left, Right and Delete, the replace
// mode of a fresh badge, and nothing for a descriptor without the MIDI-controller flag.
TEST_F(ObjectBase, BadgeEditing)
{
    PaintObject* a = Add("a", GUIRect{100, 100, 140, 120});
    EXPECT_FALSE(a->EditMidiBadge(0, '1'));
    a->descriptor.flags = kParamFlagMidiAssignable;

    struct Step
    {
        int32_t key;
        int32_t character;
        bool handled;
        const char* text;
        int32_t cursor;
    };
    const Step steps[] = {
        {'1', '1', true, "1", 1},    {'2', '2', true, "12", 2},  {'7', '7', true, "127", 3},
        {'5', '5', false, "127", 3}, // full
        {37, 0, true, "127", 2},     {8, 8, true, "17", 1},      {39, 0, true, "17", 2},
        {39, 0, true, "17", 2}, // not past the end
        {37, 0, true, "17", 1},      {'4', '4', true, "147", 2}, {'A', 'a', false, "147", 2},
        {46, 0, true, "", 0},        {8, 8, true, "", 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(a->EditMidiBadge(s.key, s.character), s.handled) << s.text;
        EXPECT_STREQ(a->badgeText, s.text);
        EXPECT_EQ(a->badgeCursor, s.cursor) << s.text;
    }
    // A fresh badge (replace mode) empties on the first character typed.
    std::strcpy(a->badgeText, "64");
    a->badgeCursor = 2;
    a->badgeReplace = 1;
    EXPECT_TRUE(a->EditMidiBadge('9', '9'));
    EXPECT_STREQ(a->badgeText, "9");
    EXPECT_EQ(a->badgeReplace, 0);
    // ... and a cursor key only leaves the replace mode.
    a->badgeReplace = 1;
    EXPECT_TRUE(a->EditMidiBadge(37, 0));
    EXPECT_STREQ(a->badgeText, "9");
}

// The badge shows the mapped controller: always while inactive, while active only when the
// mapping changed (so the typed text stays); an unmapped parameter shows an empty badge.
TEST_F(ObjectBase, BadgeTextFollowsTheMapping)
{
    PaintObject* a = Add("a", GUIRect{100, 100, 140, 120});
    a->descriptor.group = 0;
    a->descriptor.index = 24;
    mHost.controllers[{0, 24}] = 74;
    EXPECT_TRUE(a->DrawMidiBadge(GUIPoint{120, 110}).IsEmpty());
    EXPECT_STREQ(a->badgeText, "74");
    EXPECT_EQ(a->badgeController, 74);

    a->Activate();
    std::strcpy(a->badgeText, "1");
    a->DrawMidiBadge(GUIPoint{120, 110});
    EXPECT_STREQ(a->badgeText, "1");
    mHost.controllers.erase({0, 24});
    a->DrawMidiBadge(GUIPoint{120, 110});
    EXPECT_STREQ(a->badgeText, "");
    EXPECT_EQ(a->badgeController, -1);
    // The disc is drawn in the badge colour around the centre.
    mDc.PaintAll(&mWindow);
    EXPECT_TRUE(NearColour(Screen(114, 110), 0x64C8FF, 40));
}

// A new view manager switches the MIDI-controller badges off.
TEST(GUIHeadConstruction, SwitchesBadgesOff)
{
    GlobalData().SetShowMidiController(true);
    GUIHead head;
    EXPECT_FALSE(GlobalData().GetShowMidiController());
}

// The value services the controls use pass through the view manager to the editor host.
TEST_F(ObjectBase, QueryAndSetThroughTheHost)
{
    PaintObject* a = Add("a", GUIRect{0, 0, 10, 10});
    mHost.values[{9, 40}] = 0.25f;
    EXPECT_FLOAT_EQ(a->QueryEngine(9, 40), 0.25f);
    a->SetParameter(50, 1, 0.5f);
    EXPECT_FLOAT_EQ((mHost.values[{50, 1}]), 0.5f);
    GUIObject loose("TEST");
    EXPECT_FLOAT_EQ(loose.QueryEngine(9, 40), 0.0f);
}

// A picture draws its image slot 0 into its rectangle and answers it; an empty slot draws nothing.
TEST_F(ObjectBase, PictureDrawsImageSlotZero)
{
    constexpr int32_t kSlot = 509;
    CGLBitmapCache cache;
    CGLBitmap* image = cache.PrepareUserBitmap(kSlot, "picture test");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->Create(30, 20, 24));
    std::memset(image->GetPixels(), 0x90, size_t(image->GetImageSize()));

    std::unique_ptr<GUIObject> made = CreateGUIObject("PICT");
    made->x = 400;
    made->y = 300;
    made->width = 30;
    made->height = 20;
    GUIObject* picture = mHead->AddObject(std::move(made));
    EXPECT_TRUE(picture->Draw().IsEmpty());
    picture->imageIds[0] = kSlot;
    EXPECT_EQ(picture->Draw(), (GUIRect{400, 300, 430, 320}));
    mDc.PaintAll(&mWindow);
    EXPECT_TRUE(NearColour(Screen(415, 310), 0x909090));
    EXPECT_EQ(Screen(431, 310), 0u);
    cache.FreeUserBitmap(kSlot);
    EXPECT_TRUE(picture->Draw().IsEmpty());
}
