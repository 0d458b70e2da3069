// Opening the plug-in through its effect record fills the instance's menus and the shared
// parameter table.
#include <gtest/gtest.h>

#include "engine/UIMenuResource.h"
#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"
#include "support/SpineTestHost.h"
#include "tables/ParameterTable.h"

namespace {

struct Instance
{
    AEffect* effect = nullptr;
    CVSTSynth* synth = nullptr;

    explicit Instance(SpineTestHost& host)
    {
        host.MakeCurrent();
        effect = VstPluginEntry(&SpineTestHost::Callback, createEffectInstance);
        if (effect != nullptr)
            synth = static_cast<CVSTSynth*>(AudioEffect::FromAEffect(effect));
    }
    ~Instance()
    {
        if (effect != nullptr)
            SpineTestHost::Dispatch(effect, effClose);
    }
    CUIMenuResource& Menus() { return synth->GetParameterInterface().GetMenuResource(); }
};

} // namespace

// Proves the host's open call builds this instance's menus and the parameter table, and that
// a second instance gets menus of its own while the shared table stays at 207 records.
TEST(OpenTables, HostOpenFillsMenusAndParameterTable)
{
    SpineTestHost host;
    Instance first(host);
    ASSERT_NE(first.synth, nullptr);
    // Before open nothing is visible.
    EXPECT_EQ(first.Menus().GetEntryCount(), 0);
    EXPECT_STREQ(first.Menus().GetLabel(110, 1), "error");

    SpineTestHost::Dispatch(first.effect, effOpen);
    EXPECT_EQ(first.Menus().GetMenuCount(), 69);
    EXPECT_EQ(first.Menus().GetEntryCount(), 678);
    EXPECT_STREQ(first.Menus().GetLabel(110, 1), "Key");
    EXPECT_EQ(first.Menus().GetMaxValue(10040), 127);
    EXPECT_EQ(ParameterTableCount.load(), 207);
    ASSERT_NE(FindParameter(0, 41, 0), nullptr);

    Instance second(host);
    ASSERT_NE(second.synth, nullptr);
    SpineTestHost::Dispatch(second.effect, effOpen);
    EXPECT_EQ(ParameterTableCount.load(), 207);
    EXPECT_EQ(second.Menus().GetEntryCount(), 678);

    // The instances' tables are separate: relabelling one program menu leaves the other alone.
    static const char kName[] = "001 Mine";
    ASSERT_TRUE(first.Menus().SetItem(10041, 1, 0, kName));
    EXPECT_EQ(first.Menus().GetLabel(10040, 0), kName);
    EXPECT_STREQ(second.Menus().GetLabel(10040, 0), "");
}
