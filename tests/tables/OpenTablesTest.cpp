// Opening the plug-in through its effect record fills the instance's menus and the shared
// parameter table.
#include <gtest/gtest.h>

#include "engine/UIMenuResource.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "tables/ParameterTable.h"

namespace {
CUIMenuResource& MenusOf(const TestSynth& instance)
{
    return instance.Synth().GetParameterInterface().GetMenuResource();
}
} // namespace

// Proves the host's open call builds this instance's menus and the parameter table, and that
// a second instance gets menus of its own while the shared table stays at 207 records.
TEST(OpenTables, HostOpenFillsMenusAndParameterTable)
{
    TestSynth first;
    ASSERT_TRUE(first.Build());
    // Before open nothing is visible.
    EXPECT_EQ(MenusOf(first).GetEntryCount(), 0);
    EXPECT_STREQ(MenusOf(first).GetLabel(110, 1), "error");

    first.Start();
    EXPECT_EQ(MenusOf(first).GetMenuCount(), 69);
    EXPECT_EQ(MenusOf(first).GetEntryCount(), 678);
    EXPECT_STREQ(MenusOf(first).GetLabel(110, 1), "Key");
    EXPECT_EQ(MenusOf(first).GetMaxValue(10040), 127);
    EXPECT_EQ(ParameterTableCount.load(), 207);
    ASSERT_NE(FindParameter(0, 41, 0), nullptr);

    TestSynth second;
    ASSERT_TRUE(second.Build());
    second.Start();
    EXPECT_EQ(ParameterTableCount.load(), 207);
    EXPECT_EQ(MenusOf(second).GetEntryCount(), 678);

    // The instances' tables are separate: relabelling one program menu leaves the other alone.
    static const char kName[] = "001 Mine";
    ASSERT_TRUE(MenusOf(first).SetItem(10041, 1, 0, kName));
    EXPECT_EQ(MenusOf(first).GetLabel(10040, 0), kName);
    EXPECT_STREQ(MenusOf(second).GetLabel(10040, 0), "");
}
