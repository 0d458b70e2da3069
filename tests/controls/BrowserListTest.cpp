// The browser list through a view manager over a small tree model: rows and the selection drawn,
// folders opening with their children scrolled into view and closing again, the scroll bar's
// pages and thumb, the keys, the full redraw after a load, renaming where the model allows it,
// and the factory row that makes the class.
#include <cstdlib>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "common/base/Browser.h"
#include "editor/EditorObjectClasses.h"
#include "editor/GUIBrowser.h"

using namespace controltest;

namespace {

// A folder tree as a list model: rows in pre-order, a folder's children listed when it opens.
class TreeModel : public CBrowser
{
public:
    struct Node
    {
        std::string name;
        std::vector<Node> children; // a folder when it has any
        bool folder = false;
    };
    struct Row
    {
        const Node* node;
        int depth;
    };

    std::vector<Node> top;
    std::vector<Row> rows;
    size_t current = 0;
    int selected = 0;
    int scans = 0;
    bool editable = false;
    std::vector<std::string> loaded;
    std::vector<std::string> renamed;

    void Scan() override
    {
        ++scans;
        rows.clear();
        for (const Node& n : top)
            rows.push_back({&n, 0});
    }
    void First() override { current = 0; }
    void Next() override { ++current; }
    bool AtEnd() override { return current >= rows.size(); }
    bool SelectItem() override
    {
        changed = 1;
        current = std::min(static_cast<size_t>(std::max(selected, 0)), rows.size());
        if (selected < 0 || AtEnd() || rows[current].node->folder)
            return false;
        loaded.push_back(rows[current].node->name);
        return true;
    }
    void SetIndex(int row) override { selected = row; }
    int GetIndex() override { return selected; }
    void Collapse() override
    {
        if (AtEnd())
            return;
        const int depth = rows[current].depth;
        size_t end = current + 1;
        while (end < rows.size() && rows[end].depth > depth)
            ++end;
        rows.erase(rows.begin() + static_cast<long>(current) + 1,
                   rows.begin() + static_cast<long>(end));
    }
    int Expand() override
    {
        if (AtEnd() || !rows[current].node->folder)
            return 0;
        Collapse();
        std::vector<Row> children;
        for (const Node& n : rows[current].node->children)
            children.push_back({&n, rows[current].depth + 1});
        rows.insert(rows.begin() + static_cast<long>(current) + 1, children.begin(),
                    children.end());
        return 0; // as both of the plug-in's models answer
    }
    int Depth() override { return AtEnd() ? 0 : rows[current].depth; }
    bool IsFile() override { return !AtEnd() && !rows[current].node->folder; }
    int ItemCount() override { return static_cast<int>(rows.size()); }
    int ChildCount() override
    {
        if (AtEnd())
            return 0;
        int n = 0;
        for (size_t i = current + 1; i < rows.size() && rows[i].depth > rows[current].depth; ++i)
            n += rows[i].depth == rows[current].depth + 1 ? 1 : 0;
        return n;
    }
    const char* GetName(int column) override
    {
        return column == 0 && !AtEnd() ? rows[current].node->name.c_str() : "";
    }
    bool IsEditable() override { return editable; }
    void SetItemText(int /*column*/, const char* text) override { renamed.emplace_back(text); }
};

TreeModel::Node File(const std::string& name)
{
    return {name, {}, false};
}

TreeModel::Node Folder(const std::string& name, int files)
{
    TreeModel::Node folder{name, {}, true};
    for (int i = 0; i < files; ++i)
        folder.children.push_back(File(name + "/" + std::to_string(i)));
    return folder;
}

class BrowserList : public ::testing::Test
{
protected:
    static constexpr int32_t kX = 100, kY = 100, kWidth = 200;

    void SetUp() override
    {
        RegisterEditorObjectClasses();
        mSurface.CreateOffscreen(960, 650, 24);
        mHead = std::make_unique<GUIHead>(&mSurface, &mHost);
        mHost.browser = &mModel;
    }

