// The menu table's mechanism: building and publishing, the open-menu walks and the geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/gfx/GLFont.h"
#include "engine/UIMenuResource.h"

namespace {

std::unique_ptr<CUIMenuResource> BuiltTable()
{
    auto table = std::make_unique<CUIMenuResource>();
    table->BuildMenus();
    return table;
}

int32_t LabelPixels(const char* label)
{
    return CGLFont().GetTextWidth(label) / 4;
}

// Expected width of an open menu: the widest item or link label (at least 20 pixels) plus the
// margins on both sides.
int32_t ExpectedWidth(CUIMenuResource& table)
{
    int32_t widest = 20;
    for (MenuEntry* e = table.FirstEntry(); e != nullptr; e = table.NextEntry())
        if (e->kind != kMenuEntrySeparator)
            widest = std::max(widest, LabelPixels(e->label));
    return widest + 32;
}

} // namespace

// Proves nothing is visible before the content is published: every lookup finds nothing.
TEST(UIMenuResource, EmptyUntilPublished)
{
    auto table = std::make_unique<CUIMenuResource>();
    auto expectEmpty = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(table->GetEntryCount(), 0);
        EXPECT_EQ(table->OpenMenu(110), -1);
        EXPECT_EQ(table->openMenuId, 110);
        EXPECT_STREQ(table->GetLabel(110, 1), "error");
        EXPECT_EQ(table->GetMaxValue(110), 0);
        EXPECT_EQ(table->StepValue(110, 3, kMenuKeyDown), 3);
        EXPECT_FALSE(table->SetItem(110, 1, 0, "x"));
        EXPECT_EQ(table->GetEntryValue(1), -1);
    };
    expectEmpty("new table");

    table->BuildEditorMenus();
    table->BuildSoundMenus();
    table->BuildSetupMenus();
    table->BuildArpeggioMenus();
    expectEmpty("built but not published");

    table->BuildDeviceMenus();
    EXPECT_EQ(table->GetEntryCount(), 678);
    EXPECT_STREQ(table->GetLabel(110, 1), "Key");
}

// Proves building twice gives the same table, and rebuilding keeps relabelled texts out.
TEST(UIMenuResource, RebuildGivesTheSameContent)
{
    auto table = BuiltTable();
    EXPECT_TRUE(table->SetItem(10041, 1, 1, "001 Piano"));
    table->BuildMenus();
    EXPECT_EQ(table->GetEntryCount(), 678);
    EXPECT_EQ(table->GetMenuCount(), 69);
    ASSERT_GE(table->OpenMenu(10041), 1);
    EXPECT_STREQ(table->FirstEntry()->label, "001-(empty)");
    EXPECT_EQ(table->FirstEntry()->state, 0);
}

// Proves unknown menus do not open and leave the open record's other fields alone.
TEST(UIMenuResource, OpenMenuOfUnknownIdFails)
{
    auto table = BuiltTable();
    const int32_t first = table->OpenMenu(280);
    ASSERT_GE(first, 1);
    const int32_t width = table->openWidth;
    const int32_t height = table->openHeight;
    for (int32_t id : {9999, 0, -1, 5}) {
        EXPECT_EQ(table->OpenMenu(id), -1) << id;
        EXPECT_EQ(table->openMenuId, id);
        EXPECT_EQ(table->openFirst, first);
        EXPECT_EQ(table->openWidth, width);
        EXPECT_EQ(table->openHeight, height);
    }
}

// Proves the measured size: narrow labels give the 52-pixel minimum, rows are font height + 6,
// separators 6, with 3 pixels above the first row and below the last.
TEST(UIMenuResource, MeasureMenuSizes)
{
    auto table = BuiltTable();
    const int32_t row = CGLFont().GetHeight() + 6;
    EXPECT_EQ(table->GetRowHeight(), row);
    struct Case
    {
        int32_t menuId;
        int32_t rows;
        int32_t separators;
    };
    const Case cases[] = {
        {1076, 8, 0}, {280, 5, 3}, {272, 15, 3},  {110, 11, 1},
        {1, 13, 5},   {407, 1, 0}, {10040, 8, 0},
    };
    for (const Case& c : cases) {
        ASSERT_GE(table->OpenMenu(c.menuId), 1) << c.menuId;
        EXPECT_EQ(table->openHeight, 6 + c.rows * row + c.separators * 6) << c.menuId;
        EXPECT_EQ(table->openWidth, ExpectedWidth(*table)) << c.menuId;
        MenuSize size;
        table->MeasureMenu(size);
        EXPECT_EQ(size.width, table->openWidth);
        EXPECT_EQ(size.height, table->openHeight);
    }

    // "R1" .. "R8" are all narrower than 20 pixels, so the rhythm menu has the minimum width.
    ASSERT_GE(table->OpenMenu(1076), 1);
    for (MenuEntry* e = table->FirstEntry(); e != nullptr; e = table->NextEntry())
        ASSERT_LT(LabelPixels(e->label), 20) << e->label;
    EXPECT_EQ(table->openWidth, 52);

    // A long label widens the menu: 312 holds "Show waterfall spectrum".
    ASSERT_GE(table->OpenMenu(312), 1);
    EXPECT_EQ(table->openWidth, LabelPixels("Show waterfall spectrum") + 32);
}

