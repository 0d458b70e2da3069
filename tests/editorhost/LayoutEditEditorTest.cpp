// Layout editing in the plug-in's editor on the installed layout: a knob created, bound and
// given a picture through our properties dialog is in the layout file after save-and-leave and
// comes back when the editor opens again; without layout-edit mode the file is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/GUIBackground.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/UIPropertiesDialog.h"
#include "pen/BmpBytes.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSynth.h"

namespace {

constexpr int32_t kTypeKnob = 1;
constexpr int32_t kItemProperties = 50;
constexpr int32_t kItemSaveAndLeave = 60;
constexpr int32_t kKeyReturn = 13;
constexpr GUIPoint kKnobPlace{300, 420};

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The object records of a layout file (after its pictures' "IEND"), 96 bytes each.
std::vector<std::vector<char>> ObjectRecords(const std::vector<char>& file)
{
    static const char kEnd[4] = {'I', 'E', 'N', 'D'};
    const auto end = std::search(file.begin(), file.end(), std::begin(kEnd), std::end(kEnd));
    std::vector<std::vector<char>> records;
    if (end == file.end())
        return records;
    for (auto at = end + 4; file.end() - at >= 96; at += 96)
        records.emplace_back(at, at + 96);
    return records;
}

void PutWord(std::vector<char>& record, int word, uint16_t value)
{
    record[4 + 2 * word] = static_cast<char>(value & 0xFF);
    record[4 + 2 * word + 1] = static_cast<char>(value >> 8);
}

class LayoutEditEditor : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        mLayoutPath = mFolder.DataFolder() + GUIResource::kFileName;
        mInstalled = ReadAll(mLayoutPath);
        ASSERT_FALSE(mInstalled.empty());
        ASSERT_TRUE(mSynth.Open());
    }
    void TearDown() override { mSynth.Close(); }

    GUIHead* OpenEditor()
    {
        EXPECT_EQ(mSynth.Dispatch(effEditOpen), 1);
        mSynth.Dispatch(effEditIdle);
        return mSynth.Synth().GetEditorHost()->GetViewManager();
    }
    void CloseEditor() { mSynth.Dispatch(effEditClose); }
    // The page's background, where a right click opens the layout menu.
    static GUIBackground* PageOf(GUIHead& head)
    {
        return dynamic_cast<GUIBackground*>(head.FindObjectByTag("BKGD"));
    }
    // Opens the editor and switches layout-edit mode on through the help menu's handler (value 4)
    // of the page; null, with a failure, when the editor has no page or the mode stays off.
    GUIHead* OpenInLayoutEditMode()
    {
        GUIHead* head = OpenEditor();
        GUIBackground* page = head != nullptr ? PageOf(*head) : nullptr;
        if (page == nullptr) {
            ADD_FAILURE() << "the editor has no page";
            return nullptr;
        }
        page->OnMenuCommand(GUIBackground::kHelpMenu, GUIBackground::kHelpLayoutEdit);
        if (!head->IsLayoutEditMode()) {
            ADD_FAILURE() << "layout-edit mode stayed off";
            return nullptr;
        }
        return head;
    }
    // Points the layout menu at the page at `point`, as a right click there does.
    static void RightClickPage(GUIHead& head, GUIPoint point)
    {
        head.SetContextObject(PageOf(head));
        head.SetContextPoint(point);
    }

