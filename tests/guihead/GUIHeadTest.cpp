// The view manager: the list ordered by layer, hit lookup, full and partial redraws, pages,
// dialogs, the about box, the idle tick and tool tips.
#include <gtest/gtest.h>

#include "GuiHeadFixtures.h"
#include "engine/PIBase.h"
#include "gui/AboutBoxView.h"
#include "gui/GUIObjectFactory.h"

using guitest::NearColour;
using guitest::PaintObject;
using guitest::ViewFixture;

namespace {

// A controller that counts the live ones.
class CountingController : public UIBaseDialog
{
public:
    CountingController() { ++alive; }
    ~CountingController() override { --alive; }
    void Open() override { opened = true; }
    bool opened = false;
    static int alive;
};
int CountingController::alive = 0;

UIBaseDialog* NewCountingController()
{
    return new CountingController;
}

// A dialog frame that records its variant.
class TestFrame : public GUIObject
{
public:
    TestFrame() : GUIObject("DLOG") { }
    void SetVariant(int32_t v, GUIPoint p) override
    {
        variant = v;
        variantPoint = p;
    }
    int32_t variant = -1;
    GUIPoint variantPoint;
};

// An about box that records its background captures.
class TestAboutBox : public GUIObject, public CAboutBoxView
{
public:
    TestAboutBox() : GUIObject("ABOX") { }
    void CaptureBackground() override { ++captures; }
    void ForgetBackground() override { ++forgets; }
    int captures = 0;
    int forgets = 0;
};

class ViewManager : public ViewFixture
{
protected:
    void TearDown() override
    {
        RegisterDialogController(1, nullptr);
        ViewFixture::TearDown();
    }

    TestFrame* AddFrame(int32_t dialogId, GUIRect r)
    {
        auto frame = std::make_unique<TestFrame>();
        frame->dialogId = dialogId;
        frame->x = r.left;
        frame->y = r.top;
        frame->width = r.Width();
        frame->height = r.Height();
        frame->layer = 5;
        return static_cast<TestFrame*>(mHead->AddObject(std::move(frame)));
    }
};

CIParameter PageSwitch(int32_t subIndex)
{
    CIParameter descriptor(1, kParamGroupPage, 140, subIndex);
    return descriptor;
}

} // namespace

// Objects are kept by layer, compared as unsigned, in insertion order within a layer; a layer
// stored as 65535 (or a negative one) sorts last.
TEST_F(ViewManager, ListIsSortedByUnsignedLayerStably)
{
    Add("a2", GUIRect{0, 0, 1, 1}, 2);
    Add("top", GUIRect{0, 0, 1, 1}, 65535);
    Add("b0", GUIRect{0, 0, 1, 1}, 0);
    Add("c2", GUIRect{0, 0, 1, 1}, 2);
    Add("neg", GUIRect{0, 0, 1, 1}, -1);
    Add("d1", GUIRect{0, 0, 1, 1}, 1);
    std::vector<std::string> order;
    for (const auto& object : mHead->GetObjects())
        order.push_back(static_cast<PaintObject&>(*object).name);
    EXPECT_EQ(order, (std::vector<std::string>{"b0", "d1", "a2", "c2", "top", "neg"}));

    // After layers change the list sorts again, keeping the order of equal layers.
    mHead->GetObjects()[0]->layer = 3;
    mHead->SortObjects();
    order.clear();
    for (const auto& object : mHead->GetObjects())
        order.push_back(static_cast<PaintObject&>(*object).name);
    EXPECT_EQ(order, (std::vector<std::string>{"d1", "a2", "c2", "b0", "top", "neg"}));
    EXPECT_EQ(mHead->GetObjects()[1]->owner, mHead.get());
    EXPECT_EQ(mHead->GetObjects()[1]->renderer, &mDc);
}

// The topmost visible object under the point; a press outside every object reaches the page
// background (the first object); glass panes only in layout-edit mode; none for an empty list.
TEST_F(ViewManager, ObjectAtPrefersTheTopAndFallsBackToTheBackground)
{
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{5, 5}), nullptr);
    PaintObject* background = Add("bg", GUIRect{0, 0, 960, 650}, 0);
    PaintObject* low = Add("low", GUIRect{100, 100, 200, 200}, 2);
    PaintObject* high = Add("high", GUIRect{150, 150, 250, 250}, 4);
    PaintObject* glass = Add("glass", GUIRect{100, 100, 300, 300}, 9, 0, "GLSS");
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{120, 120}), low);
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{160, 160}), high);
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{900, 600}), background);
    // The background itself off the page still answers as the fallback.
    background->pageMask = 0;
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{900, 600}), background);
    high->pageMask = 0;
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{160, 160}), low);
    mHead->SetLayoutEditMode(true);
    EXPECT_EQ(mHead->ObjectAt(GUIPoint{160, 160}), glass);
}

