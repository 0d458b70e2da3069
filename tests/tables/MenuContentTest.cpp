// The shipped menu content: its shape over the whole table and the value names it answers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/UIMenuResource.h"

namespace {

std::unique_ptr<CUIMenuResource> BuiltMenuTable()
{
    auto table = std::make_unique<CUIMenuResource>();
    table->BuildMenus();
    return table;
}

bool IsEndMarker(const MenuEntry& e)
{
    return e.menuId == 0;
}

// Menus in build order with the number of entries each holds directly (items, links and
// separators; a submenu's entries count for the submenu).
struct MenuLength
{
    int32_t menuId;
    int32_t entries;
};
const MenuLength kMenuSizes[] = {
    {1, 18},     {400, 8},    {401, 12},   {402, 4},    {403, 2},    {404, 8},    {405, 9},
    {406, 4},    {407, 1},    {2, 2},      {4, 2},      {3, 2},      {500, 10},   {501, 7},
    {110, 12},   {1190, 4},   {1191, 4},   {1192, 4},   {1193, 4},   {312, 11},   {313, 4},
    {314, 6},    {315, 4},    {316, 5},    {130, 7},    {140, 9},    {150, 3},    {180, 5},
    {200, 3},    {220, 4},    {210, 3},    {240, 3},    {250, 2},    {260, 2},    {271, 16},
    {317, 15},   {272, 18},   {273, 5},    {274, 9},    {275, 6},    {276, 24},   {277, 24},
    {279, 8},    {280, 8},    {304, 8},    {305, 7},    {1070, 3},   {1071, 3},   {1072, 3},
    {1073, 3},   {1074, 3},   {1075, 3},   {1076, 8},   {306, 4},    {310, 3},    {399, 4},
    {10000, 32}, {10010, 32}, {10020, 32}, {10030, 32}, {10040, 8},  {10041, 16}, {10042, 16},
    {10043, 16}, {10044, 16}, {10045, 16}, {10046, 16}, {10047, 16}, {10048, 16},
};

} // namespace