    // A list of `rows` visible rows, with a scroll bar picture (16 wide) when asked.
    GUIBrowser& AddList(int32_t rows, bool scrollBar = true)
    {
        std::unique_ptr<GUIObject> object = CreateGUIObject("BRWS");
        object->descriptor = Descriptor(kParamGroupBrowser, 1);
        object->x = kX;
        object->y = kY;
        object->width = kWidth;
        object->height = rows * 16;
        if (scrollBar)
            object->imageIds[GUIBrowser::kImageScrollBar] =
                MakeUserPicture(301, 16, rows * 16, 0x202020);
        object->Setup();
        auto* list = dynamic_cast<GUIBrowser*>(object.get());
        mHead->AddObject(std::move(object));
        return *list;
    }
    void Press(GUIBrowser& list, int32_t row, int32_t dx = 30)
    {
        list.OnMouseDown(kPress, GUIPoint{kX + dx, kY + 16 * row + 4});
        list.OnMouseUp(0, GUIPoint{kX + dx, kY + 16 * row + 4});
    }
    // The names of the visible rows, read the way the list walks the model.
    std::vector<std::string> Shown(GUIBrowser& list)
    {
        std::vector<std::string> names;
        mModel.First();
        for (int i = 0; i < list.FirstRow() && !mModel.AtEnd(); ++i)
            mModel.Next();
        for (int r = 0; r < list.VisibleRows() && !mModel.AtEnd(); ++r, mModel.Next())
            names.emplace_back(mModel.GetName(0));
        return names;
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const uint8_t* p = mSurface.GetSurface()->PixelAddress(x, y);
        return p == nullptr ? 0xFFFFFFFFu
                            : uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }

    CUnifiedDC mSurface;
    RecordingEditorHost mHost;
    TreeModel mModel;
    std::unique_ptr<GUIHead> mHead;
};

} // namespace

TEST_F(BrowserList, FetchesAndScansItsModelOnceAtFirstUse)
{
    // The model is asked for by the descriptor and scanned at the first draw; later draws use
    // it as it is; Setup drops it, so the next draw scans again.
    mModel.top = {File("a"), File("b")};
    GUIBrowser& list = AddList(4);
    EXPECT_EQ(mModel.scans, 0);
    list.Draw();
    list.Draw();
    EXPECT_EQ(mModel.scans, 1);
    list.Setup();
    list.Draw();
    EXPECT_EQ(mModel.scans, 2);
}

TEST_F(BrowserList, DrawsTheSelectedRowOnItsBoxAndTheOthersWithout)
{
    // The selected row's box is filled in the selection colour to the list's right edge less
    // 4; the row under it is not.
    mModel.top = {File("first"), File("second"), File("third")};
    mModel.selected = 1;
    GUIBrowser& list = AddList(4, false);
    list.Draw();
    const int32_t line1 = kY + 5 + 16;
    // A fill lands within one step of its colour in each channel.
    const auto selected = [this](int32_t x, int32_t y) {
        const uint32_t p = Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) -
                         int((GUIBrowser::kSelectedColour >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    EXPECT_TRUE(selected(kX + kWidth - 6, line1));
    EXPECT_FALSE(selected(kX + kWidth - 6, line1 + 16));
    EXPECT_FALSE(selected(kX + kWidth - 3, line1));
}

TEST_F(BrowserList, APressOnAClosedFolderOpensItWithItsChildrenInView)
{
    // Four rows; the folder on the last one opens with five children: the list advances by
    // min(3, 5 + 1 + 3 - 4) = 3 rows, so the folder is the top row and its children follow. A
    // second press closes it and the list comes back to the top.
    mModel.top = {File("a"), File("b"), File("c"), Folder("F", 5), File("z")};
    GUIBrowser& list = AddList(4);
    list.Draw();
    Press(list, 3);
    EXPECT_EQ(mModel.ItemCount(), 10);
    EXPECT_EQ(list.FirstRow(), 3);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"F", "F/0", "F/1", "F/2"}));
    EXPECT_TRUE(mModel.loaded.empty());
    Press(list, 0);
    EXPECT_EQ(mModel.ItemCount(), 5);
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"b", "c", "F", "z"}));
}

