// Our host's editor mode under Xvfb: the editor opened in a top-level X window, read back from
// the server, scripted events played through XTest, and the errors of the mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "gui/BaseWnd.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/TestSynth.h"
#include "support/XvfbServer.h"

namespace {

// The picture the headless window shows after the editor opened and idled, in-process.
Picture HeadlessEditorPicture()
{
    TestSynth rig;
    if (!rig.Build())
        return {};
    rig.Start();
    Picture picture;
    if (rig.Dispatch(effEditOpen) == 1) {
        for (int i = 0; i < 4; ++i)
            rig.Dispatch(effEditIdle);
        picture = CaptureWindow(rig.Synth().GetEditorHost()->GetWindow());
        rig.Dispatch(effEditClose);
    }
    return picture;
}

TEST(HostEditorMode, SnapshotIsThe960By650WindowAndEqualsTheHeadlessSurface)
{
    // The window the host reads back from the X server is the editor's size and shows, pixel for
    // pixel, what the headless window shows for the same state (the same data folder, so the
    // same words about the layout that is not there).
    TESSARAN_REQUIRE_XVFB();
    Picture underX;
    std::string error;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    ASSERT_TRUE(SnapshotEditorUnderX({}, underX, error, dataHome)) << error;
    EXPECT_EQ(underX.width, 960);
    EXPECT_EQ(underX.height, 650);
    const Picture headless = HeadlessEditorPicture();
    ASSERT_FALSE(headless.Empty());
    EXPECT_TRUE(PicturesMatch(underX, headless));
}

TEST(HostEditorMode, EventScriptPlaysAndEditorSurvivesReopeningInsideIt)
{
    // A script of pointer, wheel, key, host-key, close and open lines plays to the end, and the
    // snapshot is taken from the reopened editor.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string script = scratch.File("events.txt");
    std::ofstream(script)
        << "# pointer over a spot of the page, a click, a double click\n"
           "move 100 100\nclick 1\nclick 1 102 101\n"
           "wheel up\nwheel down 2\npress 2\nwheel up\nrelease 2\n"
           "click 3 300 200\nkey a\nkey Page_Up\nkeydown Shift_L\nkey b\nkeyup Shift_L\n"
           "hostkey x\nidle 3\nwait 60\nclose\nopen\nidle\n";
    Picture picture;
    std::string error;
    ASSERT_TRUE(
        SnapshotEditorUnderX({"--editor-events", script, "--editor-cycles", "2"}, picture, error))
        << error;
    EXPECT_EQ(picture.width, 960);
}

TEST(HostEditorMode, BadScriptsAndMissingDisplayFailWithAMessage)
{
    // A line the host cannot read names the file and the line; without a display the editor
    // mode says so; editor options without --editor are refused.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string script = scratch.File("bad.txt");
    std::ofstream(script) << "move 1 1\n\nwheel sideways\n";
    auto environment = scratch.IsolatedEnvironment();
    environment.emplace_back("DISPLAY", XvfbServer::Display());
    HostRunResult run =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-events", script}, environment);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("bad.txt:3:"), std::string::npos) << run.err;

    auto noDisplay = scratch.IsolatedEnvironment();
    noDisplay.emplace_back("DISPLAY", ":65000");
    run = RunVstHost({TESSARAN_PLUGIN_PATH, "--editor"}, noDisplay);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("X display"), std::string::npos) << run.err;

    run = RunVstHost({TESSARAN_PLUGIN_PATH, "--editor-snapshot", scratch.File("x.bmp"), "--info"},
                     environment);
    EXPECT_EQ(run.exitCode, 2);
}

TEST(HostEditorMode, WaitForGoesOnOnceTheWindowShowsThePictureAndFailsOtherwise)
{
    // "waitfor" finds the window's own picture and the script goes on; a picture the window never
    // shows fails the run once its time is up, as do a picture that does not fit at its place
    // and a file that is no picture, each with a message naming the file.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    // Both runs share a data folder: the window names it.
    const std::string dataHome = scratch.File("data");
    Picture shown;
    std::string error;
    ASSERT_TRUE(SnapshotEditorUnderX({}, shown, error, dataHome)) << error;
    const std::string whole = scratch.File("whole.bmp");
    ASSERT_TRUE(WriteBmpPicture(whole, shown, error)) << error;
    const std::string script = scratch.File("events.txt");
    std::ofstream(script) << "waitfor 0 0 " << whole << " 20000\nidle\n";
    Picture after;
    ASSERT_TRUE(SnapshotEditorUnderX({"--editor-events", script}, after, error, dataHome)) << error;

    Picture magenta;
    magenta.width = 8;
    magenta.height = 8;
    for (int i = 0; i < 64; ++i)
        magenta.bgr.insert(magenta.bgr.end(), {255, 0, 255});
    const std::string never = scratch.File("magenta.bmp");
    ASSERT_TRUE(WriteBmpPicture(never, magenta, error)) << error;
    struct Case
    {
        std::string line;
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {"waitfor 10 10 " + never + " 300", never, "did not show"},
        {"waitfor 1 1 " + whole + " 300", whole, "does not fit"},
        {"waitfor 0 0 " + script + " 300", script, "is not"},
    };
    auto environment = scratch.IsolatedEnvironment();
    environment.emplace_back("DISPLAY", XvfbServer::Display());
    for (const Case& c : cases) {
        std::ofstream(script) << c.line << "\n";
        const HostRunResult run =
            RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-events", script}, environment);
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(HostEditorMode, EditorIdlesWhileTheHostRenders)
{
    // Rendering with the editor open produces the sound as without it and leaves a snapshot.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    auto environment = scratch.IsolatedEnvironment();
    environment.emplace_back("DISPLAY", XvfbServer::Display());
    const HostRunResult run =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-snapshot", scratch.File("s.bmp"),
                    "--out", scratch.File("o.wav"), "--notes", "60:0:0.3", "--length", "0.5"},
                   environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Editor snapshot 960x650"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("(exact silence)"), std::string::npos) << run.out;
}

} // namespace