// Proves the built table has the promised size and every structural property the lookups rely
// on; a dropped, doubled or misplaced row in the content fails here.
TEST(MenuContent, WholeTableKeepsItsInvariants)
{
    const auto table = BuiltMenuTable();
    const int32_t count = table->GetEntryCount();
    ASSERT_EQ(count, 678);
    ASSERT_EQ(table->GetMenuCount(), 69);

    // Kinds in all.
    int items = 0, links = 0, separators = 0, ends = 0;
    for (int32_t i = 0; i < count; ++i) {
        const MenuEntry& e = table->GetEntry(i);
        if (IsEndMarker(e))
            ++ends;
        else if (e.kind == kMenuEntryItem)
            ++items;
        else if (e.kind == kMenuEntryLink)
            ++links;
        else if (e.kind == kMenuEntrySeparator)
            ++separators;
        else
            ADD_FAILURE() << "entry " << i << " has kind " << e.kind;
    }
    EXPECT_EQ(items, 590);
    EXPECT_EQ(links, 29);
    EXPECT_EQ(separators, 18);
    EXPECT_EQ(ends, 41);

    // Every slot's item id is its index, used or not.
    for (int32_t i = 0; i < CUIMenuResource::kMaxEntries; ++i)
        ASSERT_EQ(table->GetEntry(i).itemId, i);

    // End markers: entry 0 and the last entry, with all fields cleared.
    ASSERT_TRUE(IsEndMarker(table->GetEntry(0)));
    ASSERT_TRUE(IsEndMarker(table->GetEntry(count - 1)));
    for (int32_t i = 0; i < count; ++i) {
        const MenuEntry& e = table->GetEntry(i);
        ASSERT_NE(e.label, nullptr) << i;
        ASSERT_NE(e.shortLabel, nullptr) << i;
        if (IsEndMarker(e)) {
            EXPECT_EQ(e.position, 0) << i;
            EXPECT_EQ(e.kind, kMenuEntryItem) << i;
            EXPECT_EQ(e.subMenuId, 0) << i;
            EXPECT_EQ(e.value, 0) << i;
            EXPECT_STREQ(e.label, "") << i;
        } else if (e.kind == kMenuEntryItem) {
            EXPECT_EQ(e.subMenuId, 0) << i;
            EXPECT_STRNE(e.label, "") << i;
        } else if (e.kind == kMenuEntryLink) {
            EXPECT_EQ(e.value, 0) << i;
            EXPECT_STRNE(e.label, "") << i;
        } else {
            EXPECT_EQ(e.value, 0) << i;
            EXPECT_EQ(e.subMenuId, 0) << i;
            EXPECT_STREQ(e.label, "") << i;
            EXPECT_STREQ(e.shortLabel, "") << i;
        }
        EXPECT_EQ(e.state, 0) << i;
    }

    // The index: one slot per menu, in build order, pointing at the menu's first entry.
    std::map<int32_t, int32_t> firstOf;
    ASSERT_EQ(std::size(kMenuSizes), 69u);
    for (int32_t slot = 0; slot < table->GetMenuCount(); ++slot) {
        const MenuStart& start = table->GetMenuStart(slot);
        ASSERT_NE(start.menuId, 0);
        ASSERT_TRUE(firstOf.emplace(start.menuId, start.firstEntry).second)
            << "menu " << start.menuId << " twice";
        ASSERT_GE(start.firstEntry, 1);
        ASSERT_LT(start.firstEntry, count);
        EXPECT_EQ(start.menuId, kMenuSizes[slot].menuId) << "slot " << slot;
        if (slot > 0) {
            EXPECT_GT(start.firstEntry, table->GetMenuStart(slot - 1).firstEntry);
        }
    }

    // Per menu: the slot names its first entry, positions run 1, 2, 3 in table order, no menu
    // begins with a separator, and the number of entries matches.
    std::map<int32_t, int32_t> seen;
    for (int32_t i = 0; i < count; ++i) {
        const MenuEntry& e = table->GetEntry(i);
        if (IsEndMarker(e))
            continue;
        auto it = firstOf.find(e.menuId);
        ASSERT_NE(it, firstOf.end()) << "entry " << i << " of menu " << e.menuId << " has no slot";
        const int32_t position = ++seen[e.menuId];
        EXPECT_EQ(e.position, position) << "entry " << i << " of menu " << e.menuId;
        if (position == 1) {
            EXPECT_EQ(it->second, i) << "menu " << e.menuId;
            EXPECT_NE(e.kind, kMenuEntrySeparator) << "menu " << e.menuId;
        }
    }
    for (const MenuLength& m : kMenuSizes)
        EXPECT_EQ(seen[m.menuId], m.entries) << "menu " << m.menuId;

    // Links: each submenu is opened by exactly one link, and its entries follow that link
    // directly as one run, before the parent's next entry.
    std::set<int32_t> submenus;
    for (int32_t i = 0; i < count; ++i) {
        const MenuEntry& e = table->GetEntry(i);
        if (IsEndMarker(e) || e.kind != kMenuEntryLink)
            continue;
        ASSERT_TRUE(submenus.insert(e.subMenuId).second)
            << "submenu " << e.subMenuId << " linked twice";
        ASSERT_TRUE(firstOf.count(e.subMenuId)) << "link to missing menu " << e.subMenuId;
        EXPECT_EQ(firstOf[e.subMenuId], i + 1) << "submenu " << e.subMenuId;
        const int32_t size = seen[e.subMenuId];
        for (int32_t k = 1; k <= size; ++k)
            EXPECT_EQ(table->GetEntry(i + k).menuId, e.subMenuId)
                << "submenu " << e.subMenuId << " entry " << k;
    }
    EXPECT_EQ(submenus.size(), 29u);

    // Top-level menus: each one's run, with its submenus, ends right before an end marker, and
    // every end marker but entry 0 closes exactly one top-level menu.
    int topLevel = 0;
    int32_t i = 1;
    while (i < count) {
        const MenuEntry& first = table->GetEntry(i);
        ASSERT_FALSE(IsEndMarker(first)) << "empty run at " << i;
        ASSERT_FALSE(submenus.count(first.menuId)) << "run at " << i << " starts in a submenu";
        std::set<int32_t> family{first.menuId};
        int32_t j = i;
        for (; j < count && !IsEndMarker(table->GetEntry(j)); ++j) {
            const MenuEntry& e = table->GetEntry(j);
            ASSERT_TRUE(family.count(e.menuId)) << "entry " << j << " of menu " << e.menuId
                                                << " inside the run of menu " << first.menuId;
            if (e.kind == kMenuEntryLink)
                family.insert(e.subMenuId);
        }
        ++topLevel;
        i = j + 1;
    }
    EXPECT_EQ(topLevel, 40);
}