// Page switches: from page 4 (part 1, tab 1) sub-index 2 selects page 7 and sub-index 12 page 5;
// the page is applied (redrawn) and open dialogs below 100 close, the about box and higher
// stay.
TEST_F(ViewManager, PageSwitchMath)
{
    struct Case
    {
        int32_t from;
        int32_t subIndex;
        int32_t to;
    };
    const Case cases[] = {
        {4, 2, 7},  {4, 12, 5}, {4, 0, 1},   {4, 10, 3},
        {1, 11, 1}, {0, 3, 9},  {14, 4, 14}, {14, 10, 12},
    };
    PaintObject* object = Add("a", GUIRect{0, 0, 10, 10});
    for (const Case& c : cases) {
        mHead->SetPage(c.from);
        const int before = object->draws;
        EXPECT_FALSE(mHead->SelectPage(PageSwitch(c.subIndex)));
        EXPECT_EQ(mHead->GetPage(), c.to) << c.from << " " << c.subIndex;
        EXPECT_EQ(object->draws, before + 1);
    }
    // Only index 140 switches pages; a page past the masks' bits is refused.
    mHead->SetPage(4);
    CIParameter other(1, kParamGroupPage, 141, 2);
    EXPECT_FALSE(mHead->SelectPage(other));
    EXPECT_EQ(mHead->GetPage(), 4);
    mHead->SelectPage(PageSwitch(40));
    EXPECT_EQ(mHead->GetPage(), 4);

    AddFrame(20, GUIRect{10, 10, 50, 50});
    AddFrame(100, GUIRect{10, 10, 50, 50});
    mHead->OpenDialog(GUIPoint{0, 0}, 20, 0);
    mHead->SelectPage(PageSwitch(1));
    EXPECT_EQ(mHead->GetDialogId(), 0);
    mHead->OpenDialog(GUIPoint{0, 0}, 100, 0);
    mHead->SelectPage(PageSwitch(0));
    EXPECT_EQ(mHead->GetDialogId(), 100);
}

// The parameter interface re-applies the page through the open view: a full redraw of the
// current page.
TEST_F(ViewManager, ParameterInterfaceRefreshesThePage)
{
    CPIBase parameters;
    mHost.parameters = &parameters;
    PaintObject* object = Add("a", GUIRect{0, 0, 10, 10});
    parameters.RefreshPage();
    EXPECT_EQ(object->draws, 0);
    parameters.SetGUIHead(mHead.get());
    parameters.RefreshPage();
    EXPECT_EQ(object->draws, 1);
    mHead->SetPage(4);
    mHead->SelectPage(PageSwitch(2));
    EXPECT_EQ(mHead->GetPage(), 7);
    EXPECT_EQ(object->draws, 3);
    parameters.SetGUIHead(nullptr);
}

// A full redraw draws the visible objects in list order and shows the window; design mode frames
// every object, green when active.
TEST_F(ViewManager, FullRedrawInListOrderWithDesignFrames)
{
    Add("bg", GUIRect{0, 0, 960, 650}, 0, 0x303030);
    PaintObject* a = Add("a", GUIRect{100, 100, 200, 200}, 2, 0x0000C0);
    Add("b", GUIRect{150, 150, 250, 250}, 3, 0xC00000);
    PaintObject* hidden = Add("hidden", GUIRect{400, 400, 450, 450}, 3, 0x00C000);
    hidden->pageMask = 1;
    mHead->Redraw();
    EXPECT_EQ(mLog, (std::vector<std::string>{"draw bg", "draw a", "draw b"}));
    EXPECT_TRUE(NearColour(Screen(120, 120), 0x0000C0));
    EXPECT_TRUE(NearColour(Screen(160, 160), 0xC00000));
    EXPECT_TRUE(NearColour(Screen(420, 420), 0x303030));

    mHead->SetDesignMode(true);
    a->Activate();
    mHead->Redraw();
    EXPECT_TRUE(NearColour(Screen(100, 120), 0x00FF00));
    EXPECT_TRUE(NearColour(Screen(249, 200), GUIHead::kFrameColour));
}

