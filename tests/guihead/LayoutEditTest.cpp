// Layout editing in the view manager: creating, pasting and deleting objects through the layout
// menu, design-mode selection and dragging, and the properties dialog's fields through the value
// bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GuiHeadFixtures.h"
#include "common/gfx/GLBitmap.h"
#include "editor/EditorObjectClasses.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UIPropertiesDialog.h"
#include "pen/BmpBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/UserBitmapSlots.h"
#include "tables/ParameterTable.h"

namespace {

using guitest::PaintObject;

constexpr int32_t kItemDesignMode = 49;
constexpr int32_t kItemProperties = 50;
constexpr int32_t kItemDelete = 51;
constexpr int32_t kItemCopy = 55;
constexpr int32_t kItemPaste = 56;
constexpr int32_t kTypeKnob = 1;
constexpr uint32_t kLeft = GUIObject::kMouseLeft;
constexpr uint32_t kShift = GUIObject::kMouseShift;

class LayoutEdit : public guitest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        BuildParameterTable();
        RegisterEditorObjectClasses();
        FreeAllUserBitmaps();
        mHead->SetLayoutEditMode(true);
        mBackground = Add("background", GUIRect{0, 0, kWidth, kHeight}, 0, 0x102030, "BKGD");
    }
    void TearDown() override
    {
        FreeAllUserBitmaps();
        ViewFixture::TearDown();
    }

    // The frame of the properties dialog, so that dialog 1 opens.
    PaintObject* AddPropertiesFrame()
    {
        PaintObject* frame = Add("frame", GUIRect{0, 0, 400, 200}, 3, 0x808080, "DLOG");
        frame->dialogId = 1;
        return frame;
    }

    // A .bmp of the size in the temporary folder; answers its path.
    std::string WriteBmp(const std::string& name, int32_t w, int32_t h)
    {
        const std::string path = mTemp.Root() + "/" + name + ".bmp";
        WriteFile(path, MakeBmp(w, h, 24, [](int, int) { return Rgb{200, 100, 50}; }));
        return path;
    }
    // A user picture slot holding a small picture.
    int32_t LoadSlot(const std::string& name)
    {
        CGLBitmapCache cache;
        const int32_t id = cache.LoadUserBitmap(name.c_str(), WriteBmp(name, 4, 2).c_str());
        EXPECT_GT(id, 0);
        return id;
    }

    // A field of the properties dialog by its descriptor keys (group 4).
    static const CIParameter& Field(int32_t index, int32_t subIndex)
    {
        const CIParameter* field = FindParameter(4, index, subIndex);
        EXPECT_NE(field, nullptr) << index << "/" << subIndex;
        static const CIParameter none;
        return field != nullptr ? *field : none;
    }
    // What the field shows (its value text through the bridge), without padding.
    std::string Shows(int32_t subIndex)
    {
        char text[GUIHead::kTextBufferSize] = {};
        mHead->FormatParameterValue(Field(1, subIndex), text, sizeof text);
        std::string s = text;
        s.erase(0, s.find_first_not_of(' '));
        return s;
    }
    void Type(int32_t subIndex, const char* text)
    {
        mHead->SetParameterText(Field(1, subIndex), text);
    }
    void PressOk() { mHead->SetIntValue(Field(0, 1), 1); }
    void PressCancel() { mHead->SetIntValue(Field(0, 2), 1); }
    // Right click on the object in layout-edit mode, then the item of its layout menu.
    void ChooseForObject(GUIObject* object, int32_t item)
    {
        mHead->SetContextObject(object);
        mHead->SetContextPoint(GUIPoint{object->x, object->y});
        mHead->OnLayoutMenu(item);
    }

    TempDataFolder mTemp;
    PaintObject* mBackground = nullptr;
};

