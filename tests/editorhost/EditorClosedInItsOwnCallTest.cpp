// An editor that the host closes while one of the editor's own calls still runs (a host whose
// window code runs while a file dialog opens, or that rebuilds the plug-in's window when told to
// update its display): the rest of the call leaves the closed view alone, what it says reaches
// what was there before the editor's call (never the closed editor's box), and the editor opens
// again afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIObject.h"
#include "gui/WindowInput.h"
#include "platform/Dialogs.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/BuiltDataTest.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSynth.h"

namespace {

constexpr size_t kChunkNameAt = 4; // the program's name in its chunk (32 bytes)

// The host of these tests: it closes the instance's editor when it is called with `closeOn`
// (once), or when a file dialog opens with closeWhileDialogOpens set.
struct ClosingHost
{
    AEffect* effect = nullptr;
    VstInt32 closeOn = -1;
    int closes = 0;

    void CloseEditor()
    {
        ++closes;
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
};

ClosingHost* s_closingHost = nullptr;

VstIntPtr ClosingHostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                              VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (s_closingHost != nullptr && s_closingHost->effect != nullptr &&
        opcode == s_closingHost->closeOn) {
        s_closingHost->closeOn = -1;
        s_closingHost->CloseEditor();
    }
    return 0;
}

// A dialog that answers its first poll "waiting" and every later one with the chosen file.
class ChosenLater final : public platform::IPendingFileDialog
{
public:
    explicit ChosenLater(std::string path) : mPath(std::move(path)) { }
    State Poll(std::string& chosenPath) override
    {
        chosenPath.clear();
        if (mPolls++ == 0)
            return State::Waiting;
        chosenPath = mPath;
        return State::Chosen;
    }
    State Wait(std::string& chosenPath) override
    {
        mPolls = 1;
        return Poll(chosenPath);
    }

private:
    std::string mPath;
    int mPolls = 0;
};

// File dialogs that run `whileOpening` as they open, then either cannot be shown (their reason
// names the dialog) or answer `laterChoice` at the editor's next idle tick.
class ClosingDialogs final : public platform::IFileDialogProvider
{
public:
    ClosingDialogs() : mPrevious(platform::SetFileDialogProvider(this)) { }
    ~ClosingDialogs() override { platform::SetFileDialogProvider(mPrevious); }
    ClosingDialogs(const ClosingDialogs&) = delete;
    ClosingDialogs& operator=(const ClosingDialogs&) = delete;

    std::function<void()> whileOpening;
    std::string laterChoice; // empty: the dialog cannot be shown

    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath.clear();
        return false;
    }
    std::unique_ptr<platform::IPendingFileDialog>
    Begin(const platform::FileDialogRequest& request) override
    {
        if (whileOpening)
            whileOpening();
        if (!laterChoice.empty())
            return std::make_unique<ChosenLater>(laterChoice);
        return platform::AnsweredFileDialog::CannotShow("No dialog here for " + request.title);
    }

private:
    platform::IFileDialogProvider* mPrevious;
};

class EditorClosedInItsOwnCall : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        ASSERT_TRUE(mSynth.Open(44100.0f, 0, &ClosingHostCallback));
        mHost.effect = mSynth.Effect();
        s_closingHost = &mHost;
        ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
        mEditor = mSynth.Synth().GetEditorHost();
        ASSERT_NE(mEditor->GetViewManager(), nullptr);
    }
    void TearDown() override
    {
        s_closingHost = nullptr;
        mSynth.Close();
    }

    // A click at the point, as the editor's window hands it on, then an idle tick.
    void Click(GUIPoint at)
    {
        CWindowInput* input = mEditor->GetWindowInput();
        ASSERT_NE(input, nullptr);
        input->OnMouseDown(GUIObject::kMouseLeft, at);
        input->OnMouseUp(0, at);
        mSynth.Dispatch(effEditIdle);
    }

    // A program file of the current sound, under another name.
    void WriteSound(const std::string& path, const char* name)
    {
        void* data = nullptr;
        const VstIntPtr size = mSynth.Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(size, static_cast<VstIntPtr>(kChunkNameAt + 32));
        std::vector<uint8_t> chunk(static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
        std::memset(chunk.data() + kChunkNameAt, 0, 32);
        std::memcpy(chunk.data() + kChunkNameAt, name, std::strlen(name));
        ASSERT_TRUE(WriteProgramFile(path, chunk));
    }

    TestSynth mSynth;
    ClosingHost mHost;
    CVSTEditor* mEditor = nullptr;
    // What was there before the editor's calls: it hears what is said once the editor is closed.
    RecordingMessageSink mOutside;
    ClosingDialogs mDialogs;
};

