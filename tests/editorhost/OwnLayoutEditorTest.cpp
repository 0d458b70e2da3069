// The plug-in's editor opened by a host on the installed data: it shows our layout's VOICE page
// in its window, and closing it outside layout-edit mode leaves the layout file untouched.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/WindowBackend.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltData.h"
#include "support/SpineTestHost.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {

std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OwnLayoutEditor, HostOpensTheEditorOnTheInstalledLayout)
{
    TempDataFolder folder;
    std::string error;
    ASSERT_TRUE(InstallBuiltData(folder.DataFolder(), error)) << error;
    const std::string layout = folder.DataFolder() + GUIResource::kFileName;
    const std::vector<char> before = ReadFileBytes(layout);
    ASSERT_FALSE(before.empty());

    TestSynth rig;
    ASSERT_TRUE(rig.Open(44100.0f, 512));
    AEffect* effect = rig.Effect();
    CVSTSynth* synth = &rig.Synth();
    ASSERT_EQ(SpineTestHost::Dispatch(effect, effEditOpen), 1);
    for (int i = 0; i < 3; ++i)
        SpineTestHost::Dispatch(effect, effEditIdle);

    CVSTEditor& editor = *synth->GetEditorHost();
    GUIHead* head = editor.GetViewManager();
    ASSERT_NE(head, nullptr);
    EXPECT_GT(head->GetObjects().size(), 150u);
    EXPECT_EQ(head->GetPage(), 1);
    editor.paint();
    const WindowBackend::NativeWindow* window = editor.GetWindow().GetNative();
    ASSERT_NE(window, nullptr);
    // The accent marks of the PITCH and ENVELOPES panel titles of the VOICE page.
    for (const auto& [x, y] : {std::pair{13, 62}, std::pair{13, 342}}) {
        uint8_t pixel[3] = {};
        ASSERT_TRUE(WindowBackend::ReadPixel(window, x, y, pixel));
        EXPECT_GT(pixel[0], 180) << x << "," << y; // blue
        EXPECT_LT(pixel[2], 140) << x << "," << y; // red
    }
    SpineTestHost::Dispatch(effect, effEditClose);
    rig.Close();
    EXPECT_TRUE(ReadFileBytes(layout) == before);
}

} // namespace