// Created objects stand at the context point made even, on every page, in the main view; while
// a dialog is open they join it at layer 11, and the list stays in layer order. A value that is
// no type id makes a picture.
TEST_F(LayoutEdit, CreatedObjectsStandAtTheEvenPointAndJoinAnOpenDialog)
{
    const struct
    {
        int32_t value;
        const char* tag;
    } cases[] = {{kTypeKnob, "KNOB"}, {3, "SLDR"}, {8, "EDIT"}, {999, "PICT"}, {0, "PICT"}};
    for (const auto& c : cases) {
        mHead->SetContextPoint(GUIPoint{101, 57});
        mHead->OnLayoutMenu(c.value);
        const GUIObject* created = mHead->GetObjects().back().get();
        EXPECT_TRUE(created->HasTag(c.tag)) << c.value;
        EXPECT_EQ(created->x, 100) << c.value;
        EXPECT_EQ(created->y, 56) << c.value;
        EXPECT_EQ(created->pageMask, 0xFFFFFFFFu) << c.value;
        EXPECT_EQ(created->dialogId, 0) << c.value;
        EXPECT_EQ(created->owner, mHead.get());
    }

    AddPropertiesFrame();
    PaintObject* top = Add("top", GUIRect{500, 500, 520, 520}, 30);
    mHead->SetContextObject(mBackground);
    mHead->SetContextPoint(GUIPoint{33, 45});
    mHead->OnLayoutMenu(kItemProperties);
    ASSERT_EQ(mHead->GetDialogId(), 1);
    const GUIPoint inside{mHead->GetContextPoint().x + 20, mHead->GetContextPoint().y + 31};
    mHead->SetContextPoint(inside);
    mHead->OnLayoutMenu(kTypeKnob);
    const auto& objects = mHead->GetObjects();
    const GUIObject* knob = objects[objects.size() - 2].get();
    EXPECT_TRUE(knob->HasTag("KNOB"));
    EXPECT_EQ(knob->dialogId, 1);
    EXPECT_EQ(knob->layer, 11);
    EXPECT_EQ(knob->x, inside.x & ~1);
    EXPECT_EQ(knob->y, inside.y & ~1);
    EXPECT_EQ(objects.back().get(), top);
    EXPECT_TRUE(knob->IsVisible());
    mHead->CloseDialog();
    EXPECT_FALSE(knob->IsVisible());
}

// Two objects share one picture and the first also has one of its own: deleting the first
// frees only its own; deleting the second frees the shared one. Every reference to a deleted
// object goes.
TEST_F(LayoutEdit, DeletingFreesOnlyPicturesNoOtherObjectHolds)
{
    const int32_t shared = LoadSlot("shared");
    const int32_t own = LoadSlot("own");
    PaintObject* first = Add("first", GUIRect{10, 10, 30, 30});
    PaintObject* second = Add("second", GUIRect{50, 10, 70, 30});
    first->imageIds[0] = shared;
    first->imageIds[3] = own;
    second->imageIds[5] = shared;
    CGLBitmapCache cache;

    mHead->SetContextObject(first);
    mHead->OnParameterMenu(kItemCopy);
    mHead->SetCapturedObject(first);
    mHead->SetHoverObject(first);
    ChooseForObject(first, kItemDelete);
    EXPECT_EQ(mHead->GetObjects().size(), 2u);
    EXPECT_FALSE(cache.IsUserBitmapFree(shared));
    EXPECT_TRUE(cache.IsUserBitmapFree(own));
    EXPECT_EQ(mHead->GetContextObject(), nullptr);
    EXPECT_EQ(mHead->GetClipboardObject(), nullptr);
    EXPECT_EQ(mHead->GetCapturedObject(), nullptr);
    EXPECT_EQ(mHead->GetHoverObject(), nullptr);

    ChooseForObject(second, kItemDelete);
    EXPECT_TRUE(cache.IsUserBitmapFree(shared));
    EXPECT_EQ(mHead->GetObjects().size(), 1u);

    // Without a context object nothing goes.
    mHead->SetContextObject(nullptr);
    mHead->OnLayoutMenu(kItemDelete);
    EXPECT_EQ(mHead->GetObjects().size(), 1u);
}