// Proves value names come from the short labels, through submenus, and "error" for a value
// or menu that is not there.
TEST(MenuContent, GetLabelAnswersShortLabels)
{
    const auto table = BuiltMenuTable();
    struct Case
    {
        int32_t menuId;
        int32_t value;
        const char* label;
    };
    const Case cases[] = {
        {110, 1, "Key"}, // the pop-up shows "Keytrack"
        {110, 0, "off"},
        {110, 12, "LFO1*V"}, // item of submenu 1190
        {110, 33, "EG1*A"},  // item of submenu 1192
        {110, 43, "EG2*A"},
        {110, 7, "error"},
        {140, 5, "error"}, // 140 has no 5
        {140, 100, "no Filter"},
        {140, 6, "Inverse filter"},
        {140, 8, "PoleZero Filter"},
        {272, 2, "2 vcs"},
        {272, 1, "1 voice"},
        {272, 9, "error"},
        {276, 3, ""}, // reverb presets have empty short labels
        {277, 23, ""},
        {10040, 2, ""}, // program items before the bank relabels them
        {10040, 128, "error"},
        {271, 0, "ch 1"},
        {271, 15, "ch 16"},
        {317, 17, "sub 1"},
        {317, 35, "fifth 3"},
        {305, 0, "1/32t"},
        {305, 25, "R8"},
        {210, 1, "Mono dly"},
        {220, 3, "Tube"},
        {304, 8, "8 oct."},
        {274, 36, "+/-36"},
        {310, 3, "hold"},
        {1190, 13, "LFO1*A"}, // a submenu answers on its own too
        {1, 59, "Category buttons"},
        {10020, 31, "<empty>"},
        {9999, 0, "error"},
        {0, 0, "error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(table->GetLabel(c.menuId, c.value), c.label)
            << "menu " << c.menuId << " value " << c.value;
}

// Proves the range of a selection is its menu's largest item value, submenus included.
TEST(MenuContent, GetMaxValueSpansSubmenus)
{
    const auto table = BuiltMenuTable();
    struct Case
    {
        int32_t menuId;
        int32_t max;
    };
    const Case cases[] = {
        {110, 43},    {140, 100}, {272, 32}, {10040, 127}, {12345, 0}, {0, 0},
        {1, 59},      {3, 16},    {305, 25}, {317, 35},    {10000, 0}, {10020, 31},
        {10048, 127}, {276, 23},  {280, 10}, {274, 36},    {310, 3},   {315, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->GetMaxValue(c.menuId), c.max) << "menu " << c.menuId;
}

// Proves navigation keys step through items in menu order, submenus included, without wrap.
TEST(MenuContent, StepValueFollowsMenuOrder)
{
    const auto table = BuiltMenuTable();
    struct Case
    {
        int32_t menuId;
        int32_t value;
        int32_t key;
        int32_t result;
    };
    const Case cases[] = {
        {272, 8, kMenuKeyDown, 10},
        {272, 8, kMenuKeyPageDown, 10},
        {272, 10, kMenuKeyUp, 8},
        {272, 10, kMenuKeyPageUp, 8},
        {272, 32, kMenuKeyDown, 32}, // no wrap at the end
        {272, 1, kMenuKeyUp, 1},     // nor at the start
        {272, 5, kMenuKeyHome, 1},
        {272, 5, kMenuKeyEnd, 32},
        {272, 9, kMenuKeyUp, 32},   // a value no item has steps up onto the last item
        {272, 9, kMenuKeyDown, 9},  // and cannot step down
        {272, -1, kMenuKeyDown, 1}, // below every item: down onto the first
        {272, -1, kMenuKeyUp, -1},
        {272, 8, kMenuKeyLeft, 8},
        {272, 8, kMenuKeyRight, 8},
        {272, 8, 0x41, 8},
        {110, 6, kMenuKeyDown, 10}, // into submenu 1190
        {110, 10, kMenuKeyUp, 6},
        {110, 13, kMenuKeyDown, 20}, // from 1190 into 1191
        {110, 43, kMenuKeyDown, 43},
        {110, 0, kMenuKeyEnd, 43},
        {110, 0, kMenuKeyUp, 0},
        {315, 2, kMenuKeyDown, 1}, // menu order is not value order
        {315, 1, kMenuKeyDown, 5},
        {315, 5, kMenuKeyHome, 2},
        {315, 2, kMenuKeyEnd, 6},
        {305, 1, kMenuKeyDown, 0}, // the straight note before its triplet
        {305, 0, kMenuKeyDown, 2},
        {305, 2, kMenuKeyDown, 4},
        {140, 100, kMenuKeyDown, 0},
        {140, 0, kMenuKeyUp, 100},
        {274, 3, kMenuKeyDown, 5},
        {317, 8, kMenuKeyDown, 17}, // across the separator
        {9999, 5, kMenuKeyDown, 5}, // unknown menu: the value itself
        {9999, 5, kMenuKeyHome, 5},
        {9999, -1, kMenuKeyDown, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->StepValue(c.menuId, c.value, c.key), c.result)
            << "menu " << c.menuId << " value " << c.value << " key " << c.key;
}

// Proves relabelling a program item changes what both the value lookup and the pop-up show.
TEST(MenuContent, SetItemRelabelsProgramItems)
{
    const auto table = BuiltMenuTable();
    static const char kName[] = "003 Strings";
    EXPECT_TRUE(table->SetItem(10041, 3, 0, kName));
    EXPECT_EQ(table->GetLabel(10040, 2), kName);
    EXPECT_STREQ(table->GetLabel(10040, 3), "");
    ASSERT_GE(table->OpenMenu(10041), 1);
    const MenuEntry* item = table->FindItemAtPosition(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->label, kName);
    EXPECT_EQ(item->value, 2);

    EXPECT_TRUE(table->SetItem(10048, 16, 1, kName));
    EXPECT_EQ(table->GetLabel(10040, 127), kName);
    ASSERT_GE(table->OpenMenu(10048), 1);
    EXPECT_EQ(table->FindItemAtPosition(16)->state, 1);

    EXPECT_FALSE(table->SetItem(10041, 17, 0, kName));
    EXPECT_FALSE(table->SetItem(9999, 1, 0, kName));
    EXPECT_EQ(table->GetEntryCount(), 678);
}

// Proves every entry a pop-up can report turns back into its value through its item id.
TEST(MenuContent, ItemIdsReportValues)
{
    const auto table = BuiltMenuTable();
    for (int32_t i = 1; i < table->GetEntryCount(); ++i)
        EXPECT_EQ(table->GetEntryValue(table->GetEntry(i).itemId), table->GetEntry(i).value) << i;
    EXPECT_EQ(table->GetEntryValue(0), -1);
    EXPECT_EQ(table->GetEntryValue(-5), -1);
    EXPECT_EQ(table->GetEntryValue(table->GetEntryCount()), -1);
    EXPECT_EQ(table->GetEntryValue(CUIMenuResource::kMaxEntries + 3), -1);
    EXPECT_EQ(table->GetEntryValue(table->OpenMenu(140)), 100);
}
