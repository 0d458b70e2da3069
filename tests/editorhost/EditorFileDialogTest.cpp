// The open editor's file dialogs run as processes of their own: the editor's idle ticks go on
// while one is open, the view says that it waits and takes no input, Escape or closing the
// editor ends and reaps the dialog's process, and a chosen file is then used. A dialog that
// cannot be shown at all says so in the editor's message box; the user's own cancel says nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowInput.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/PictureSnapshot.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSynth.h"

namespace {

// The host's virtual key code of Escape.
constexpr VstIntPtr kHostEscape = 6;

// An open editor whose file dialogs are a stand-in `zenity` on PATH, shown on a display that is
// only named (the stand-in never draws).
class EditorFileDialogs : public BuiltDataTest
{
protected:
    // The editor opens without the installed layout (and without controls).
    EditorFileDialogs() { mWithData = false; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        mBin = mFolder.Root() + "/bin";
        ASSERT_EQ(mkdir(mBin.c_str(), 0755), 0);
        mPidFile = mFolder.Root() + "/chooser.pid";
        mPath.emplace("PATH", (mBin + ":/usr/bin:/bin").c_str());
        mDisplay.emplace("DISPLAY", ":77");
        mDesktopDialogs.emplace();
        mSynth.host.vendor = "Other";
        ASSERT_TRUE(mSynth.Open());
        ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
        mEditor = mSynth.Synth().GetEditorHost();
        mHead = mSynth.Synth().GetEditorHost()->GetViewManager();
        ASSERT_NE(mHead, nullptr);
    }

    void TearDown() override
    {
        if (mSynth.IsOpen())
            mSynth.Dispatch(effEditClose);
        mSynth.Close();
        mDesktopDialogs.reset();
    }