// Deleting the object whose properties dialog is open closes the dialog first, so a later OK
// has nothing to write into.
TEST_F(LayoutEdit, DeletingTheEditedObjectClosesItsPropertiesDialog)
{
    AddPropertiesFrame();
    PaintObject* edited = Add("edited", GUIRect{100, 100, 120, 120});
    ChooseForObject(edited, kItemProperties);
    ASSERT_EQ(mHead->GetDialogId(), 1);
    ASSERT_NE(dynamic_cast<UIPropertiesDialog*>(mHead->GetDialogController()), nullptr);
    Type(1, "300");
    mHead->OnParameterMenu(kItemDelete);
    EXPECT_EQ(mHead->GetDialogId(), 0);
    EXPECT_EQ(mHead->GetDialogController(), nullptr);
    PressOk(); // no dialog: nothing happens
    EXPECT_EQ(mHead->GetObjects().size(), 2u);
}

// A pasted object is a copy of the clipboard object standing at the even click position, on
// the current page only and in the main view; without a copied object nothing is pasted.
TEST_F(LayoutEdit, PastedObjectShowsOnlyOnTheCurrentPageInTheMainView)
{
    mHead->SetContextPoint(GUIPoint{200, 200});
    mHead->OnLayoutMenu(kItemPaste);
    EXPECT_EQ(mHead->GetObjects().size(), 1u);

    GUIObject* source = mHead->AddObject(CreateGUIObject("KNOB"));
    source->descriptor = *FindParameter(0, 12, 0);
    source->x = 40;
    source->y = 40;
    source->dialogId = 7;
    source->layer = 5;
    source->imageIds[1] = 3;
    mHead->SetContextObject(source);
    mHead->OnParameterMenu(kItemCopy);
    ASSERT_EQ(mHead->GetClipboardObject(), source);

    mHead->SetPage(2);
    mHead->SetContextPoint(GUIPoint{301, 203});
    mHead->OnLayoutMenu(kItemPaste);
    ASSERT_EQ(mHead->GetObjects().size(), 3u);
    const GUIObject* pasted = mHead->GetObjects().back().get();
    ASSERT_NE(pasted, source);
    EXPECT_TRUE(pasted->HasTag("KNOB"));
    EXPECT_EQ(pasted->x, 300);
    EXPECT_EQ(pasted->y, 202);
    EXPECT_EQ(pasted->pageMask, 1u << 2);
    EXPECT_EQ(pasted->dialogId, 0);
    EXPECT_EQ(pasted->layer, 5);
    EXPECT_EQ(pasted->imageIds[1], 3);
    EXPECT_STREQ(pasted->descriptor.name, "Volume");
    EXPECT_TRUE(pasted->IsVisible());
    mHead->SetPage(1);
    EXPECT_FALSE(pasted->IsVisible());
}

