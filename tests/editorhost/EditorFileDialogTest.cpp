// The open editor's file dialogs run as processes of their own: the editor's idle ticks go on
// while one is open, the view says that it waits and takes no input, Escape or closing the
// editor ends and reaps the dialog's process, and a chosen file is then used.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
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

    // Idle ticks until the stand-in has noted its process id (at most 5 s).
    pid_t WaitForChooser()
    {
        for (int i = 0; i < 1000 && ChooserPid() == 0; ++i) {
            mSynth.Dispatch(effEditIdle);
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

} // namespace