// Proves rows are laid out in menu order and that the text pass puts each row's text 3 pixels
// below the row's top.
TEST(UIMenuResource, ItemRectsAndTextOrigins)
{
    auto table = BuiltTable();
    ASSERT_GE(table->OpenMenu(280), 1); // Load, Save, -, Save sound, -, Waverecorder, -, Randomize
    const int32_t row = table->GetRowHeight();
    const int32_t w = table->openWidth;

    struct Case
    {
        int32_t position;
        int32_t top;
        int32_t height;
    };
    const Case cases[] = {
        {1, 3, row},         {2, 3 + row, row},      {3, 3 + 2 * row, 6},  {4, 9 + 2 * row, row},
        {5, 9 + 3 * row, 6}, {6, 15 + 3 * row, row}, {7, 15 + 4 * row, 6}, {8, 21 + 4 * row, row},
    };
    for (const Case& c : cases) {
        const MenuRect r = table->GetItemRect(c.position);
        EXPECT_EQ(r.left, 2) << c.position;
        EXPECT_EQ(r.right, w - 2) << c.position;
        EXPECT_EQ(r.top, c.top) << c.position;
        EXPECT_EQ(r.bottom, c.top + c.height) << c.position;
    }
    // The last row ends 3 pixels above the bottom.
    EXPECT_EQ(table->GetItemRect(8).bottom + 3, table->openHeight);
    const MenuRect missing = table->GetItemRect(9);
    EXPECT_EQ(missing.bottom - missing.top, 0);

    // Text pass.
    MenuPoint origin;
    MenuEntry* e = table->GetCursorEntry(origin);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(origin.x, 16);
    EXPECT_EQ(origin.y, 6);
    int visited = 0;
    for (; e != nullptr; e = table->NextEntryRow(origin)) {
        ++visited;
        EXPECT_EQ(origin.x, 16);
        if (e->kind != kMenuEntrySeparator) {
            EXPECT_EQ(origin.y, table->GetItemRect(e->position).top + 3) << e->position;
        }
    }
    EXPECT_EQ(visited, 8);
}

// Proves hit-testing answers the row under the point, inside the 4-pixel side bands, and never
// a separator.
TEST(UIMenuResource, HitTestNeverAnswersASeparator)
{
    auto table = BuiltTable();
    for (int32_t menuId : {280, 272, 1, 110, 317, 399}) {
        ASSERT_GE(table->OpenMenu(menuId), 1);
        const int32_t w = table->openWidth;
        for (int32_t y = -2; y < table->openHeight + 2; ++y) {
            for (int32_t x : {-1, 3, 4, w / 2, w - 5, w - 4}) {
                const MenuEntry* hit = table->HitTest({x, y});
                if (hit == nullptr)
                    continue;
                EXPECT_NE(hit->kind, kMenuEntrySeparator) << menuId << " at " << x << "," << y;
                EXPECT_EQ(hit->menuId, menuId);
                const MenuRect r = table->GetItemRect(hit->position);
                EXPECT_GE(y, r.top);
                EXPECT_LT(y, r.bottom);
                EXPECT_GE(x, 4);
                EXPECT_LT(x, w - 4);
            }
        }
    }

    ASSERT_GE(table->OpenMenu(280), 1);
    const int32_t w = table->openWidth;
    const MenuRect separator = table->GetItemRect(3);
    EXPECT_EQ(separator.bottom - separator.top, 6);
    for (int32_t y = separator.top; y < separator.bottom; ++y)
        EXPECT_EQ(table->HitTest({w / 2, y}), nullptr) << y;
    const MenuRect fourth = table->GetItemRect(4);
    ASSERT_NE(table->HitTest({4, fourth.top}), nullptr);
    EXPECT_EQ(table->HitTest({4, fourth.top})->position, 4);
    EXPECT_EQ(table->HitTest({w - 5, fourth.bottom - 1})->position, 4);
    EXPECT_EQ(table->HitTest({3, fourth.top}), nullptr);
    EXPECT_EQ(table->HitTest({w - 4, fourth.top}), nullptr);
    EXPECT_EQ(table->HitTest({w / 2, 2}), nullptr);
    EXPECT_EQ(table->HitTest({w / 2, 3})->position, 1);
    EXPECT_EQ(table->HitTest({w / 2, table->openHeight - 3}), nullptr);
}