// A rubber band selects the objects of the current page and of the open dialog (the main view
// when none is open) above layer 0 that it meets, never dialog frames; over the background
// alone it selects nothing.
TEST_F(LayoutEdit, RubberBandSelectsWhatItMeetsOnThePageAndInTheView)
{
    mHead->OnLayoutMenu(kItemDesignMode);
    ASSERT_TRUE(mHead->IsDesignMode());
    PaintObject* main = Add("main", GUIRect{100, 100, 140, 140});
    PaintObject* otherPage = Add("other page", GUIRect{200, 100, 240, 140});
    otherPage->pageMask = 1u << 0;
    PaintObject* inDialog = Add("in dialog", GUIRect{300, 100, 340, 140});
    inDialog->dialogId = 1;
    PaintObject* frame = Add("frame", GUIRect{400, 100, 440, 140}, 3, 0x808080, "DLOG");
    PaintObject* low = Add("low", GUIRect{500, 100, 540, 140}, 1);

    const struct
    {
        GUIPoint from, to;
        std::vector<PaintObject*> selected;
    } cases[] = {
        {{10, 300}, {600, 400}, {}},       // the background alone
        {{150, 150}, {90, 90}, {main}},    // dragged up and left
        {{145, 145}, {139, 139}, {main}},  // reaching one pixel into it
        {{140, 90}, {199, 150}, {}},       // the gap between two objects
        {{0, 0}, {959, 649}, {main, low}}, // everything on the page
    };
    for (const auto& c : cases) {
        main->Activate(); // an earlier selection is dropped
        mHead->OnMouseDown(kLeft, c.from);
        mHead->OnMouseMove(kLeft, c.to);
        mHead->OnMouseUp(kLeft, c.to);
        for (PaintObject* o : {main, otherPage, inDialog, frame, low}) {
            const bool expected =
                std::find(c.selected.begin(), c.selected.end(), o) != c.selected.end();
            EXPECT_EQ(o->IsActive(), expected)
                << o->name << " from " << c.from.x << "," << c.from.y;
        }
        EXPECT_FALSE(mBackground->IsActive());
    }
    // In the window the selection is framed in green, the rest in the design-mode grey.
    EXPECT_EQ(Screen(100, 120), GUIObject::kSelectionColour);
    EXPECT_EQ(Screen(400, 120), GUIHead::kFrameColour);
}

// Pressed objects are selected (Shift adds to the selection) and move together with the mouse
// from the even press point, kept inside the window and never at a negative position.
TEST_F(LayoutEdit, DesignModeDragMovesTheSelectionInsideTheWindow)
{
    mHead->OnLayoutMenu(kItemDesignMode);
    PaintObject* a = Add("a", GUIRect{40, 20, 60, 40});
    PaintObject* b = Add("b", GUIRect{100, 20, 130, 50});
    mHead->OnMouseDown(kLeft, GUIPoint{51, 31});
    mHead->OnMouseUp(kLeft, GUIPoint{51, 31});
    mHead->OnMouseDown(kLeft | kShift, GUIPoint{111, 31});
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(b->IsActive());

    const struct
    {
        GUIPoint to;
        GUIPoint a, b;
    } moves[] = {
        {{131, 41}, {61, 31}, {121, 31}},       // the offsets were taken at (110, 30)
        {{30, 5}, {0, 0}, {20, 0}},             // a would leave at the top left
        {{2000, 2000}, {940, 630}, {930, 620}}, // both would leave at the bottom right
    };
    for (const auto& m : moves) {
        mHead->OnMouseMove(kLeft, m.to);
        EXPECT_EQ((GUIPoint{a->x, a->y}), m.a) << m.to.x;
        EXPECT_EQ((GUIPoint{b->x, b->y}), m.b) << m.to.x;
    }
    // Without the button the selection stays.
    mHead->OnMouseMove(0, GUIPoint{300, 300});
    EXPECT_EQ(a->x, 940);
    // A press without Shift selects the pressed object alone.
    mHead->OnMouseDown(kLeft, GUIPoint{935, 625});
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
}

class PropertiesDialog : public LayoutEdit
{
protected:
    void SetUp() override
    {
        LayoutEdit::SetUp();
        AddPropertiesFrame();
        mTarget = mHead->AddObject(CreateGUIObject("KNOB"));
        mTarget->descriptor = *FindParameter(0, 12, 0);
        mTarget->x = 120;
        mTarget->y = 80;
        mTarget->width = 32;
        mTarget->height = 40;
        mTarget->pageMask = 6;
        mTarget->extras[0] = 2;
        mTarget->imageIds[15] = 9;
    }
    void Open()
    {
        ChooseForObject(mTarget, kItemProperties);
        ASSERT_EQ(mHead->GetDialogId(), 1);
    }

    GUIObject* mTarget = nullptr;
};

