// The built plug-in library loaded by our host: the parameter names, the clamping and snapping a
// host sees on its next read, and the display texts, exactly as a host application meets them.
#include <gtest/gtest.h>

#include <string>

#include "host/VstHost.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {
class PluginLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(TestSynth::OpenLibraryIn(mHost, error)) << error;
    }

    TempDataFolder mFolder; // the plug-in's data and settings stay in a scratch folder
    CVstHost mHost;
};
} // namespace

TEST_F(PluginLibrary, ParameterNamesAsTheHostSeesThem)
{
    ASSERT_EQ(mHost.NumParams(), 200);
    const std::pair<int, const char*>
        names[] =
            {
                {1, "Bright"},    {9, ""},          {25, "n/a"},      {43, "Semitone"},
                {104, "Voices"},  {154, "PoleA1F"}, {185, "ZeroA8R"}, {199, "PoleB7R"},
                {62, "Loop len"}, // cut to the host's 8 characters
            };
    for (const auto& [index, name] : names)
        EXPECT_EQ(mHost.ParameterName(index), name) << index;
}

TEST_F(PluginLibrary, NextReadShowsClampingAndSnapping)
{
    const struct
    {
        int index;
        float value;
        float expected;
    } cases[] = {
        {104, 1.0f, 0.25f}, {45, 1.0f, 1.0f},  {32, 7.0f / 128, 0.0f},
        {12, 1.2f, 1.0f},   {6, 0.506f, 0.5f},
    };
    for (const auto& c : cases) {
        mHost.SetParameter(c.index, c.value);
        EXPECT_FLOAT_EQ(mHost.GetParameter(c.index), c.expected) << c.index;
    }
}

TEST_F(PluginLibrary, DisplayTexts)
{
    const struct
    {
        int index;
        float value;
        const char* text;
    } cases[] = {
        {12, 0.0f, "-100 dB"},
        {12, 96.0f / 128, " +0 dB"},
        {12, 127.0f / 128, "+20 dB"},
        {13, 0.5f, "+0"},
        {13, 0.0f, "-64"},
        {13, 1.0f, "+64"},
        {45, 0.0f, "1"},
        {45, 1.0f / 128, "4"},
        {45, 1.0f, "512"},
        {93, 127.0f / 128, "endless"},
        {32, 10.0f / 128, "10"},
    };
    for (const auto& c : cases) {
        mHost.SetParameter(c.index, c.value);
        EXPECT_EQ(mHost.ParameterDisplay(c.index), c.text) << c.index;
    }
}