TEST_F(BrowserList, AFolderWhoseChildrenFitDoesNotScroll)
{
    mModel.top = {Folder("F", 2), File("z")};
    GUIBrowser& list = AddList(6);
    list.Draw();
    Press(list, 0);
    EXPECT_EQ(list.FirstRow(), 0);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"F", "F/0", "F/1", "z"}));
}

TEST_F(BrowserList, APressOnAFileLoadsItAndAsksForAFullRedraw)
{
    // The model reports the change: the list asks the view manager for a full redraw.
    mModel.top = {File("a"), File("b")};
    GUIBrowser& list = AddList(4);
    list.Draw();
    mHead->TakeRedrawRequest();
    Press(list, 1);
    EXPECT_EQ(mModel.loaded, (std::vector<std::string>{"b"}));
    EXPECT_EQ(mModel.GetIndex(), 1);
    EXPECT_TRUE(mHead->TakeRedrawRequest());
}

TEST_F(BrowserList, APressBelowTheLastItemLoadsNothing)
{
    mModel.top = {Folder("F", 1)};
    GUIBrowser& list = AddList(4);
    list.Draw();
    Press(list, 3);
    EXPECT_TRUE(mModel.loaded.empty());
    EXPECT_EQ(mModel.ItemCount(), 1);
}

TEST_F(BrowserList, ScrollBarPagesAndTheThumbDrags)
{
    // 20 items in 5 rows on an 80-pixel bar: the thumb starts at the top; a press below it
    // moves one page, above it one page back; dragging the thumb 16 pixels moves
    // 20 x 16 / 80 = 4 rows.
    for (int i = 0; i < 20; ++i)
        mModel.top.push_back(File(std::to_string(i)));
    GUIBrowser& list = AddList(5);
    list.Draw();
    const GUIRect bar = list.ScrollRect();
    const int32_t xBar = bar.left + 8;
    list.OnMouseDown(kPress, GUIPoint{xBar, bar.bottom - 3});
    EXPECT_EQ(list.FirstRow(), 5);
    list.OnMouseDown(kPress, GUIPoint{xBar, bar.top + 3});
    EXPECT_EQ(list.FirstRow(), 0);
    const GUIRect thumb = list.ThumbRect();
    ASSERT_FALSE(thumb.IsEmpty());
    list.OnMouseDown(kPress, GUIPoint{xBar, thumb.top + 1});
    list.OnDrag(kPress, GUIPoint{xBar, thumb.top + 17});
    EXPECT_EQ(list.FirstRow(), 4);
    list.OnDrag(kPress, GUIPoint{xBar, thumb.top + 500});
    EXPECT_EQ(list.FirstRow(), 15);
    list.OnMouseUp(0, GUIPoint{xBar, thumb.top - 400});
    EXPECT_EQ(list.FirstRow(), 0);
    // The release ended the drag: a further drag moves nothing.
    list.OnDrag(kPress, GUIPoint{xBar, thumb.top + 40});
    EXPECT_EQ(list.FirstRow(), 0);
    EXPECT_TRUE(mModel.loaded.empty());
}

TEST_F(BrowserList, WithFewerItemsThanRowsTheBarHasNoThumbAndIgnoresPresses)
{
    mModel.top = {File("a"), File("b")};
    GUIBrowser& list = AddList(5);
    list.Draw();
    EXPECT_TRUE(list.ThumbRect().IsEmpty());
    const GUIRect bar = list.ScrollRect();
    list.OnMouseDown(kPress, GUIPoint{bar.left + 8, bar.bottom - 3});
    EXPECT_EQ(list.FirstRow(), 0);
    EXPECT_EQ(list.PressedRow(), -1);
}