// The fields show the object's values; typed numbers reach the object only on OK, which closes
// the dialog and applies the binding's descriptor, page mask, layer (in list order), dialog id
// and text style; a number the layout record cannot keep is refused.
TEST_F(PropertiesDialog, FieldsShowTheObjectAndOkAppliesTheEdits)
{
    Open();
    const std::pair<int32_t, const char*> shown[] = {{1, "120"}, {2, "80"}, {3, "32"}, {4, "40"},
                                                     {7, "0"},   {8, "12"}, {9, "0"},  {10, "6"},
                                                     {11, "2"},  {12, "0"}, {20, "2"}, {21, "-1"}};
    for (const auto& [sub, text] : shown)
        EXPECT_EQ(Shows(sub), text) << sub;
    EXPECT_EQ(Shows(100), "<empty>");

    const std::pair<int32_t, const char*> typed[] = {
        {1, "-30"}, {2, "44"}, {3, "33"}, {4, "21"}, {7, "0"},    {8, "2"},      {9, "0"},
        {10, "1"},  {11, "7"}, {12, "0"}, {20, "3"}, {21, "200"}, {22, "70000"}, {23, "0"}};
    for (const auto& [sub, text] : typed)
        Type(sub, text);
    EXPECT_EQ(Shows(1), "120"); // refused
    EXPECT_EQ(mTarget->x, 120); // nothing before OK

    PressOk();
    EXPECT_EQ(mHead->GetDialogId(), 0);
    EXPECT_EQ(mHead->GetDialogController(), nullptr);
    EXPECT_EQ(mTarget->x, 120);
    EXPECT_EQ(mTarget->y, 44);
    EXPECT_EQ(mTarget->width, 33);
    EXPECT_EQ(mTarget->height, 21);
    EXPECT_EQ(mTarget->descriptor.index, 2);
    EXPECT_STREQ(mTarget->descriptor.name, "Cutoff");
    EXPECT_EQ(mTarget->pageMask, 1u);
    EXPECT_EQ(mTarget->layer, 7);
    EXPECT_EQ(mTarget->extras[0], 3);
    EXPECT_EQ(mTarget->extras[1], 200);
    EXPECT_EQ(mTarget->extras[2], -1); // refused
    EXPECT_EQ(mTarget->imageIds[15], 9);
    const auto& objects = mHead->GetObjects();
    for (size_t i = 1; i < objects.size(); ++i)
        EXPECT_LE(uint32_t(objects[i - 1]->layer), uint32_t(objects[i]->layer)) << i;
}

// A page object in a layer above the dialog's, where the dialog opens, neither paints over the
// open dialog nor takes its clicks; with the dialog closed it is on top again.
TEST_F(PropertiesDialog, NothingOfThePagePaintsOverTheOpenDialog)
{
    PaintObject* high = Add("high", GUIRect{100, 60, 300, 160}, 65535, 0x00FF00);
    // Green (the page object) or grey (the dialog's frame) at the point, within rounding.
    const auto colourAt = [this](int32_t x, int32_t y) {
        const uint8_t* p = mHead->GetRenderer()->GetSurface()->PixelAddress(x, y);
        if (p == nullptr)
            return 0u;
        if (p[1] > 240 && p[0] < 16 && p[2] < 16)
            return 0x00FF00u;
        if (std::abs(p[0] - 128) < 4 && std::abs(p[1] - 128) < 4 && std::abs(p[2] - 128) < 4)
            return 0x808080u;
        return 1u;
    };
    const GUIPoint inside{150, 100};
    mHead->Redraw();
    EXPECT_EQ(colourAt(inside.x, inside.y), 0x00FF00u);
    EXPECT_EQ(mHead->ObjectAt(inside), high);

    mHead->SetContextObject(mTarget);
    mHead->OpenDialog(GUIPoint{40, 40}, 1, 0);
    ASSERT_EQ(mHead->GetDialogId(), 1);
    mHead->Redraw();
    EXPECT_EQ(colourAt(inside.x, inside.y), 0x808080u);
    EXPECT_NE(mHead->ObjectAt(inside), high);
    // Nor does its own redraw.
    high->Invalidate();
    EXPECT_EQ(colourAt(inside.x, inside.y), 0x808080u);

    mHead->CloseDialog();
    EXPECT_EQ(colourAt(inside.x, inside.y), 0x00FF00u);
    EXPECT_EQ(mHead->ObjectAt(inside), high);
}