    // The first object of the open dialog bound to the properties field (index, sub-index).
    static GUIObject* DialogField(GUIHead& head, int32_t index, int32_t subIndex)
    {
        for (const auto& object : head.GetObjects())
            if (object->dialogId == 1 && object->descriptor.group == 4 &&
                object->descriptor.index == index && object->descriptor.subIndex == subIndex)
                return object.get();
        ADD_FAILURE() << "no field " << index << "/" << subIndex;
        return nullptr;
    }
    static GUIPoint Centre(const GUIObject& o)
    {
        return GUIPoint{o.x + o.width / 2, o.y + o.height / 2};
    }
    static void Click(GUIHead& head, const GUIObject* o)
    {
        ASSERT_NE(o, nullptr);
        head.OnMouseDown(GUIObject::kMouseLeft, Centre(*o));
        head.OnMouseUp(GUIObject::kMouseLeft, Centre(*o));
    }
    // Clicks a number field and types the text, then Return, as a user does.
    static void TypeInto(GUIHead& head, int32_t subIndex, const std::string& text)
    {
        GUIObject* field = DialogField(head, 1, subIndex);
        Click(head, field);
        for (char c : text)
            head.OnKeyDown(c, c, 0);
        head.OnKeyDown(kKeyReturn, kKeyReturn, 0);
    }
    static GUIObject* KnobAtPlace(GUIHead& head)
    {
        for (const auto& object : head.GetObjects())
            if (object->HasTag("KNOB") && object->x == kKnobPlace.x && object->y == kKnobPlace.y)
                return object.get();
        return nullptr;
    }

    std::string mLayoutPath;
    std::vector<char> mInstalled;
    TestSynth mSynth;
};

// Layout-edit mode switched on through the help menu's handler (value 4): a knob is created,
// bound to the cutoff and given a picture in the properties dialog, saved with value 60; the
// editor opened again shows it with its binding and picture read from the file.
TEST_F(LayoutEditEditor, KnobMadeInLayoutEditModeIsInTheSavedLayout)
{
    ScriptedFileDialogs dialogs;
    const std::string picture = mFolder.Root() + "/ring.bmp";
    WriteFile(picture, MakeBmp(26, 24, 24, [](int x, int) { return Rgb{uint8_t(x * 9), 40, 90}; }));
    dialogs.QueueChoice(picture);

    GUIHead* head = OpenInLayoutEditMode();
    ASSERT_NE(head, nullptr);
    RightClickPage(*head, GUIPoint{kKnobPlace.x + 1, kKnobPlace.y + 1});
    head->OnLayoutMenu(kTypeKnob);
    GUIObject* knob = KnobAtPlace(*head);
    ASSERT_NE(knob, nullptr);

    head->SetContextObject(knob);
    head->SetContextPoint(kKnobPlace);
    head->OnParameterMenu(kItemProperties);
    ASSERT_EQ(head->GetDialogId(), 1);
    ASSERT_NE(dynamic_cast<UIPropertiesDialog*>(head->GetDialogController()), nullptr);
    TypeInto(*head, 7, "0");
    TypeInto(*head, 8, "2");
    TypeInto(*head, 9, "0");
    Click(*head, DialogField(*head, 1, 100));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    Click(*head, DialogField(*head, 0, 1)); // OK
    EXPECT_EQ(head->GetDialogId(), 0);
    EXPECT_EQ(knob->descriptor.index, 2);
    const int32_t imageId = knob->imageIds[0];
    ASSERT_GT(imageId, 0);
    EXPECT_EQ(knob->width, 26);

    head->OnLayoutMenu(kItemSaveAndLeave);
    EXPECT_FALSE(head->IsLayoutEditMode());
    CloseEditor();
    EXPECT_NE(ReadAll(mLayoutPath), mInstalled);

    // The picture must come from the file, not from what this process still holds.
    CGLBitmapCache cache;
    cache.FreeUserBitmap(imageId);
    head = OpenEditor();
    ASSERT_NE(head, nullptr);
    const GUIObject* loaded = KnobAtPlace(*head);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->descriptor.group, 0);
    EXPECT_EQ(loaded->descriptor.index, 2);
    EXPECT_STREQ(loaded->descriptor.name, "Cutoff");
    EXPECT_EQ(loaded->width, 26);
    EXPECT_EQ(loaded->height, 24);
    EXPECT_EQ(loaded->pageMask & 0xFFFFu, 0xFFFFu);
    EXPECT_EQ(loaded->dialogId, 0);
    ASSERT_EQ(loaded->imageIds[0], imageId);
    char name[CGLBitmapCache::kNameSize];
    ASSERT_TRUE(cache.GetUserBitmapName(imageId, name));
    EXPECT_STREQ(name, "ring");
    ASSERT_NE(cache.GetUserBitmap(imageId), nullptr);
    int32_t w = 0, h = 0;
    cache.GetUserBitmap(imageId)->GetSize(w, h);
    EXPECT_EQ(w, 26);
    EXPECT_EQ(h, 24);
    CloseEditor();
    EXPECT_FALSE(ReadAll(mLayoutPath).empty());
}

