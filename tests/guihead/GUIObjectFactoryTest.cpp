// The object factory: every row of the tag table, creation by tag and type id (classes that have
// not registered keep their tag), copies by the target's tag, and the dialog controllers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "GuiHeadFixtures.h"
#include "editor/EditorObjectClasses.h"
#include "editor/UIResynth.h"
#include "engine/PIBase.h"
#include "gui/GUIObjectFactory.h"
#include "gui/GUIPicture.h"
#include "gui/UIPropertiesDialog.h"

namespace {

// A class of the table's "BTTN" row, with one field of its own.
class TestButton : public GUIObject
{
public:
    TestButton() : GUIObject("BTTN") { }
    int own = 0;
};

class CountedController : public UIBaseDialog
{
public:
    CountedController() { ++alive; }
    ~CountedController() override { --alive; }
    static int alive;
};
int CountedController::alive = 0;

} // namespace

// The table: 21 rows, unique four-character tags and unique type ids, "BKGD" without one.
TEST(GUIObjectFactory, TableRowsAreWellFormed)
{
    std::set<std::string> tags;
    std::set<int32_t> ids;
    for (const GUIObjectRow& row : kGUIObjectRows) {
        EXPECT_EQ(std::strlen(row.tag), 4u) << row.tag;
        EXPECT_TRUE(tags.insert(row.tag).second) << row.tag;
        // Creation by type id and by tag meet.
        if (row.typeId != 0) {
            EXPECT_TRUE(ids.insert(row.typeId).second) << row.tag;
            EXPECT_STREQ(GetGUIObjectTag(row.typeId), row.tag);
        }
    }
    EXPECT_EQ(tags.size(), 21u);
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_STREQ(GetGUIObjectTag(1), "KNOB");
    EXPECT_STREQ(GetGUIObjectTag(59), "CATB");
}

// Every tag of the table creates an object that keeps its tag, with Init's defaults; tags outside
// the table (and "EDTB", "GLSS") create pictures tagged "PICT".
TEST(GUIObjectFactory, CreationByTagKeepsTheRowsTag)
{
    for (const GUIObjectRow& row : kGUIObjectRows) {
        std::unique_ptr<GUIObject> object = CreateGUIObject(row.tag);
        ASSERT_TRUE(object) << row.tag;
        EXPECT_STREQ(object->GetTag(), row.tag);
        EXPECT_EQ(object->GetRect(), (GUIRect{0, 0, 20, 20}));
        EXPECT_EQ(object->layer, 2);
    }
    for (const char* tag : {"XXXX", "EDTB", "GLSS", "knob"}) {
        std::unique_ptr<GUIObject> object = CreateGUIObject(tag);
        ASSERT_TRUE(object) << tag;
        EXPECT_STREQ(object->GetTag(), "PICT") << tag;
        EXPECT_NE(dynamic_cast<GUIPicture*>(object.get()), nullptr) << tag;
    }
    EXPECT_NE(dynamic_cast<GUIPicture*>(CreateGUIObject("PICT").get()), nullptr);
}

// Type ids outside the table name "----" and create pictures.
TEST(GUIObjectFactory, UnknownTypeIdsGivePictures)
{
    for (int32_t id : {2, 0, -1, 4, 53, 60, 1000}) {
        EXPECT_STREQ(GetGUIObjectTag(id), "----") << id;
        std::unique_ptr<GUIObject> object = CreateGUIObjectOfType(id);
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->GetTag(), "PICT") << id;
    }
    EXPECT_STREQ(CreateGUIObjectOfType(18)->GetTag(), "DLOG");
}

// The editor's registered classes are built by their tags; the resynthesis view is one.
TEST(GUIObjectFactory, RegisteredClassesAreBuilt)
{
    RegisterEditorObjectClasses();
    std::unique_ptr<GUIObject> view = CreateGUIObject("RSYN");
    ASSERT_NE(dynamic_cast<CUIResynth*>(view.get()), nullptr);
    EXPECT_EQ(view->layer, 2); // Init ran

    // The parameter interface reaches the real view through the view manager: the pole-zero
    // filter type switches it.
    GUIHead head;
    auto* resynth = static_cast<CUIResynth*>(head.AddObject(std::move(view)));
    CPIBase parameters;
    parameters.SetGUIHead(&head);
    parameters.CheckFilterView(0, 149, 8.0f / 128.0f);
    EXPECT_EQ(resynth->GetViewMode(), CUIResynth::kViewModePoleZero);
    EXPECT_TRUE(head.TakeRedrawRequest());
    parameters.SetGUIHead(nullptr);

    EXPECT_FALSE(RegisterGUIObjectClass<TestButton>("ZZZZ"));
}