// Every number field takes what the layout record keeps and refuses the rest, keeping its
// value: positions 0..65000, sizes and the page mask 1..65535 (an object without a size or a
// page could never be picked again), binding keys, layer and dialog id 0..65535, the extras
// 16-bit signed.
TEST_F(PropertiesDialog, NumberFieldsRefuseWhatTheRecordCannotKeep)
{
    Open();
    const struct
    {
        int32_t subIndex;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, "99999", "120"},      {1, "65001", "120"},   {1, "65000", "65000"},
        {1, "-1", "65000"},       {1, "0", "0"},         {2, "-5", "80"},
        {2, "649", "649"},        {3, "-5", "32"},       {3, "0", "32"},
        {3, "65536", "32"},       {3, "65535", "65535"}, {4, "1", "1"},
        {7, "-1", "0"},           {7, "65536", "0"},     {8, "65535", "65535"},
        {9, "70000", "0"},        {10, "0", "6"},        {10, "65536", "6"},
        {10, "65535", "65535"},   {11, "65536", "2"},    {11, "65535", "65535"},
        {11, "0", "0"},           {12, "-2", "0"},       {20, "32768", "2"},
        {20, "-32768", "-32768"}, {21, "-32769", "-1"},  {21, "255", "255"},
    };
    for (const auto& c : cases) {
        Type(c.subIndex, c.typed);
        EXPECT_EQ(Shows(c.subIndex), c.shown) << c.subIndex << " typed " << c.typed;
    }
    PressOk();
    EXPECT_EQ(mTarget->x, 0);
    EXPECT_EQ(mTarget->y, 649);
    EXPECT_EQ(mTarget->width, 65535);
    EXPECT_EQ(mTarget->height, 1);
    EXPECT_EQ(mTarget->pageMask, 65535u);
    EXPECT_EQ(mTarget->layer, 0);
    EXPECT_EQ(mTarget->extras[0], -32768);
    EXPECT_EQ(mTarget->extras[1], 255);
}

// Cancel leaves the object as it was; OK with a binding the table does not know gives the
// default descriptor.
TEST_F(PropertiesDialog, CancelKeepsTheObjectAndAnUnknownBindingGivesTheDefaults)
{
    Open();
    Type(1, "500");
    Type(8, "999");
    PressCancel();
    EXPECT_EQ(mHead->GetDialogId(), 0);
    EXPECT_EQ(mTarget->x, 120);
    EXPECT_STREQ(mTarget->descriptor.name, "Volume");

    Open();
    Type(8, "999");
    PressOk();
    const CIParameter defaults;
    EXPECT_EQ(mTarget->descriptor.group, defaults.group);
    EXPECT_EQ(mTarget->descriptor.index, defaults.index);
    EXPECT_EQ(mTarget->descriptor.subIndex, defaults.subIndex);
    EXPECT_EQ(mTarget->descriptor.kind, defaults.kind);
    EXPECT_EQ(mTarget->descriptor.displayType, defaults.displayType);
    EXPECT_EQ(mTarget->descriptor.maximum, defaults.maximum);
    EXPECT_STREQ(mTarget->descriptor.name, defaults.name);
    EXPECT_EQ(mTarget->descriptor.description, nullptr);
    EXPECT_EQ(mTarget->x, 120);
    // The layout file keeps the binding as typed, and the dialog shows it again.
    int32_t group = -1, index = -1, subIndex = -1;
    mTarget->GetBinding(group, index, subIndex);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 999);
    EXPECT_EQ(subIndex, 0);
    Open();
    EXPECT_EQ(Shows(8), "999");
}