TEST_F(BrowserList, PageKeysMoveOneRowAndArrowsMoveTheSelection)
{
    // Page Down and Up scroll one row; Down selects, loads and scrolls the next item in as the
    // last visible row; Up on the first item and Down on the last do nothing.
    for (int i = 0; i < 8; ++i)
        mModel.top.push_back(File(std::to_string(i)));
    GUIBrowser& list = AddList(3);
    list.Draw();
    EXPECT_TRUE(list.OnKeyDown(34, 0, 0));
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_TRUE(list.OnKeyDown(33, 0, 0));
    EXPECT_EQ(list.FirstRow(), 0);

    EXPECT_TRUE(list.OnKeyDown(38, 0, 0)); // Up on the first item
    EXPECT_EQ(mModel.GetIndex(), 0);
    EXPECT_TRUE(mModel.loaded.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list.OnKeyDown(40, 0, 0));
    EXPECT_EQ(mModel.GetIndex(), 3);
    EXPECT_EQ(mModel.loaded, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_TRUE(mHead->TakeRedrawRequest());

    mModel.selected = 7;
    EXPECT_TRUE(list.OnKeyDown(40, 0, 0)); // Down on the last item
    EXPECT_EQ(mModel.GetIndex(), 7);
    EXPECT_EQ(mModel.loaded.size(), 3u);
    EXPECT_TRUE(list.OnKeyDown(13, 0, 0));
    EXPECT_FALSE(list.OnKeyDown('A', 'a', 0));
}

TEST_F(BrowserList, RenamingStartsOnlyWhereTheModelAllowsIt)
{
    // Neither of the plug-in's models allows renaming: a press far right of a name only
    // selects. A model that allows it gets the typed name on Return; the first key typed
    // replaces the whole name; Escape ends without a rename.
    mModel.top = {File("old"), File("other")};
    GUIBrowser& list = AddList(4);
    list.Draw();
    Press(list, 0, 120);
    EXPECT_FALSE(list.IsRenaming());

    mModel.editable = true;
    Press(list, 0, 120);
    ASSERT_TRUE(list.IsRenaming());
    EXPECT_STREQ(list.RenameText(), "old");
    for (char c : std::string("new"))
        EXPECT_TRUE(list.OnKeyDown(c, c, 0));
    EXPECT_TRUE(list.OnKeyDown(8, 0, 0)); // Backspace
    EXPECT_TRUE(list.OnKeyDown('t', 't', 0));
    EXPECT_STREQ(list.RenameText(), "net");
    EXPECT_TRUE(list.OnKeyDown(13, 0, 0));
    EXPECT_FALSE(list.IsRenaming());
    EXPECT_EQ(mModel.renamed, (std::vector<std::string>{"net"}));

    Press(list, 1, 120);
    ASSERT_TRUE(list.IsRenaming());
    EXPECT_TRUE(list.OnKeyDown(27, 0, 0));
    EXPECT_FALSE(list.IsRenaming());
    EXPECT_EQ(mModel.renamed.size(), 1u);
    // A press near the indentation selects without renaming.
    Press(list, 1, 10);
    EXPECT_FALSE(list.IsRenaming());
}

TEST_F(BrowserList, ARenamedTextKeepsAtMost63Characters)
{
    mModel.top = {File("x")};
    mModel.editable = true;
    GUIBrowser& list = AddList(4);
    list.Draw();
    Press(list, 0, 120);
    for (int i = 0; i < 80; ++i)
        list.OnKeyDown('a', 'a', 0);
    EXPECT_EQ(std::string(list.RenameText()).size(), 63u);
}

TEST_F(BrowserList, WithoutAModelNothingIsDrawnOrHandled)
{
    mHost.browser = nullptr;
    GUIBrowser& list = AddList(4);
    EXPECT_TRUE(list.Draw().IsEmpty());
    Press(list, 0);
    EXPECT_FALSE(list.OnKeyDown(40, 0, 0));
}

TEST_F(BrowserList, ACopyCarriesTheListState)
{
    for (int i = 0; i < 10; ++i)
        mModel.top.push_back(File(std::to_string(i)));
    GUIBrowser& list = AddList(4);
    list.Draw();
    list.OnKeyDown(34, 0, 0);
    auto copy = CreateGUIObject("BRWS");
    CopyGUIObject(*copy, list);
    auto& typed = dynamic_cast<GUIBrowser&>(*copy);
    EXPECT_EQ(typed.FirstRow(), 1);
    EXPECT_EQ(typed.VisibleRows(), 4);
    EXPECT_EQ(typed.ListRect(), list.ListRect());
}
