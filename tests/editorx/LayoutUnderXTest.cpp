// Our layout through our host's editor mode under Xvfb, with this build's data installed: a knob
// dragged through the X server, the first page as a picture, and the background menu opened and closed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EditorLines.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/XvfbServer.h"

namespace {

// The cutoff knob (part parameter 2) of the voice page, the page the editor opens on.
constexpr int kKnobX = 16 + 16;
constexpr int kKnobY = 216 + 16;
constexpr int kCutoff = 2;

// What the host's editor window shows after the script (none when empty) has played, with the
// installed data; false with the host's message.
bool InstalledEditorPicture(const std::string& script, Picture& picture, std::string& error)
{
    ScratchFolder scratch;
    const std::string bmp = scratch.File("page.bmp");
    std::vector<std::string> args{TESSARAN_PLUGIN_PATH, "--editor", "--editor-snapshot", bmp};
    if (!script.empty()) {
        args.push_back("--editor-events");
        args.push_back(scratch.File("events.txt"));
        std::ofstream(args.back()) << script;
    }
    const HostRunResult run = RunVstHost(args, InstalledEditorEnvironment(scratch));
    if (run.exitCode != 0) {
        error = run.err;
        return false;
    }
    return ReadBmpPicture(bmp, picture, error);
}

} // namespace

TEST(LayoutUnderX, ScriptedDragIsAutomatedInsideTheGesture)
{
    // A press on the knob, a move far up (the value stops at 1) and 64 pixels back down (0.5),
    // and the release reach the host as begin-edit, automation 1 then 0.5, end-edit.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string script = scratch.File("drag.txt");
    std::ofstream(script) << "move " << kKnobX << " " << kKnobY << "\nidle 2\npress 1\n"
                          << "move " << kKnobX << " " << kKnobY - 200 << "\n"
                          << "move " << kKnobX << " " << kKnobY - 136 << "\n"
                          << "release 1\nidle 2\n";
    const auto environment = InstalledEditorEnvironment(scratch);
    const HostRunResult run =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-events", script}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<EditLine> lines = EditorLines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines.front().what, "begin-edit");
    EXPECT_EQ(lines.front().index, kCutoff);
    EXPECT_EQ(lines.back().what, "end-edit");
    EXPECT_EQ(lines.back().index, kCutoff);
    std::vector<float> automated;
    for (const EditLine& e : lines)
        if (e.what == "automate") {
            EXPECT_EQ(e.index, kCutoff);
            automated.push_back(e.value);
        }
    ASSERT_EQ(automated.size(), 2u) << run.out;
    EXPECT_FLOAT_EQ(automated[0], 1.0f);
    EXPECT_FLOAT_EQ(automated[1], 0.5f);
}

TEST(LayoutUnderX, FirstPageOfTheInstalledLayoutShowsItsControls)
{
    // The editor opens on page 1 of the installed layout and the window shows its controls as the
    // committed picture does.
    TESSARAN_REQUIRE_XVFB();
    Picture page;
    std::string error;
    ASSERT_TRUE(InstalledEditorPicture("", page, error)) << error;
    ASSERT_EQ(page.width, 960);
    ASSERT_EQ(page.height, 650);
    EXPECT_TRUE(MatchesGolden(page.Crop({0, 0, 480, 325}), "tests/editorx/golden/first-page.bmp",
                              {8, 0.002}));
}

TEST(LayoutUnderX, BackgroundMenuOpensOnARightClickAndEscapeRestoresThePage)
{
    // A right click on the background shows the colour-scheme menu over the page; Escape closes
    // it and the page is back pixel for pixel.
    TESSARAN_REQUIRE_XVFB();
    Picture before, withMenu, after;
    std::string error;
    ASSERT_TRUE(InstalledEditorPicture("idle 2\n", before, error)) << error;
    ASSERT_TRUE(InstalledEditorPicture("move 10 10\nidle 2\nclick 3\nidle 3\n", withMenu, error))
        << error;
    ASSERT_TRUE(InstalledEditorPicture("move 10 10\nidle 2\nclick 3\nidle 3\nkey Escape\nidle 3\n",
                                       after, error))
        << error;
    EXPECT_FALSE(PicturesMatch(withMenu, before)) << "no menu shown";
    EXPECT_TRUE(PicturesMatch(after, before));
}