// An image field opens the bitmap dialog: the chosen file goes into a user slot whose name the
// field shows, and its size becomes the dialog's width and height; a cancelled dialog or a file
// that is no picture keeps the earlier choice.
TEST_F(PropertiesDialog, ImageFieldImportsTheChosenBitmap)
{
    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(WriteBmp("glow", 10, 6));
    const std::string notAPicture = mTemp.Root() + "/broken.bmp";
    WriteFile(notAPicture, std::vector<uint8_t>{'B', 'M', 1, 2, 3});
    dialogs.QueueChoice(notAPicture);
    dialogs.QueueCancel();
    Open();

    EXPECT_TRUE(mHead->SetTextValue(Field(1, 102), "trigger"));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, "Open bitmap...");
    EXPECT_EQ(Shows(102), "glow");
    EXPECT_EQ(Shows(3), "10");
    EXPECT_EQ(Shows(4), "6");
    EXPECT_FALSE(mHead->SetTextValue(Field(1, 102), "trigger"));
    EXPECT_FALSE(mHead->SetTextValue(Field(1, 102), "trigger"));
    EXPECT_EQ(Shows(102), "glow");

    PressOk();
    CGLBitmapCache cache;
    const int32_t id = mTarget->imageIds[2];
    char name[CGLBitmapCache::kNameSize];
    ASSERT_TRUE(cache.GetUserBitmapName(id, name));
    EXPECT_STREQ(name, "glow");
    int32_t w = 0, h = 0;
    ASSERT_NE(cache.GetUserBitmap(id), nullptr);
    cache.GetUserBitmap(id)->GetSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(mTarget->width, 10);
    EXPECT_EQ(mTarget->height, 6);
}

// Which fields the controller takes and answers: sub-index 6 is accepted without a value, the
// free sub-indices and unknown indices are refused, and without an owner OK changes nothing.
TEST_F(PropertiesDialog, ControllerRefusesFieldsItDoesNotHave)
{
    UIPropertiesDialog controller;
    controller.Open(); // no owner
    alignas(8) char out[CGLBitmapCache::kNameSize] = {};
    const int32_t seven = 7;
    const struct
    {
        int32_t index, subIndex;
        bool taken;
    } cases[] = {{1, 1, true},    {1, 5, false}, {1, 6, true},  {1, 12, true},  {1, 13, false},
                 {1, 19, false},  {1, 20, true}, {1, 23, true}, {1, 24, false}, {1, 99, false},
                 {1, 116, false}, {2, 1, false}, {0, 3, false}};
    for (const auto& c : cases) {
        const CIParameter field(1, 4, c.index, c.subIndex);
        EXPECT_EQ(controller.SetValue(field, &seven, sizeof seven), c.taken)
            << c.index << "/" << c.subIndex;
        EXPECT_EQ(controller.GetValue(field, out), c.taken) << c.index << "/" << c.subIndex;
    }
    // Image fields answer the slot's name even with nothing chosen.
    EXPECT_TRUE(controller.GetValue(CIParameter(1, 4, 1, 115), out));
    EXPECT_STREQ(out, "<empty>");
    // A text for a number field is refused; OK without an owner is harmless.
    EXPECT_FALSE(controller.SetValue(CIParameter(1, 4, 1, 1), "12", 2));
    EXPECT_TRUE(controller.SetValue(CIParameter(1, 4, 0, 1), &seven, 1));
}