// Without layout-edit mode, neither the save-and-leave handler nor closing the editor writes
// the installed layout, whatever was changed in the view.
TEST_F(LayoutEditEditor, LayoutFileIsUntouchedWhenTheModeWasNeverOn)
{
    GUIHead* head = OpenEditor();
    ASSERT_NE(head, nullptr);
    ASSERT_FALSE(head->IsLayoutEditMode());
    head->SetContextPoint(kKnobPlace);
    head->OnLayoutMenu(kTypeKnob);
    ASSERT_NE(KnobAtPlace(*head), nullptr);
    head->OnLayoutMenu(kItemSaveAndLeave);
    EXPECT_TRUE(ReadAll(mLayoutPath) == mInstalled);
    CloseEditor();
    EXPECT_TRUE(ReadAll(mLayoutPath) == mInstalled);
}

// Layout-edit mode switched on and left, in and out of design mode, with a dialog opened and
// closed: the layout file stays byte for byte as it was, whether the mode is left with value
// 60 or the editor is closed in it.
TEST_F(LayoutEditEditor, EnteringAndLeavingTheModeLeavesTheFileAsItWas)
{
    for (const bool leaveWithSave : {false, true}) {
        GUIHead* head = OpenInLayoutEditMode();
        ASSERT_NE(head, nullptr);
        RightClickPage(*head, kKnobPlace);
        head->OnLayoutMenu(49); // design mode on and off
        head->OnLayoutMenu(49);
        head->OnLayoutMenu(kItemProperties);
        head->CloseDialog();
        mSynth.Dispatch(effEditIdle);
        if (leaveWithSave)
            head->OnLayoutMenu(kItemSaveAndLeave);
        CloseEditor();
        EXPECT_TRUE(ReadAll(mLayoutPath) == mInstalled) << "leave with save " << leaveWithSave;
    }
}

// A change in layout-edit mode writes the file; every object that was not changed is written
// as it was read, bindings the parameter table does not know included (the page background,
// the keyboard, the resynthesis view and the dialog frames).
TEST_F(LayoutEditEditor, SavedLayoutKeepsEveryOtherObjectAsItWasRead)
{
    const auto records = [](const std::string& path) {
        GUIHead head;
        head.SetLayoutEditMode(true);
        head.LoadLayoutFrom(path);
        std::vector<std::vector<int32_t>> out;
        for (const auto& o : head.GetObjects()) {
            int32_t group = 0, index = 0, subIndex = 0;
            o->GetBinding(group, index, subIndex);
            std::vector<int32_t> r = {o->tag[0],   o->tag[1], o->tag[2],
                                      o->tag[3],   group,     index,
                                      subIndex,    o->x,      o->y,
                                      o->width,    o->height, static_cast<int32_t>(o->pageMask),
                                      o->dialogId, o->layer};
            r.insert(r.end(), std::begin(o->extras), std::end(o->extras));
            out.push_back(r);
        }
        return out;
    };
    const auto before = records(mLayoutPath);
    ASSERT_FALSE(before.empty());

    GUIHead* head = OpenInLayoutEditMode();
    ASSERT_NE(head, nullptr);
    RightClickPage(*head, kKnobPlace);
    head->OnLayoutMenu(kTypeKnob);
    ASSERT_NE(KnobAtPlace(*head), nullptr);
    CloseEditor();
    ASSERT_FALSE(ReadAll(mLayoutPath) == mInstalled);

    auto after = records(mLayoutPath);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The new knob is the only record that was not there before.
    for (const auto& r : before) {
        const auto found = std::find(after.begin(), after.end(), r);
        EXPECT_NE(found, after.end())
            << "tag " << char(r[0]) << char(r[1]) << char(r[2]) << char(r[3]) << " bound " << r[4]
            << "/" << r[5] << "/" << r[6] << " at " << r[7] << "," << r[8];
        if (found != after.end())
            after.erase(found);
    }
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][7], kKnobPlace.x);
}