// Proves the walks visit the open menu's own entries in order, skip submenu entries, skip
// separators where asked and stop at the end of the menu.
TEST(UIMenuResource, WalksStayInTheOpenMenu)
{
    auto table = BuiltTable();
    auto positions = [&](MenuEntry* (CUIMenuResource::*step)()) {
        std::vector<int32_t> seen;
        for (MenuEntry* e = table->FirstEntry(); e != nullptr; e = (table.get()->*step)())
            seen.push_back(e->position);
        return seen;
    };

    ASSERT_GE(table->OpenMenu(110), 1);
    EXPECT_EQ(positions(&CUIMenuResource::NextEntry),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(positions(&CUIMenuResource::NextItem),
              (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    ASSERT_GE(table->OpenMenu(280), 1);
    EXPECT_EQ(positions(&CUIMenuResource::NextItem), (std::vector<int32_t>{1, 2, 4, 6, 8}));
    // Backwards from the last item.
    ASSERT_NE(table->FindItemAtPosition(8), nullptr);
    std::vector<int32_t> back;
    for (MenuEntry* e = table->PreviousItem(); e != nullptr; e = table->PreviousItem())
        back.push_back(e->position);
    EXPECT_EQ(back, (std::vector<int32_t>{6, 4, 2, 1}));

    // Separators are not found by position; items are.
    EXPECT_EQ(table->FindItemAtPosition(3), nullptr);
    ASSERT_NE(table->FindItemAtPosition(4), nullptr);
    EXPECT_EQ(table->FindItemAtPosition(4)->value, 9);
    EXPECT_EQ(table->FindItemAtPosition(1)->value, 1);
    EXPECT_EQ(table->FindItemAtPosition(99), nullptr);

    // A submenu's walk ends with its own entries even though its parent's follow.
    ASSERT_GE(table->OpenMenu(1190), 1);
    EXPECT_EQ(positions(&CUIMenuResource::NextEntry), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_GE(table->OpenMenu(1193), 1);
    EXPECT_EQ(positions(&CUIMenuResource::NextEntry), (std::vector<int32_t>{1, 2, 3, 4}));
    // The last menu of the table.
    ASSERT_GE(table->OpenMenu(10048), 1);
    EXPECT_EQ(positions(&CUIMenuResource::NextEntry).size(), 16u);

    // A walk that has ended leaves the cursor on the last entry.
    ASSERT_GE(table->OpenMenu(407), 1);
    const int32_t first = table->openFirst;
    EXPECT_EQ(table->NextEntry(), nullptr);
    EXPECT_EQ(table->GetCursor(), first);
}

// Proves the open-menu record is what the walks use: a pop-up restores it to go on walking
// its own menu after a submenu was opened.
TEST(UIMenuResource, OpenMenuRecordCanBeRestored)
{
    auto table = BuiltTable();
    ASSERT_GE(table->OpenMenu(305), 1);
    const int32_t id = table->openMenuId, first = table->openFirst;
    const int32_t width = table->openWidth, height = table->openHeight;
    ASSERT_GE(table->OpenMenu(1076), 1);
    table->openMenuId = id;
    table->openFirst = first;
    table->openWidth = width;
    table->openHeight = height;
    const MenuEntry* e = table->FindItemAtPosition(7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, kMenuEntryLink);
    EXPECT_EQ(e->subMenuId, 1076);
    EXPECT_STREQ(e->label, "rhythmic");
}

// Proves a hand-built table beyond its capacity drops the surplus instead of overrunning, and a
// link that opens its own menu does not recurse without end.
TEST(UIMenuResource, MalformedContentStaysInBounds)
{
    auto table = std::make_unique<CUIMenuResource>();
    table->ResetEntries();
    for (int32_t m = 0; m < CUIMenuResource::kMaxMenus + 10; ++m)
        table->BeginMenu(5000 + m);
    for (int32_t i = 0; i < CUIMenuResource::kMaxEntries + 10; ++i)
        table->AddEntry(5000, i + 1, kMenuEntryItem, 0, i, 0, 0, "x", "x");
    table->PublishEntries();
    EXPECT_EQ(table->GetMenuCount(), CUIMenuResource::kMaxMenus);
    EXPECT_EQ(table->GetEntryCount(), CUIMenuResource::kMaxEntries);
    EXPECT_EQ(table->GetMaxValue(5000), CUIMenuResource::kMaxEntries - 2);
    ASSERT_GE(table->OpenMenu(5000), 1);
    int walked = 1;
    while (table->NextEntry() != nullptr)
        ++walked;
    EXPECT_EQ(walked, CUIMenuResource::kMaxEntries - 1);

    table->ResetEntries();
    table->BeginMenu(7);
    table->AddEntry(7, 1, kMenuEntryLink, 7, 0, 0, 0, "self", "self");
    table->AddEntry(7, 2, kMenuEntryItem, 0, 3, 0, 0, "three", "3");
    table->AddEntry(0, 0, kMenuEntryItem, 0, 0, 0, 0, "", "");
    table->PublishEntries();
    EXPECT_STREQ(table->GetLabel(7, 3), "3");
    EXPECT_STREQ(table->GetLabel(7, 4), "error");
    EXPECT_EQ(table->GetMaxValue(7), 3);
    EXPECT_EQ(table->StepValue(7, 3, kMenuKeyUp), 3);
    EXPECT_EQ(table->StepValue(7, 3, kMenuKeyHome), 3);
    EXPECT_STREQ(table->GetEntry(1).label, "self");
    table->AddEntry(7, 3, kMenuEntryItem, 0, 0, 0, 0, nullptr, nullptr);
    EXPECT_STREQ(table->GetEntry(4).label, "");
}