// The built-in default layout: the page background, a knob bound to part parameter 1 at
// (100, 100) and the properties dialog, whose frame, number fields, picture names and buttons
// stand where they are given, bound to the dialog's fields; opened on the knob, the dialog
// shows the knob's place.
TEST_F(LayoutEdit, DefaultLayoutHoldsABackgroundAKnobAndThePropertiesDialog)
{
    GUIHead head(mHead->GetRenderer());
    head.BuildDefaultLayout();
    struct Expected
    {
        const char* tag;
        int32_t group, index, subIndex, layer, dialogId;
        GUIRect rect;
    };
    std::vector<Expected> expected = {
        {"BKGD", 0, 0, 0, 0, 0, GUIRect{0, 0, 960, 650}},
        {"KNOB", 0, 1, 0, 2, 0, GUIRect{100, 100, 120, 120}},
        {"DLOG", 0, 0, 0, 10, 1, GUIRect{0, 0, 400, 200}},
    };
    for (int32_t i = 0; i < 4; ++i) {
        expected.push_back({"EDIT", 4, 1, 1 + i, 11, 1, GUIRect{10, 10 + 20 * i, 50, 20 + 20 * i}});
        expected.push_back(
            {"EDIT", 4, 1, 7 + i, 11, 1, GUIRect{10, 90 + 20 * i, 50, 100 + 20 * i}});
    }
    expected.push_back({"EDIT", 4, 1, 11, 11, 1, GUIRect{70, 90, 110, 100}});
    expected.push_back({"EDIT", 4, 1, 12, 11, 1, GUIRect{70, 110, 110, 120}});
    for (int32_t i = 0; i < 8; ++i) {
        expected.push_back(
            {"TEXT", 4, 1, 100 + i, 11, 1, GUIRect{130, 10 + 20 * i, 250, 20 + 20 * i}});
        expected.push_back(
            {"TEXT", 4, 1, 108 + i, 11, 1, GUIRect{260, 10 + 20 * i, 380, 20 + 20 * i}});
    }
    expected.push_back({"BTTN", 4, 0, 1, 11, 1, GUIRect{10, 175, 50, 190}});
    expected.push_back({"BTTN", 4, 0, 2, 11, 1, GUIRect{60, 175, 100, 190}});

    const auto& objects = head.GetObjects();
    ASSERT_EQ(objects.size(), expected.size());
    for (const Expected& e : expected) {
        const auto found = std::find_if(objects.begin(), objects.end(), [&](const auto& o) {
            int32_t group = -1, index = -1, subIndex = -1;
            o->GetBinding(group, index, subIndex);
            return o->HasTag(e.tag) && group == e.group && index == e.index &&
                   subIndex == e.subIndex && o->dialogId == e.dialogId;
        });
        ASSERT_NE(found, objects.end()) << e.tag << " " << e.index << "/" << e.subIndex;
        const GUIObject& o = **found;
        EXPECT_EQ(o.layer, e.layer) << e.tag << " " << e.index << "/" << e.subIndex;
        const GUIRect r = o.GetRect();
        EXPECT_TRUE(r.left == e.rect.left && r.top == e.rect.top && r.right == e.rect.right &&
                    r.bottom == e.rect.bottom)
            << e.tag << " " << e.index << "/" << e.subIndex;
        EXPECT_EQ(o.owner, &head);
        // Fields and the knob carry their table descriptors; the table has no record for the
        // last picture slot's field, which keeps the default one.
        if ((e.group == 4 && e.subIndex != 115) || o.HasTag("KNOB")) {
            EXPECT_NE(o.descriptor.name, nullptr) << e.tag << " " << e.subIndex;
        }
    }

    GUIObject* knob = head.FindObjectByTag("KNOB");
    head.SetContextObject(knob);
    head.OpenDialog(GUIPoint{200, 200}, 1, 0);
    ASSERT_EQ(head.GetDialogId(), 1);
    ASSERT_NE(dynamic_cast<UIPropertiesDialog*>(head.GetDialogController()), nullptr);
    char text[GUIHead::kTextBufferSize] = {};
    head.FormatParameterValue(Field(1, 1), text, sizeof text);
    EXPECT_EQ(std::string(text).substr(std::string(text).find_first_not_of(' ')), "100");
}

} // namespace