// A changed layout writes every record it did not change word for word as the file held it,
// the page background's size and layer, reserved words, positions above 65000 and image ids of
// no slot included; the object changed keeps every word but the one changed.
TEST_F(LayoutEditEditor, AChangeWritesEveryOtherWordAsTheFileHeldIt)
{
    // The installed layout with odd words in the background's record and a knob's.
    std::vector<char> file = mInstalled;
    std::vector<std::vector<char>> records = ObjectRecords(file);
    ASSERT_FALSE(records.empty());
    const size_t first = file.size() - 96 * records.size();
    const auto tagged = [&](const char* tag) {
        for (size_t i = 0; i < records.size(); ++i)
            if (std::equal(tag, tag + 4, records[i].begin()))
                return i;
        return records.size();
    };
    const size_t background = tagged("BKGD");
    const size_t knob = tagged("KNOB");
    ASSERT_LT(background, records.size());
    ASSERT_LT(knob, records.size());
    PutWord(records[background], 5, 800);     // width
    PutWord(records[background], 6, 600);     // height
    PutWord(records[background], 9, 3);       // layer
    PutWord(records[background], 14, 0x1234); // reserved
    PutWord(records[background], 45, 600);    // an image id of no slot
    PutWord(records[knob], 20, 0);            // reserved
    PutWord(records[knob], 44, 1000);         // an image id of no slot
    for (size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].begin(), records[i].end(), file.begin() + first + 96 * i);
    WriteFile(mLayoutPath, std::vector<uint8_t>(file.begin(), file.end()));

    // Layout-edit mode: the knob moved to x 123 through the properties dialog, then closed.
    GUIHead* head = OpenInLayoutEditMode();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(PageOf(*head)->width, 960);
    const auto word = [&](const std::vector<char>& r, int w) {
        return static_cast<int32_t>(static_cast<uint8_t>(r[4 + 2 * w]) |
                                    static_cast<uint8_t>(r[5 + 2 * w]) << 8);
    };
    GUIObject* moved = nullptr;
    for (const auto& object : head->GetObjects())
        if (object->HasTag("KNOB") && object->x == word(records[knob], 3) &&
            object->y == word(records[knob], 4))
            moved = object.get();
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved->x, 123);
    head->SetContextObject(moved);
    head->SetContextPoint(GUIPoint{moved->x, moved->y});
    head->OnParameterMenu(kItemProperties);
    ASSERT_EQ(head->GetDialogId(), 1);
    TypeInto(*head, 1, "123");
    Click(*head, DialogField(*head, 0, 1)); // OK
    ASSERT_EQ(moved->x, 123);
    CloseEditor();

    const std::vector<std::vector<char>> after = ObjectRecords(ReadAll(mLayoutPath));
    ASSERT_EQ(after.size(), records.size());
    std::vector<char> expected = records[knob];
    PutWord(expected, 3, 123);
    size_t changed = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == knob)
            continue;
        EXPECT_NE(std::find(after.begin(), after.end(), records[i]), after.end())
            << "record " << i << " (" << std::string(records[i].data(), 4) << ") as read";
    }
    for (const auto& r : after)
        changed += std::find(records.begin(), records.end(), r) == records.end() ? 1 : 0;
    EXPECT_EQ(changed, 1u);
    EXPECT_NE(std::find(after.begin(), after.end(), expected), after.end())
        << "the moved knob differs only in its x";
}

} // namespace