// A partial redraw leaves the background out, draws only what meets the rectangle, clips to it
// and resets the clip.
TEST_F(ViewManager, PartialRedrawClipsAndSkipsTheBackground)
{
    Add("bg", GUIRect{0, 0, 960, 650}, 0, 0x303030);
    Add("a", GUIRect{100, 100, 200, 200}, 2, 0x0000C0);
    Add("b", GUIRect{300, 300, 400, 400}, 2, 0xC00000);
    mHead->RedrawRect(GUIRect{150, 150, 160, 160});
    EXPECT_EQ(mLog, (std::vector<std::string>{"draw a"}));
    EXPECT_TRUE(NearColour(Screen(155, 155), 0x0000C0));
    EXPECT_EQ(Screen(120, 120), 0u); // drawn but outside the rectangle: not shown
    EXPECT_EQ(mDc.GetClipRect(), (GUIRect{0, 0, 10000, 10000}));
    // Touching edges do not meet.
    mLog.clear();
    mHead->RedrawRect(GUIRect{200, 200, 300, 300});
    EXPECT_TRUE(mLog.empty());
}

// A tool tip shows after the mouse rested on an object for one tick, once per object in a row;
// leaving the object hides it with a full redraw at the next tick; a hint shorter than two
// characters shows nothing.
TEST_F(ViewManager, ToolTipAfterOneRestingTick)
{
    PaintObject* a = Add("a", GUIRect{100, 100, 200, 200});
    PaintObject* b = Add("b", GUIRect{300, 100, 400, 200});
    a->hint = "Cutoff";
    b->hint = "x";
    mHead->SetMousePoint(GUIPoint{110, 110});
    mHead->SetHoverObject(a);
    mHead->OnIdle(); // the mouse just arrived
    EXPECT_FALSE(mHead->IsToolTipShown());
    mHead->OnIdle(); // it rested for a tick
    ASSERT_TRUE(mHead->IsToolTipShown());
    const GUIRect tip = mHead->GetToolTipRect();
    EXPECT_EQ(tip.left, 122);
    EXPECT_EQ(tip.top, 130);
    EXPECT_EQ(tip.bottom, 146);
    EXPECT_GT(tip.right, tip.left + 8);
    EXPECT_TRUE(NearColour(Screen(tip.left + 1, tip.top + 1), GUIHead::kTipColour));
    EXPECT_EQ(Screen(tip.left, tip.top), 0u); // the black frame

    // Leaving the object hides the tip; the next tick redraws all.
    mHead->SetHoverObject(nullptr);
    mHead->OnIdle();
    EXPECT_FALSE(mHead->IsToolTipShown());
    // Back on the same object: not shown twice in a row.
    mHead->SetHoverObject(a);
    mHead->OnIdle();
    mHead->OnIdle();
    EXPECT_FALSE(mHead->IsToolTipShown());
    // The short hint of another object shows nothing.
    mHead->SetMousePoint(GUIPoint{310, 110});
    mHead->SetHoverObject(b);
    mHead->OnIdle();
    mHead->OnIdle();
    EXPECT_FALSE(mHead->IsToolTipShown());
    // A moving mouse shows nothing until it rests.
    PaintObject* c = Add("c", GUIRect{500, 100, 600, 200});
    c->hint = "Resonance";
    mHead->SetHoverObject(c);
    mHead->SetMousePoint(GUIPoint{512, 110});
    mHead->OnIdle();
    EXPECT_FALSE(mHead->IsToolTipShown());
    mHead->OnIdle();
    EXPECT_TRUE(mHead->IsToolTipShown());
}

// Near the right edge of the 960-pixel window the tip moves left and ends exactly at x = 960.
TEST_F(ViewManager, ToolTipNearTheRightEdgeEndsAtTheWindowEdge)
{
    PaintObject* a = Add("a", GUIRect{900, 100, 960, 200});
    a->hint = "A rather long description";
    mHead->SetMousePoint(GUIPoint{950, 150});
    mHead->SetHoverObject(a);
    mHead->OnIdle();
    mHead->OnIdle();
    ASSERT_TRUE(mHead->IsToolTipShown());
    const GUIRect tip = mHead->GetToolTipRect();
    EXPECT_EQ(tip.right, 960);
    EXPECT_EQ(tip.top, 170);
    EXPECT_LT(tip.left, 940);
    EXPECT_TRUE(NearColour(Screen(958, 172), GUIHead::kTipColour));
}

