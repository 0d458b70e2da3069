// Two instances' editors opened, used and closed over and over, each on a thread of its own, as a
// host with a user-interface thread per plug-in window drives them: what an editor's call says
// shows in that editor's own message box, never in the other's, and nothing said after an editor
// closed reaches its box (this program also runs under ThreadSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIMessageBox.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

// File dialogs that can never be shown, as on a desktop without a chooser program: each answers
// at once, from any thread, with a reason that names the dialog.
class UnshownDialogs final : public platform::IFileDialogProvider
{
public:
    UnshownDialogs() : mPrevious(platform::SetFileDialogProvider(this)) { }
    ~UnshownDialogs() override { platform::SetFileDialogProvider(mPrevious); }
    UnshownDialogs(const UnshownDialogs&) = delete;
    UnshownDialogs& operator=(const UnshownDialogs&) = delete;

    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath.clear();
        return false;
    }
    std::unique_ptr<platform::IPendingFileDialog>
    Begin(const platform::FileDialogRequest& request) override
    {
        return platform::AnsweredFileDialog::CannotShow("No dialog here for " + request.title);
    }

private:
    platform::IFileDialogProvider* mPrevious;
};

// What one editor's thread does to make its editor say something: a write of the value bridge
// that asks for a file, and the title of that file dialog, which the message box shows as its
// caption.
struct Speaker
{
    uint32_t type;
    int32_t index;
    const char* caption;
};

const Speaker kSpeakers[] = {
    {kParamTypeRecorder, 0, "Record to file..."},
    {kParamTypeSystem, kCommandLoadPreset, "Load preset from file..."},
};

// What one thread saw.
struct Seen
{
    int opened = 0;
    int ownBox = 0;     // rounds whose message showed in this editor's box
    int foreignBox = 0; // rounds whose box showed another editor's message
    int lostMessage = 0;
    std::vector<RecordingMessageSink::Message> afterClose; // said on this thread, editor closed
};

constexpr int kRounds = 40;
constexpr int kIdleTicks = 3;

void DriveEditor(const Speaker& speaker, int number, std::latch& start, Seen& seen)
{
    // What this thread says while its editor is closed goes to a sink of its own.
    RecordingMessageSink sink;
    TestSynth rig;
    if (!OpenForWindowThread(rig))
        return;
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
        if (rig.Dispatch(effEditOpen) != 1)
            continue;
        ++seen.opened;
        CVSTEditor* editor = rig.Synth().GetEditorHost();
        GUIMessageBox& box = editor->GetViewManager()->GetMessageBox();
        // The file dialog cannot be shown: the box says so, unless the other editor's dialog
        // held the process's one dialog at that moment.
        editor->setValue(speaker.type, speaker.index, 1.0f);
        for (int tick = 0; tick < kIdleTicks; ++tick)
            rig.Dispatch(effEditIdle);
        if (!box.IsShown())
            ++seen.lostMessage;
        else if (box.GetCaption() == speaker.caption &&
                 box.GetText() == std::string("No dialog here for ") + speaker.caption)
            ++seen.ownBox;
        else
            ++seen.foreignBox;
        rig.Dispatch(effEditClose);
        char text[64];
        std::snprintf(text, sizeof text, "editor %d closed, round %d", number, round);
        platform::ShowMessage(text, speaker.caption, platform::MessageIcon::Information);
    }
    seen.afterClose = sink.messages;
    rig.Suspend();
    rig.Close();
}

} // namespace

TEST(EditorMessagesOnTwoThreads, EachEditorsMessagesShowInItsOwnBoxAndNoneInAClosedOne)
{
    TempDataFolder folder;
    UnshownDialogs dialogs;

    std::latch start(2);
    Seen seen[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread(
            [&, t] { DriveEditor(kSpeakers[t], t, start, seen[static_cast<size_t>(t)]); });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(kSpeakers[t].caption);
        const Seen& s = seen[t];
        EXPECT_EQ(s.opened, kRounds);
        EXPECT_EQ(s.foreignBox, 0);
        // The one dialog of the process is rarely held by the other editor just then.
        EXPECT_GE(s.ownBox, kRounds / 2) << s.lostMessage << " rounds said nothing";
        ASSERT_EQ(s.afterClose.size(), static_cast<size_t>(kRounds));
        for (int round = 0; round < kRounds; ++round) {
            char text[64];
            std::snprintf(text, sizeof text, "editor %d closed, round %d", t, round);
            EXPECT_EQ(s.afterClose[static_cast<size_t>(round)].text, text);
        }
    }
}