    // The stand-in: notes its process id, then runs the body.
    void WriteChooser(const std::string& body)
    {
        const std::string path = mBin + "/zenity";
        std::ofstream script(path);
        script << "#!/bin/sh\necho $$ > '" << mPidFile << "'\n" << body << "\n";
        script.close();
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    // The stand-in's process id once it has written it; 0 when it has not yet.
    pid_t ChooserPid() const
    {
        std::ifstream in(mPidFile);
        long pid = 0;
        return (in >> pid) ? static_cast<pid_t>(pid) : 0;
    }

    // Opens the record-file dialog as the editor's RECORD button does.
    void OpenRecordDialog() { mEditor->setValue(kParamTypeRecorder, 0, 1.0f); }

    // Idle ticks (5 ms apart) until the view no longer waits or `limit` passed: the ticks served
    // and the longest one.
    struct Ticks
    {
        int served = 0;
        double longest = 0.0;
    };
    Ticks IdleWhileWaiting(double limit)
    {
        Ticks ticks;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               limit) {
            const auto t0 = std::chrono::steady_clock::now();
            mSynth.Dispatch(effEditIdle);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ticks.served += 1;
            ticks.longest = std::max(ticks.longest, took);
            if (mHead->GetWaitMessage().empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ticks;
    }

    // Idle ticks until the stand-in has noted its process id (at most 5 s), and always at least
    // one: the stand-in may note it before the first look, and the view learns of the open dialog
    // only at a tick.
    pid_t WaitForChooser()
    {
        for (int i = 0; i < 1000; ++i) {
            mSynth.Dispatch(effEditIdle);
            if (ChooserPid() != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ChooserPid();
    }

    static bool ProcessGone(pid_t pid)
    {
        // A zombie still answers: only a reaped process is gone.
        return kill(pid, 0) != 0 && errno == ESRCH;
    }

    std::string mBin;
    std::string mPidFile;
    std::optional<ScopedEnv> mPath;
    std::optional<ScopedEnv> mDisplay;
    std::optional<DesktopFileDialogsInUse> mDesktopDialogs;
    TestSynth mSynth;
    CVSTEditor* mEditor = nullptr;
    GUIHead* mHead = nullptr;
};

TEST_F(EditorFileDialogs, ADialogThatTakesASecondLeavesTheIdleTicksRunningAndItsFileIsUsed)
{
    // The stand-in answers after a second with a name full of shell characters; meanwhile every
    // idle tick returns at once and the view shows that it waits. Then the recorder has made
    // that very file.
    const std::string chosen = mFolder.Root() + "/it's a \"$HOME\" `x` & name.wav";
    const std::string answer = mFolder.Root() + "/answer.txt";
    std::ofstream(answer) << chosen << "\n";
    WriteChooser("sleep 1\ncat '" + answer + "'");
    OpenRecordDialog();
    mSynth.Dispatch(effEditIdle);
    EXPECT_FALSE(mHead->GetWaitMessage().empty());
    const Ticks ticks = IdleWhileWaiting(10.0);
    EXPECT_TRUE(mHead->GetWaitMessage().empty()) << "the answer came within 10 s";
    EXPECT_GE(ticks.served, 50) << "the editor served its ticks while the dialog was open";
    EXPECT_LT(ticks.longest, 0.2);
    struct stat st;
    EXPECT_EQ(stat(chosen.c_str(), &st), 0) << "the recorder opened the chosen file";
    EXPECT_TRUE(ProcessGone(ChooserPid()));
}

TEST_F(EditorFileDialogs, EscapeOrClosingTheEditorEndsTheDialogAndReapsIt)
{
    // A dialog left open is ended by Escape (forwarded by the host) or by closing the editor:
    // its process is gone (not a zombie), nothing was chosen, and the next dialog opens again.
    // A dialog the user cancels changes nothing either.
    for (const char* how : {"escape", "close", "cancelled"}) {
        std::remove(mPidFile.c_str());
        WriteChooser(std::string(how) == "cancelled" ? "exit 1" : "exec sleep 30");
        if (!mSynth.Synth().GetEditorHost()->isOpen()) {
            ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
            mHead = mSynth.Synth().GetEditorHost()->GetViewManager();
        }
        OpenRecordDialog();
        const pid_t pid = WaitForChooser();
        ASSERT_GT(pid, 0) << how;
        const std::string title = [&] {
            char text[64] = {};
            mEditor->getValueText(kParamTypeRecorder, 0, text);
            return std::string(text);
        }();
        if (std::string(how) == "escape") {
            ASSERT_FALSE(mHead->GetWaitMessage().empty());
            mSynth.Dispatch(effEditKeyDown, 0, kHostEscape);
            EXPECT_TRUE(mHead->GetWaitMessage().empty());
        } else if (std::string(how) == "close") {
            mSynth.Dispatch(effEditClose);
        } else {
            IdleWhileWaiting(5.0);
            EXPECT_TRUE(mHead->GetWaitMessage().empty());
        }
        EXPECT_TRUE(ProcessGone(pid)) << how;
        char text[64] = {};
        mEditor->getValueText(kParamTypeRecorder, 0, text);
        EXPECT_EQ(std::string(text), title) << how << ": the recorder's file stays";
    }
    // Nothing is left open: another dialog starts.
    std::remove(mPidFile.c_str());
    WriteChooser("exit 1");
    ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
    mHead = mSynth.Synth().GetEditorHost()->GetViewManager();
    OpenRecordDialog();
    EXPECT_GT(WaitForChooser(), 0);
}

// The same editor on the installed layout, with its knobs.
class EditorFileDialogsOnLayout : public EditorFileDialogs
{
protected:
    EditorFileDialogsOnLayout() { mWithData = true; }

    // Every parameter as the host reads it.
    std::vector<float> HostValues()
    {
        std::vector<float> values;
        for (int i = 0; i < mSynth.Effect()->numParams; ++i)
            values.push_back(mSynth.GetParameter(i));
        return values;
    }

    // The window's middle band, where the waiting message stands, as the window shows it.
    Picture Middle()
    {
        const Picture window = CaptureWindow(mEditor->GetWindow());
        return window.Crop(GUIRect{window.width / 2 - 200, window.height / 2 - 12,
                                   window.width / 2 + 200, window.height / 2 + 12});
    }

    // A knob of the page shown dragged up by 40 pixels, then a double click and a right click on
    // it, all as the editor's window hands them on.
    void HandleKnob(const GUIObject& knob)
    {
        CWindowInput* input = mEditor->GetWindowInput();
        const GUIPoint at{knob.x + knob.width / 2, knob.y + knob.height / 2};
        input->OnMouseDown(GUIObject::kMouseLeft, at);
        for (int dy = 4; dy <= 40; dy += 4) {
            input->OnMouseMove(GUIObject::kMouseLeft, GUIPoint{at.x, at.y - dy});
            mSynth.Dispatch(effEditIdle);
        }
        input->OnMouseUp(0, GUIPoint{at.x, at.y - 40});
        mSynth.Dispatch(effEditIdle);
    }
};

TEST_F(EditorFileDialogsOnLayout, WhileADialogIsOpenTheViewShowsThatItWaitsAndIgnoresThePointer)
{
    // While the record-file dialog is open, a drag, a double click and a right click on a knob
    // change nothing the host sees and reach the host as no gesture, and no menu opens; the
    // window's middle shows the waiting message instead of the page. Once the chooser answers,
    // the recorder has the chosen file, the page is back, and the same drag moves the knob.
    const GUIObject* knob = nullptr;
    for (const auto& object : mHead->GetObjects())
        if (object->HasTag("KNOB") && object->IsVisible()) {
            knob = object.get();
            break;
        }
    ASSERT_NE(knob, nullptr);
    const std::string release = mFolder.Root() + "/release";
    const std::string chosen = mFolder.Root() + "/take.wav";
    WriteChooser("while [ ! -e '" + release + "' ]; do sleep 0.01; done\necho '" + chosen + "'");
    mSynth.Dispatch(effEditIdle);
    const Picture page = Middle();
    const std::vector<float> before = HostValues();
    mSynth.host.editCalls.clear();

    OpenRecordDialog();
    ASSERT_GT(WaitForChooser(), 0);
    EXPECT_FALSE(mHead->GetWaitMessage().empty());
    EXPECT_FALSE(PicturesMatch(Middle(), page)) << "the window shows that it waits";
    HandleKnob(*knob);
    CWindowInput* input = mEditor->GetWindowInput();
    const GUIPoint at{knob->x + knob->width / 2, knob->y + knob->height / 2};
    input->OnDoubleClick(GUIObject::kMouseLeft, at);
    input->OnMouseUp(0, at);
    input->OnContextMenu(at);
    mSynth.Dispatch(effEditIdle);
    EXPECT_FALSE(input->WantsKeyboard()) << "no menu opened";
    EXPECT_EQ(HostValues(), before);
    EXPECT_TRUE(mSynth.host.editCalls.empty());
    EXPECT_FALSE(mHead->GetWaitMessage().empty()) << "the dialog is still open";

    std::ofstream(release) << "go\n";
    IdleWhileWaiting(10.0);
    ASSERT_TRUE(mHead->GetWaitMessage().empty());
    struct stat st;
    EXPECT_EQ(stat(chosen.c_str(), &st), 0) << "the recorder opened the chosen file";
    EXPECT_TRUE(PicturesMatch(Middle(), page)) << "the waiting message is gone";
    HandleKnob(*knob);
    EXPECT_NE(HostValues(), before) << "the drag moves the knob once the dialog is closed";
    EXPECT_FALSE(mSynth.host.editCalls.empty());
}

// The same editor with nothing on its PATH that could show a file dialog, then with a chooser
// that the user cancels.
class EditorWithoutFileDialogs : public EditorFileDialogsOnLayout
{
public:
    // The roads to the dialogs below take the fixture.
    void Click(GUIPoint at)
    {
        mInput->OnMouseDown(GUIObject::kMouseLeft, at);
        mInput->OnMouseUp(0, at);
        mSynth.Dispatch(effEditIdle);
    }
    void Keys(uint32_t key, int times)
    {
        for (int i = 0; i < times; ++i)
            mInput->OnKeyDown(key, 0, 0);
    }
    // One item of the resynthesis view's menu, which opens on "Zoom out": the steps down to it
    // (separators are skipped).
    void ViewMenu(int steps)
    {
        mInput->OnContextMenu(GUIPoint{kViewX + 300, kViewY + 150});
        mSynth.Dispatch(effEditIdle);
        Keys(kVKDown, steps);
        Keys(kVKReturn, 1);
    }
    // One item of the main menu (the MENU button), which opens on "Load bank...".
    void MainMenu(int steps)
    {
        Click(kMenuButton);
        Keys(kVKDown, steps);
        Keys(kVKReturn, 1);
    }
    // A write of the editor's value bridge, as a control makes it.
    void Write(uint32_t type, int32_t index) { mEditor->setValue(type, index, 1.0f); }

protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorFileDialogsOnLayout::SetUp());
        // Only the (empty) folder of the stand-ins: zenity and kdialog are nowhere to be found,
        // even where the desktop has them.
        mPath.reset();
        mPath.emplace("PATH", mBin.c_str());
        mInput = mEditor->GetWindowInput();
        ASSERT_NE(mInput, nullptr);
        // The SOURCE page, with the resynthesis view.
        Click(kSourceTab);
        ASSERT_EQ(mHead->GetPage(), 0);
    }

    static constexpr GUIPoint kSourceTab{256, 22};
    static constexpr GUIPoint kVoiceTab{338, 22};
    static constexpr GUIPoint kMenuButton{887, 22};
    static constexpr int32_t kViewX = 6;
    static constexpr int32_t kViewY = 48;
    CWindowInput* mInput = nullptr;
};

// Every road to a file dialog: the view's two analyses, the bank and program files, the
// spectrum open and the recorder's file; what it does and the dialog's title.
struct DialogRoad
{
    const char* name;
    const char* title;
    std::function<void(EditorWithoutFileDialogs&)> take;
};

TEST_F(EditorWithoutFileDialogs, EachFileCommandSaysThatADialogNeedsZenityOrKdialog)
{
    // With neither chooser on the PATH, each command that asks for a file shows, in a box over
    // the middle of the window, the dialog's title and that a file dialog needs zenity or
    // kdialog. The next click closes the box and does nothing else (the page stays), and the
    // window shows the page again. With a chooser that the user cancels, the same commands say
    // nothing.
    using E = EditorWithoutFileDialogs;
    const DialogRoad roads[] = {
        {"Analyze sample...", "Import wave file...", [](E& e) { e.ViewMenu(6); }},
        {"Analyze image...", "Open bitmap...", [](E& e) { e.ViewMenu(7); }},
        {"Load bank...", "Load bank from file...", [](E& e) { e.MainMenu(0); }},
        {"Save bank...", "Save bank to file...", [](E& e) { e.MainMenu(1); }},
        {"load program", "Load preset from file...",
         [](E& e) { e.Write(kParamTypeSystem, kCommandLoadPreset); }},
        {"save program", "Save preset to file...",
         [](E& e) { e.Write(kParamTypeSystem, kCommandSavePreset); }},
        {"open spectrum", "Open analyzed spectrum from file...",
         [](E& e) { e.Write(kParamTypeSystem, kCommandOpenSpectrum); }},
        {"Record to file...", "Record to file...", [](E& e) { e.Write(kParamTypeRecorder, 0); }},
    };
    GUIMessageBox& box = mHead->GetMessageBox();
    for (const DialogRoad& road : roads) {
        SCOPED_TRACE(road.name);
        const Picture page = CaptureWindow(mEditor->GetWindow());
        road.take(*this);
        mSynth.Dispatch(effEditIdle);
        ASSERT_TRUE(box.IsShown());
        EXPECT_EQ(box.GetCaption(), road.title);
        EXPECT_NE(box.GetText().find("zenity or kdialog"), std::string::npos) << box.GetText();
        const GUIRect at = box.GetRect();
        const Picture shown = CaptureWindow(mEditor->GetWindow()).Crop(at);
        EXPECT_FALSE(PicturesMatch(shown, page.Crop(at))) << "the window shows the box";

        Click(kVoiceTab);
        EXPECT_FALSE(box.IsShown());
        EXPECT_EQ(mHead->GetPage(), 0) << "the click only closed the box";
        EXPECT_TRUE(
            PicturesMatch(CaptureWindow(mEditor->GetWindow()).Crop(at), page.Crop(at), {8, 0.001}))
            << "the page is back";
    }

    WriteChooser("exit 1");
    for (const DialogRoad& road : roads) {
        SCOPED_TRACE(road.name);
        std::remove(mPidFile.c_str());
        road.take(*this);
        EXPECT_GT(WaitForChooser(), 0) << "the chooser was asked";
        IdleWhileWaiting(5.0);
        mSynth.Dispatch(effEditIdle);
        EXPECT_FALSE(box.IsShown()) << box.GetText();
    }
}

TEST_F(EditorWithoutFileDialogs, AChooserThatFailsIsSaidInItsOwnWordsOnlyTheUsersCancelIsNot)
{
    // A chooser that starts and then fails (it cannot open the display, takes an option wrongly,
    // is killed) is not the user's cancel: the box shows the dialog's title and the chooser's
    // own words or how it ended. Only exit status 1, the user's cancel, says nothing, whatever
    // the chooser wrote to its standard error.
    using E = EditorWithoutFileDialogs;
    const DialogRoad roads[] = {
        {"Analyze sample...", "Import wave file...", [](E& e) { e.ViewMenu(6); }},
        {"Record to file...", "Record to file...", [](E& e) { e.Write(kParamTypeRecorder, 0); }},
    };
    const struct
    {
        const char* body;
        const char* said; // null: nothing is said
    } endings[] = {
        {"echo 'Gtk-WARNING: theme not found' >&2\nexit 1", nullptr},
        {"echo '(zenity:1): Gtk-WARNING **: cannot open display: :77' >&2\nexit 255",
         "stopped with exit status 255: (zenity:1): Gtk-WARNING **: cannot open display: :77"},
        {"echo 'zenity: unknown option' >&2\nexit 2",
         "stopped with exit status 2: zenity: unknown option"},
        {"kill -KILL $$", "was ended by signal 9 without a word."},
    };
    GUIMessageBox& box = mHead->GetMessageBox();
    for (const auto& ending : endings)
        for (const DialogRoad& road : roads) {
            SCOPED_TRACE(std::string(road.name) + " / " + ending.body);
            WriteChooser(ending.body);
            std::remove(mPidFile.c_str());
            ::testing::internal::CaptureStderr(); // the log line of a failed chooser
            road.take(*this);
            EXPECT_GT(WaitForChooser(), 0) << "the chooser was asked";
            IdleWhileWaiting(5.0);
            mSynth.Dispatch(effEditIdle);
            ::testing::internal::GetCapturedStderr();
            if (ending.said == nullptr) {
                EXPECT_FALSE(box.IsShown()) << box.GetText();
                continue;
            }
            ASSERT_TRUE(box.IsShown());
            EXPECT_EQ(box.GetCaption(), road.title);
            EXPECT_NE(box.GetText().find(ending.said), std::string::npos) << box.GetText();
            EXPECT_NE(box.GetText().find(mBin + "/zenity"), std::string::npos) << box.GetText();
            box.Close();
        }
}

TEST_F(EditorWithoutFileDialogs, TheMessageBoxReadsInEveryColourSchemeAndAKeyClosesIt)
{
    // The box's text stands out from the box by at least the WCAG AA ratio after every colour
    // scheme; any key closes it, and Escape does nothing more.
    ViewMenu(6);
    mSynth.Dispatch(effEditIdle);
    GUIMessageBox& box = mHead->GetMessageBox();
    ASSERT_TRUE(box.IsShown());
    const GUIRect at = box.GetRect();
    CUnifiedDC& surface = mEditor->GetSurface();
    const auto luminance = [](const uint8_t* px) {
        const auto channel = [](uint8_t v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(px[2]) + 0.7152 * channel(px[1]) + 0.0722 * channel(px[0]);
    };
    for (int32_t scheme : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 104, 105, 106}) {
        surface.SetColorScheme(scheme);
        surface.ApplyColorScheme(at);
        // Inside the frame: the box's colour is what most pixels show, the text the farthest
        // from it.
        std::map<double, int> counts;
        for (int32_t y = at.top + 1; y < at.bottom - 1; ++y)
            for (int32_t x = at.left + 1; x < at.right - 1; ++x)
                ++counts[luminance(surface.GetDisplayBuffer()->PixelAddress(x, y))];
        const auto most = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                              return a.second < b.second;
                          })->first;
        double farthest = most;
        for (const auto& [l, n] : counts)
            if (std::abs(l - most) > std::abs(farthest - most))
                farthest = l;
        const double ratio = (std::max(most, farthest) + 0.05) / (std::min(most, farthest) + 0.05);
        EXPECT_GE(ratio, 4.5) << "scheme " << scheme;
    }
    surface.SetColorScheme(0);

    mSynth.Dispatch(effEditKeyDown, 0, kHostEscape);
    EXPECT_FALSE(box.IsShown());
    EXPECT_EQ(mHead->GetPage(), 0);
    MainMenu(0);
    ASSERT_TRUE(box.IsShown());
    // A key the box does not own closes it and still does its work: the wheel's page key.
    mInput->OnKeyDown(kVKPageDown, 0, 0);
    EXPECT_FALSE(box.IsShown());
}

} // namespace