// The idle tick: objects' idle steps with the page; a pending redraw instead of them; nothing while
// a menu is open; no idle steps in design mode; invisible objects get none.
TEST_F(ViewManager, IdleTickServesRedrawsAndObjects)
{
    PaintObject* a = Add("a", GUIRect{0, 0, 10, 10});
    PaintObject* hidden = Add("h", GUIRect{0, 0, 10, 10});
    hidden->pageMask = 1;
    mHead->OnIdle();
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(a->lastPage, 1);
    EXPECT_EQ(hidden->idles, 0);
    mHead->RequestRedraw();
    mHead->OnIdle();
    EXPECT_EQ(a->idles, 1);
    EXPECT_EQ(a->draws, 1);
    EXPECT_FALSE(mHead->TakeRedrawRequest());
    CPIBase menus;
    menus.GetMenuResource().BuildMenus();
    mHead->GetMenu().SetMenuTable(&menus.GetMenuResource());
    mHead->GetMenu().Open(&mDc, 10, 10, 3, GUIRect{}, 1);
    ASSERT_TRUE(mHead->IsMenuOpen());
    mHead->RequestRedraw();
    mHead->OnIdle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(a->idles, 1);
    mHead->GetMenu().Close();
    mHead->OnIdle();
    EXPECT_EQ(a->draws, 2);
    mHead->SetDesignMode(true);
    mHead->OnIdle();
    EXPECT_EQ(a->idles, 1);
}

// Opening dialog 10 over dialog 1 closes dialog 1 (its controller deleted) and moves dialog 10's
// objects with its frame to the click + (4, 4); the frame takes the variant and the point.
TEST_F(ViewManager, DialogOverDialogClosesTheFirstAndMovesToTheClick)
{
    ASSERT_TRUE(RegisterDialogController(1, &NewCountingController));
    PaintObject* context = Add("ctx", GUIRect{0, 0, 10, 10});
    mHead->SetContextObject(context);
    AddFrame(1, GUIRect{100, 100, 300, 200});
    PaintObject* propertyField = Add("prop", GUIRect{110, 110, 130, 120});
    propertyField->dialogId = 1;
    TestFrame* frame = AddFrame(10, GUIRect{0, 0, 200, 100});
    PaintObject* modField = Add("mod", GUIRect{20, 30, 60, 40});
    modField->dialogId = 10;

    mHead->OpenDialog(GUIPoint{50, 60}, 1, 0);
    EXPECT_EQ(mHead->GetDialogId(), 1);
    ASSERT_EQ(CountingController::alive, 1);
    auto* controller = static_cast<CountingController*>(mHead->GetDialogController());
    EXPECT_TRUE(controller->opened);
    EXPECT_EQ(controller->owner, context);
    EXPECT_TRUE(propertyField->IsVisible());

    mHead->OpenDialog(GUIPoint{400, 300}, 10, 3);
    EXPECT_EQ(CountingController::alive, 0);
    EXPECT_EQ(mHead->GetDialogId(), 10);
    EXPECT_FALSE(propertyField->IsVisible());
    EXPECT_TRUE(modField->IsVisible());
    EXPECT_EQ(frame->x, 404);
    EXPECT_EQ(frame->y, 304);
    EXPECT_EQ(modField->x, 424);
    EXPECT_EQ(modField->y, 334);
    EXPECT_EQ(frame->variant, 3);
    EXPECT_EQ(frame->variantPoint, (GUIPoint{404, 304}));
    EXPECT_NE(dynamic_cast<UIModulationDialog*>(mHead->GetDialogController()), nullptr);
    EXPECT_TRUE(NearColour(Screen(30, 340 - 306), 0)); // nothing left at the old place

    // Near the window's corner the dialog is clamped inside with its frame's size.
    mHead->OpenDialog(GUIPoint{900, 600}, 10, 0);
    EXPECT_EQ(frame->x, 760);
    EXPECT_EQ(frame->y, 550);
    EXPECT_EQ(modField->x, 780);

    mHead->CloseDialog();
    EXPECT_EQ(mHead->GetDialogId(), 0);
    EXPECT_EQ(mHead->GetDialogController(), nullptr);
}