// The main menu's button of the installed layout.
constexpr GUIPoint kMenuButton{887, 22};

TEST_F(EditorClosedInItsOwnCall, WhatADialogThatCannotBeShownSaysAfterwardsReachesTheCaller)
{
    // The host closes the editor while a file dialog opens; the dialog cannot be shown, and
    // says so after the editor is gone: the words reach the caller's sink, with the dialog's
    // title, whether the dialog was asked for by a control's write or by a menu item chosen
    // with the mouse. The editor then opens again with its box empty.
    const struct
    {
        const char* road;
        const char* title;
        std::function<void()> take;
    } roads[] = {
        {"a control's write", "Load preset from file...",
         [this] { mEditor->setValue(kParamTypeSystem, kCommandLoadPreset, 1.0f); }},
        {"a menu item chosen with the mouse", "Load bank from file...",
         [this] {
             Click(kMenuButton);
             GUIHead* head = mEditor->GetViewManager();
             ASSERT_NE(head, nullptr);
             const GUIRect item = head->GetMenu().GetEntryRect(1); // "Load bank..."
             ASSERT_FALSE(item.IsEmpty()) << "the main menu is open";
             Click(GUIPoint{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        mOutside.messages.clear();
        const int closes = mHost.closes;
        mDialogs.whileOpening = [this] {
            mDialogs.whileOpening = nullptr;
            mHost.CloseEditor();
        };
        road.take();
        mSynth.Dispatch(effEditIdle);
        EXPECT_EQ(mHost.closes, closes + 1);
        EXPECT_FALSE(mEditor->isOpen());
        ASSERT_EQ(mOutside.messages.size(), 1u);
        EXPECT_EQ(mOutside.messages[0].caption, road.title);
        EXPECT_EQ(mOutside.messages[0].text, std::string("No dialog here for ") + road.title);

        ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
        ASSERT_NE(mEditor->GetViewManager(), nullptr);
        EXPECT_FALSE(mEditor->GetViewManager()->GetMessageBox().IsShown());
        // What the open editor says again shows in its box.
        mEditor->setValue(kParamTypeSystem, kCommandLoadPreset, 1.0f);
        EXPECT_TRUE(mEditor->GetViewManager()->GetMessageBox().Close());
        EXPECT_EQ(mOutside.messages.size(), 1u);
    }
}

TEST_F(EditorClosedInItsOwnCall, AFileAnsweredAtTheIdleTickIsUsedThoughTheHostClosesTheEditor)
{
    // A preset chosen in a dialog that answers at the next idle tick is loaded there; the load
    // tells the host to update its display, and the host closes the editor right then. The rest
    // of the tick leaves the closed view alone, the sound is the chosen one, nothing is said,
    // and the editor opens again.
    const std::string preset = mFolder.Root() + "/Closed call.fxp";
    ASSERT_NO_FATAL_FAILURE(WriteSound(preset, "Closed call sound"));
    mDialogs.laterChoice = preset;
    mEditor->setValue(kParamTypeSystem, kCommandLoadPreset, 1.0f);
    ASSERT_TRUE(mEditor->isOpen()) << "the dialog waits for its answer";
    mHost.closeOn = audioMasterUpdateDisplay;
    for (int tick = 0; tick < 4 && mEditor->isOpen(); ++tick)
        mSynth.Dispatch(effEditIdle);
    EXPECT_EQ(mHost.closes, 1);
    EXPECT_FALSE(mEditor->isOpen());
    EXPECT_EQ(mSynth.ProgramName(), "Closed call sound");
    EXPECT_TRUE(mOutside.messages.empty());
    mSynth.Dispatch(effEditIdle);
    ASSERT_EQ(mSynth.Dispatch(effEditOpen), 1);
    EXPECT_NE(mEditor->GetViewManager(), nullptr);
}

} // namespace