// Copies by the target's tag: base copies for text fields, pictures and readouts; the class's
// own copy for registered classes; nothing for the page background, dialog frames, about boxes
// and tags outside the table.
TEST(GUIObjectFactory, CopyFollowsTheTargetsTag)
{
    auto source = CreateGUIObject("TEXT");
    source->x = 33;
    source->layer = 5;
    source->descriptor.index = 77;
    std::strcpy(source->badgeText, "12");
    auto text = CreateGUIObject("TEXT");
    CopyGUIObject(*text, *source);
    EXPECT_EQ(text->x, 33);
    EXPECT_EQ(text->layer, 5);
    EXPECT_EQ(text->descriptor.index, 77);
    EXPECT_STREQ(text->badgeText, "12");

    for (const char* tag : {"DLOG", "BKGD", "ABOX"}) {
        auto frame = CreateGUIObject(tag);
        auto from = CreateGUIObject(tag);
        from->x = 200;
        from->dialogId = 10;
        CopyGUIObject(*frame, *from);
        EXPECT_EQ(frame->x, 0) << tag;
        EXPECT_EQ(frame->dialogId, 0) << tag;
    }
    // A plain object of a tag outside the table copies nothing.
    GUIObject odd("ODDS");
    CopyGUIObject(odd, *source);
    EXPECT_EQ(odd.x, 0);
    EXPECT_STREQ(odd.GetTag(), "ODDS");

    // A class row before its class registers copies the base; afterwards the class's copy.
    auto plain = CreateGUIObject("BTTN");
    auto plainSource = CreateGUIObject("BTTN");
    plainSource->y = 9;
    CopyGUIObject(*plain, *plainSource);
    EXPECT_EQ(plain->y, 9);
    ASSERT_TRUE(RegisterGUIObjectClass<TestButton>("BTTN"));
    auto button = CreateGUIObject("BTTN");
    auto other = CreateGUIObject("BTTN");
    ASSERT_NE(dynamic_cast<TestButton*>(button.get()), nullptr);
    static_cast<TestButton&>(*other).own = 5;
    other->y = 7;
    CopyGUIObject(*button, *other);
    EXPECT_EQ(static_cast<TestButton&>(*button).own, 5);
    EXPECT_EQ(button->y, 7);
    RegisterGUIObjectClass("BTTN", nullptr, nullptr);
    EXPECT_EQ(dynamic_cast<TestButton*>(CreateGUIObject("BTTN").get()), nullptr);
}

// Dialog controllers: the modulation dialog's does nothing; the properties dialog's is
// UIPropertiesDialog unless a class is registered in its place; every other id has none.
TEST(GUIObjectFactory, DialogControllersById)
{
    std::unique_ptr<UIBaseDialog> modulation = CreateDialogController(10);
    ASSERT_NE(dynamic_cast<UIModulationDialog*>(modulation.get()), nullptr);
    float out = 0.0f;
    CIParameter field;
    EXPECT_FALSE(modulation->GetValue(field, &out));
    EXPECT_FALSE(modulation->SetValue(field, &out, 4));
    for (int32_t id : {0, 2, 100, 500, -1})
        EXPECT_FALSE(CreateDialogController(id)) << id;

    EXPECT_NE(dynamic_cast<UIPropertiesDialog*>(CreateDialogController(1).get()), nullptr);
    EXPECT_FALSE(RegisterDialogController(
        100, [] { return static_cast<UIBaseDialog*>(new CountedController); }));
    ASSERT_TRUE(RegisterDialogController(
        1, [] { return static_cast<UIBaseDialog*>(new CountedController); }));
    {
        std::unique_ptr<UIBaseDialog> properties = CreateDialogController(1);
        EXPECT_TRUE(properties);
        EXPECT_EQ(CountedController::alive, 1);
    }
    EXPECT_EQ(CountedController::alive, 0);
    RegisterDialogController(1, nullptr);
    EXPECT_NE(dynamic_cast<UIPropertiesDialog*>(CreateDialogController(1).get()), nullptr);
}