// A dialog without a controller stays where its frame is and takes the variant; an id without a
// frame opens nothing but closes the open dialog.
TEST_F(ViewManager, DialogsWithoutControllerOrFrame)
{
    TestFrame* recorder = AddFrame(100, GUIRect{30, 40, 130, 140});
    mHead->OpenDialog(GUIPoint{500, 500}, 100, 2);
    EXPECT_EQ(mHead->GetDialogId(), 100);
    EXPECT_EQ(mHead->GetDialogController(), nullptr);
    EXPECT_EQ(recorder->x, 30);
    EXPECT_EQ(recorder->variant, 2);
    mHead->OpenDialog(GUIPoint{0, 0}, 77, 0);
    EXPECT_EQ(mHead->GetDialogId(), 0);
    mHead->MoveDialogObjects(100, GUIPoint{5, -5});
    EXPECT_EQ(recorder->x, 35);
    EXPECT_EQ(recorder->y, 35);
}

// The about box opens and closes with the toggle (capturing and forgetting its background), a
// click on it closes it, nothing happens without one, and opening it over a dialog deletes that
// dialog's controller.
TEST_F(ViewManager, AboutBoxToggles)
{
    mHead->ToggleAboutBox();
    EXPECT_EQ(mHead->GetDialogId(), 0);

    auto box = std::make_unique<TestAboutBox>();
    box->dialogId = GUIHead::kAboutBoxDialog;
    box->x = 300;
    box->y = 200;
    auto* about = static_cast<TestAboutBox*>(mHead->AddObject(std::move(box)));
    EXPECT_EQ(mHead->FindAboutBox(), about);
    mHead->ToggleAboutBox();
    EXPECT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
    EXPECT_EQ(about->captures, 1);
    EXPECT_TRUE(about->IsVisible());
    mHead->ToggleAboutBox();
    EXPECT_EQ(mHead->GetDialogId(), 0);
    EXPECT_EQ(about->forgets, 1);
    EXPECT_FALSE(about->IsVisible());

    mHead->ToggleAboutBox();
    mHead->CloseAboutBoxOnClick();
    EXPECT_EQ(mHead->GetDialogId(), 0);
    mHead->CloseAboutBoxOnClick();
    EXPECT_EQ(mHead->GetDialogId(), 0);

    ASSERT_TRUE(RegisterDialogController(1, &NewCountingController));
    AddFrame(1, GUIRect{10, 10, 100, 100});
    mHead->OpenDialog(GUIPoint{0, 0}, 1, 0);
    ASSERT_EQ(CountingController::alive, 1);
    mHead->ToggleAboutBox();
    EXPECT_EQ(CountingController::alive, 0);
    EXPECT_EQ(mHead->GetDialogController(), nullptr);
    EXPECT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
}

// Deactivating all: every active object, the text-entry ones redrawn; design mode redraws all.
TEST_F(ViewManager, DeactivateAllRedrawsTextEntries)
{
    PaintObject* knob = Add("knob", GUIRect{0, 0, 10, 10}, 2, 0, "KNOB");
    PaintObject* edit = Add("edit", GUIRect{20, 0, 30, 10}, 2, 0, "EDIT");
    PaintObject* idle = Add("idle", GUIRect{40, 0, 50, 10}, 2, 0, "EDTS");
    knob->Activate();
    edit->Activate();
    mHead->DeactivateAll();
    EXPECT_FALSE(knob->IsActive());
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ(knob->draws, 0);
    EXPECT_EQ(edit->draws, 2);
    EXPECT_EQ(idle->draws, 0);
    EXPECT_TRUE(IsEditFieldTag(idle));
    EXPECT_FALSE(IsEditFieldTag(knob));
    EXPECT_FALSE(IsEditFieldTag(nullptr));
    mHead->SetDesignMode(true);
    mHead->DeactivateAll();
    EXPECT_EQ(knob->draws, 1);
}

// Removing an object hands it back and drops every reference the view manager held to it.
TEST_F(ViewManager, RemovedObjectsAreForgotten)
{
    PaintObject* a = Add("a", GUIRect{0, 0, 10, 10});
    mHead->SetHoverObject(a);
    mHead->SetCapturedObject(a);
    mHead->SetContextObject(a);
    std::unique_ptr<GUIObject> taken = mHead->RemoveObject(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(mHead->GetHoverObject(), nullptr);
    EXPECT_EQ(mHead->GetCapturedObject(), nullptr);
    EXPECT_EQ(mHead->GetContextObject(), nullptr);
    EXPECT_TRUE(mHead->GetObjects().empty());
    EXPECT_EQ(mHead->RemoveObject(a), nullptr);
    EXPECT_EQ(mHead->FindObjectByTag("TEST"), nullptr);
}
