// The editor host through the effect record and its value bridge: rectangle, open and close,
// the process-wide window table, the value routing, program changes received over MIDI and the
// automation gesture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EditorInstance.h"
#include "GestureOrder.h"
#include "common/sys/GlobalData.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/WindowBackend.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/SpineTestHost.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"
#include "tables/ParameterTable.h"

namespace {

class EditorHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlugin = std::make_unique<EditorInstance>();
        ASSERT_NE(mPlugin->synth, nullptr);
        ASSERT_NE(mPlugin->synth->GetEditorHost(), nullptr);
    }
    void TearDown() override { mPlugin.reset(); }

    std::unique_ptr<EditorInstance> mPlugin;
};

TEST_F(EditorHost, HostSeesAnEditorOf960By650BeforeItOpens)
{
    // The effect declares an editor and its rectangle is known before the first open.
    EXPECT_EQ(mPlugin->effect->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(SpineTestHost::Dispatch(mPlugin->effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, 960);
    EXPECT_EQ(rect->bottom, 650);
    EXPECT_FALSE(mPlugin->Editor().isOpen());
}

TEST_F(EditorHost, OpenCloseAndReopenKeepEveryValue)
{
    // Opening builds the window and view manager; closing and reopening changes no value.
    CVSTEditor& editor = mPlugin->Editor();
    editor.setValue(kParamTypePart, 5, 0.25f);
    editor.setValue(kParamTypeGlobal, 3, 0.75f);
    const float part5 = editor.getValue(kParamTypePart, 5);
    const float global3 = editor.getValue(kParamTypeGlobal, 3);
    const std::vector<float> mix = [&] {
        std::vector<float> v;
        for (int t = 0; t < 20; ++t)
            v.push_back(editor.getValue(kParamTypeMix, t));
        return v;
    }();

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(mPlugin->Open()) << round;
        EXPECT_TRUE(editor.isOpen());
        ASSERT_NE(editor.GetViewManager(), nullptr);
        EXPECT_EQ(editor.GetWindow().GetWidth(), 960);
        EXPECT_EQ(editor.GetWindow().GetHeight(), 650);
        EXPECT_EQ(editor.GetWindow().GetTimerPeriod(), 50);
        for (int i = 0; i < 5; ++i)
            mPlugin->Idle();
        mPlugin->Close();
        EXPECT_FALSE(editor.isOpen());
        EXPECT_EQ(editor.GetViewManager(), nullptr);
        EXPECT_EQ(editor.getValue(kParamTypePart, 5), part5);
        EXPECT_EQ(editor.getValue(kParamTypeGlobal, 3), global3);
        for (int t = 0; t < 20; ++t)
            EXPECT_EQ(editor.getValue(kParamTypeMix, t), mix[size_t(t)]) << "mix " << t;
    }
}

TEST_F(EditorHost, PaintShowsTheSurfaceInTheWindow)
{
    // What the window shows after a paint is the drawing surface, pixel for pixel.
    ASSERT_TRUE(mPlugin->Open());
    CVSTEditor& editor = mPlugin->Editor();
    CUnifiedDC& dc = editor.GetSurface();
    dc.SetColor(0x00336699u);
    dc.FillRect(GUIRect{10, 20, 200, 120}, 1.0f);
    editor.paint();
    const WindowBackend::NativeWindow* window = editor.GetWindow().GetNative();
    ASSERT_NE(window, nullptr);
    uint8_t inside[3] = {}, outside[3] = {};
    ASSERT_TRUE(WindowBackend::ReadPixel(window, 50, 50, inside));
    ASSERT_TRUE(WindowBackend::ReadPixel(window, 500, 400, outside));
    EXPECT_NE(std::memcmp(inside, outside, 3), 0);
    mPlugin->Close();
}

TEST_F(EditorHost, SurvivesIdleWhileClosedSecondOpenAndSecondClose)
{
    // Hosts that idle a closed editor, open twice or close twice leave one window counted.
    const int before = CBaseWnd::WindowCount();
    mPlugin->Idle();
    mPlugin->Close();
    ASSERT_TRUE(mPlugin->Open());
    ASSERT_TRUE(mPlugin->Open());
    EXPECT_EQ(CBaseWnd::WindowCount(), before + 1);
    mPlugin->Idle();
    mPlugin->Close();
    mPlugin->Close();
    mPlugin->Idle();
    EXPECT_EQ(CBaseWnd::WindowCount(), before);
}

TEST_F(EditorHost, TwoInstancesShareAndReleaseTheWindowTable)
{
    // Two open editors hold two table slots and a count of 2; each close releases its own.
    EditorInstance second;
    ASSERT_NE(second.synth, nullptr);
    ASSERT_EQ(CBaseWnd::WindowCount(), 0);
    ASSERT_TRUE(mPlugin->Open());
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(CBaseWnd::WindowCount(), 2);
    EXPECT_EQ(CBaseWnd::TableEntry(0), &mPlugin->Editor().GetWindow());
    EXPECT_EQ(CBaseWnd::TableEntry(1), &second.Editor().GetWindow());
    EXPECT_EQ(CBaseWnd::TableEntry(-1), nullptr);
    EXPECT_EQ(CBaseWnd::TableEntry(32), nullptr);

    mPlugin->Close();
    EXPECT_EQ(CBaseWnd::WindowCount(), 1);
    EXPECT_EQ(CBaseWnd::TableEntry(0), nullptr);
    EXPECT_EQ(CBaseWnd::TableEntry(1), &second.Editor().GetWindow());
    // A window opened now takes the first empty slot.
    ASSERT_TRUE(mPlugin->Open());
    EXPECT_EQ(CBaseWnd::TableEntry(0), &mPlugin->Editor().GetWindow());
    mPlugin->Close();
    second.Close();
    EXPECT_EQ(CBaseWnd::WindowCount(), 0);
    EXPECT_EQ(CBaseWnd::TableEntry(1), nullptr);
}

TEST_F(EditorHost, AWindowTooLargeForTheWindowSystemFailsAndUndoesEverything)
{
    // A refused window leaves the count and table as they were; the window can open again.
    CBaseWnd window;
    EXPECT_EQ(window.Open(0, 0, 100000, 100, 0, nullptr), nullptr);
    EXPECT_EQ(CBaseWnd::WindowCount(), 0);
    EXPECT_EQ(CBaseWnd::TableEntry(0), nullptr);
    window.Close();
    EXPECT_EQ(CBaseWnd::WindowCount(), 0);
    EXPECT_NE(window.Open(0, 0, 960, 650, 0, nullptr), nullptr);
    EXPECT_EQ(CBaseWnd::WindowCount(), 1);
    window.Close();
    EXPECT_EQ(CBaseWnd::WindowCount(), 0);
}

TEST_F(EditorHost, TempoReadsBeatsPerMinuteAndIgnoresZero)
{
    // Type 13 is the arpeggiator's tempo in beats per minute, not a 0..1 value.
    CVSTEditor& editor = mPlugin->Editor();
    EXPECT_FLOAT_EQ(editor.getValue(kParamTypeTempo, 0), 120.0f);
    char text[CVSTEditor::kTextSize] = {};
    editor.getValueText(kParamTypeTempo, 7, text);
    EXPECT_STREQ(text, "120.000");
    editor.setValue(kParamTypeTempo, 0, 0.0f);
    EXPECT_FLOAT_EQ(editor.getValue(kParamTypeTempo, 0), 120.0f);
    editor.setValue(kParamTypeTempo, 0, 90.0f);
    EXPECT_NEAR(editor.getValue(kParamTypeTempo, 0), 90.0f, 0.01f);
}

TEST_F(EditorHost, OnScreenKeyboardPlaysTheCurrentPartAtVelocity100)
{
    // (50, 1, key / 128) starts a voice the keyboard row shows after the next block; (50, 0)
    // ends it; keys outside 0..127 are clamped; other indexes do nothing.
    CVSTEditor& editor = mPlugin->Editor();
    CMIDI& midi = *mPlugin->synth->GetMIDI();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 60), 0.0f);
    editor.setValue(kParamTypePage, 1, 60.0f / 128.0f);
    mPlugin->Render();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 60), 127.0f);
    EXPECT_EQ(midi.GetKeyboard().GetVelocity(0, 60), 100);
    EXPECT_EQ(editor.getValue(kParamTypePage, 1), 0.0f);

    editor.setValue(kParamTypePage, 0, 60.0f / 128.0f);
    mPlugin->Render();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 60), 0.0f);

    editor.setValue(kParamTypePage, 1, 5.0f);
    editor.setValue(kParamTypePage, 1, -3.0f);
    mPlugin->Render();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 127), 127.0f);
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 0), 127.0f);
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, -1), 0.0f);
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 128), 0.0f);

    editor.setValue(kParamTypePage, 2, 64.0f / 128.0f);
    mPlugin->Render();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 64), 0.0f);
    editor.setValue(kParamTypePage, 3, 0.0f);
    mPlugin->Render();
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 127), 0.0f);
    EXPECT_EQ(editor.getValue(kParamTypeKeyHeld, 0), 0.0f);
}

TEST_F(EditorHost, ProgramNameTextRenamesTheProgramTheHostSees)
{
    // Only (9, 5) takes a text: the current program's name, as the host reads it.
    CVSTEditor& editor = mPlugin->Editor();
    const std::string before = mPlugin->ProgramName();
    editor.setValueText(kParamTypeSystem, kCommandBankFile, "y");
    editor.setValueText(kParamTypePart, 5, "y");
    EXPECT_EQ(mPlugin->ProgramName(), before);
    editor.setValueText(kParamTypeSystem, kCommandProgram, "x");
    EXPECT_EQ(mPlugin->ProgramName(), "x");
    editor.setValueText(kParamTypeSystem, kCommandProgram,
                        "a name much longer than thirty-two characters");
    EXPECT_EQ(mPlugin->ProgramName().size(), 24u) << "the host reads at most 24 characters";
}

TEST_F(EditorHost, UnlistedTypesReadZeroWriteNothingAndLeaveTheText)
{
    // Types the bridge does not route answer 0 and touch nothing.
    CVSTEditor& editor = mPlugin->Editor();
    std::vector<float> parts;
    for (int i = 0; i < 200; ++i)
        parts.push_back(editor.getValue(kParamTypePart, i));
    for (uint32_t type : {4u, 37u, 55u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(editor.getValue(type, 1), 0.0f) << type;
        char text[CVSTEditor::kTextSize] = "untouched";
        editor.getValueText(type, 1, text);
        EXPECT_STREQ(text, "untouched") << type;
        editor.setValue(type, 1, 0.9f);
        editor.setValueText(type, 5, "renamed");
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(editor.getValue(kParamTypePart, i), parts[size_t(i)]) << i;
    EXPECT_NE(mPlugin->ProgramName(), "renamed");
    EXPECT_EQ(mPlugin->rig.host.editCalls.size(), 0u);
    // Out-of-range part parameters read 0 and leave the text.
    char text[CVSTEditor::kTextSize] = "untouched";
    editor.getValueText(kParamTypePart, 264, text);
    editor.getValueText(kParamTypePart, -1, text);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(editor.getValue(kParamTypePart, -1), 0.0f);
}

TEST_F(EditorHost, MixGlobalAndSyncValuesReachTheirOwners)
{
    // Types 1, 2 and 42 read and write the parameter interface and the MIDI handler.
    CVSTEditor& editor = mPlugin->Editor();
    CPIBase& pi = mPlugin->synth->GetParameterInterface();
    EXPECT_EQ(editor.getValue(kParamTypeMix, 2), pi.GetMixNormalized(kMixLevel, 0));
    char text[CVSTEditor::kTextSize] = {};
    editor.getValueText(kParamTypeMix, kMixLevel, text);
    EXPECT_STREQ(text, pi.GetMixDisplay(kMixLevel, 0));
    editor.setValue(kParamTypeMix, kMixLevel, 0.5f);
    EXPECT_NEAR(editor.getValue(kParamTypeMix, 2), 0.5f, 1e-6f);
    EXPECT_EQ(editor.getValue(kParamTypeMix, kMixLevel + 1024), pi.GetMixNormalized(kMixLevel, 1));

    editor.setValue(kParamTypeGlobal, 1, 0.5f);
    EXPECT_EQ(editor.getValue(kParamTypeGlobal, 1), pi.GetGlobalNormalized(1));
    editor.getValueText(kParamTypeGlobal, 1, text);
    EXPECT_STREQ(text, pi.GetGlobalDisplay(1));

    editor.setValue(kParamTypeExternalSync, 0, 0.0f);
    EXPECT_EQ(editor.getValue(kParamTypeExternalSync, 0), 0.0f);
    editor.setValue(kParamTypeExternalSync, 0, 1.0f);
    EXPECT_EQ(editor.getValue(kParamTypeExternalSync, 0), 1.0f);
}

TEST_F(EditorHost, VoiceCountWriteLeavesTheRunningPluginUnmuted)
{
    // A voice-count write mutes only for its own duration: a playing plug-in plays on, a
    // plug-in that was muted stays muted.
    CVSTEditor& editor = mPlugin->Editor();
    mPlugin->Render();
    ASSERT_FALSE(mPlugin->synth->IsMuted());
    editor.setValue(kParamTypeMix, kMixVoices, 8.0f / 128.0f);
    EXPECT_FALSE(mPlugin->synth->IsMuted());
    EXPECT_NEAR(editor.getValue(kParamTypeMix, 10) * 128.0f, 8.0f, 1e-3f);
    SpineTestHost::Dispatch(mPlugin->effect, effMainsChanged, 0, 0);
    mPlugin->synth->Mute();
    editor.setValue(kParamTypeMix, kMixVoices, 16.0f / 128.0f);
    EXPECT_TRUE(mPlugin->synth->IsMuted());
}

TEST_F(EditorHost, ProgramChangesWhileOpenApplyInOrderWithoutTicks)
{
    // With the editor open the program-change worker still applies the MIDI program changes as
    // they arrive, in order, without waiting for the editor's idle tick (a host may stop calling
    // it); the tick then finds nothing left to apply. Of changes that follow one another
    // directly only the last is applied.
    ASSERT_TRUE(mPlugin->Open());
    const CProgMsgQueue& ring = mPlugin->synth->GetEditorHost()->GetProgramMessages();
    for (int program : {3, 7, 2}) {
        mPlugin->rig.SendMidi({{0xC0, program, 0}, {0x90, 60, 100}});
        mPlugin->Render(128);
        EXPECT_TRUE(mPlugin->WaitForProgram(program)) << "still program " << mPlugin->Program();
    }
    mPlugin->rig.SendMidi({{0xC0, 5, 0}, {0xC0, 6, 0}, {0xC0, 9, 0}});
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mPlugin->Program() != 9 && std::chrono::steady_clock::now() < deadline) {
        mPlugin->Render(128);
        seen.push_back(mPlugin->Program());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mPlugin->Program(), 9);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 5) + std::count(seen.begin(), seen.end(), 6), 0)
        << "a change followed directly by another was applied";
    mPlugin->Idle();
    EXPECT_EQ(mPlugin->Program(), 9);
    EXPECT_TRUE(ring.IsEmpty());
    mPlugin->Close();
}

TEST_F(EditorHost, ProgramChangesWhileClosedApplyWithoutIdleCalls)
{
    // With the editor closed and no idle call from the host, the program-change worker applies
    // the changes in order: the last one becomes the current program.
    mPlugin->SendProgramChange(3);
    mPlugin->SendProgramChange(7);
    mPlugin->SendProgramChange(2);
    EXPECT_TRUE(mPlugin->WaitForProgram(2)) << "still program " << mPlugin->Program();
    EXPECT_TRUE(mPlugin->synth->GetEditorHost()->GetProgramMessages().IsEmpty());
}

TEST(ProgramMessageRing, AFullRingKeepsTheFirst255AndEachPartsNewest)
{
    // 300 pushes of three parts without a pop keep the first 255 entries in order, then the
    // newest change of each part.
    CProgMsgQueue ring;
    int queued = 0;
    for (int i = 0; i < 300; ++i)
        queued += ring.Push(i % 3, i) == CProgMsgQueue::EPush::Queued ? 1 : 0;
    EXPECT_EQ(queued, 255 + 3);
    int32_t part = 0, program = 0;
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(ring.Pop(part, program)) << i;
        EXPECT_EQ(part, i % 3);
        EXPECT_EQ(program, i);
    }
    for (const int newest : {297, 298, 299}) {
        ASSERT_TRUE(ring.Pop(part, program));
        EXPECT_EQ(part, newest % 3);
        EXPECT_EQ(program, newest);
    }
    EXPECT_FALSE(ring.Pop(part, program));
    EXPECT_EQ(ring.Push(1, 1000), CProgMsgQueue::EPush::Queued);
    ASSERT_TRUE(ring.Pop(part, program));
    EXPECT_EQ(program, 1000);
}

TEST_F(EditorHost, PartParameterWriteIsAutomatedInsideTheGesture)
{
    // A type-0 write reaches the host as an automate call, bracketed by begin and end edit;
    // other types never reach the host.
    CVSTEditor& editor = mPlugin->Editor();
    mPlugin->rig.host.editCalls.clear();
    EXPECT_TRUE(editor.beginEdit(5));
    editor.setValue(kParamTypePart, 5, 0.25f);
    EXPECT_TRUE(editor.endEdit(5));
    editor.setValue(kParamTypeGlobal, 1, 0.5f);
    editor.setValue(kParamTypeMix, kMixLevel, 0.5f);
    ASSERT_EQ(mPlugin->rig.host.editCalls.size(), 3u);
    EXPECT_EQ(mPlugin->rig.host.editCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(mPlugin->rig.host.editCalls[0].index, 5);
    EXPECT_EQ(mPlugin->rig.host.editCalls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(mPlugin->rig.host.editCalls[1].index, 5);
    EXPECT_FLOAT_EQ(mPlugin->rig.host.editCalls[1].value, 0.25f);
    EXPECT_EQ(mPlugin->rig.host.editCalls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(mPlugin->rig.host.editCalls[2].index, 5);
    EXPECT_NEAR(editor.getValue(kParamTypePart, 5), 0.25f, 0.01f);
}

TEST_F(EditorHost, LearnCallsMapOneControllerPerParameter)
{
    // Assigning maps a controller, a second assignment replaces it, -1 and forget remove it.
    CVSTEditor& editor = mPlugin->Editor();
    EXPECT_EQ(editor.findController(0, 7), -1);
    EXPECT_TRUE(editor.assignController(0, 7, 20));
    EXPECT_EQ(editor.findController(0, 7), 20);
    EXPECT_TRUE(editor.assignController(0, 7, 21));
    EXPECT_EQ(editor.findController(0, 7), 21);
    EXPECT_FALSE(editor.assignController(0, 7, 128));
    EXPECT_EQ(editor.findController(0, 7), 21);
    editor.forgetController(0, 7);
    EXPECT_EQ(editor.findController(0, 7), -1);
    EXPECT_TRUE(editor.assignController(0, 7, 22));
    EXPECT_TRUE(editor.assignController(0, 7, -1));
    EXPECT_EQ(editor.findController(0, 7), -1);
}

TEST_F(EditorHost, CurrentPartAndRefreshReachTheViewManager)
{
    // The view manager learns the current part and gets a full redraw at the next idle tick.
    CVSTEditor& editor = mPlugin->Editor();
    editor.setCurrentPart(0);
    editor.refresh();
    ASSERT_TRUE(mPlugin->Open());
    GUIHead* head = editor.GetViewManager();
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(head->TakeRedrawRequest()) << "a request made while closed is dropped by open";
    editor.parameterChanged(0, 0, 0);
    mPlugin->Idle();
    editor.refresh();
    EXPECT_TRUE(head->TakeRedrawRequest());
    editor.setCurrentPart(0);
    EXPECT_EQ(head->GetCurrentPart(), 0);
    EXPECT_EQ(mPlugin->synth->getPartState(0) & 1, 1);
    mPlugin->Close();
}

TEST_F(EditorHost, EveryEndEditFollowsItsBeginEdit)
{
    // The view may end a gesture it never began (a drag after a double click) or begin one
    // twice: the host sees one begin, then the end, and nothing else.
    CVSTEditor& editor = mPlugin->Editor();
    mPlugin->rig.host.editCalls.clear();
    EXPECT_FALSE(editor.endEdit(7));
    EXPECT_TRUE(editor.beginEdit(7));
    EXPECT_TRUE(editor.beginEdit(7));
    EXPECT_TRUE(editor.IsEditing(7));
    editor.setValue(kParamTypePart, 7, 0.5f);
    EXPECT_TRUE(editor.endEdit(7));
    EXPECT_FALSE(editor.endEdit(7));
    EXPECT_FALSE(editor.IsEditing(7));
    EXPECT_EQ(GestureFault(mPlugin->rig.host.editCalls, 1024), "");
    ASSERT_EQ(mPlugin->rig.host.editCalls.size(), 3u);
    EXPECT_EQ(mPlugin->rig.host.editCalls[1].opcode, audioMasterAutomate);
}

TEST_F(EditorHost, WritesOutsideAGestureAreGesturesOfTheirOwn)
{
    // A click or a key writes a part parameter without a drag: the host hears begin, automate,
    // end. A part parameter the host does not see (200 and up) is never named to it.
    CVSTEditor& editor = mPlugin->Editor();
    mPlugin->rig.host.editCalls.clear();
    editor.setValue(kParamTypePart, 12, 0.5f);
    ASSERT_EQ(mPlugin->rig.host.editCalls.size(), 3u);
    EXPECT_EQ(mPlugin->rig.host.editCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(mPlugin->rig.host.editCalls[1].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(mPlugin->rig.host.editCalls[1].value, 0.5f);
    EXPECT_EQ(mPlugin->rig.host.editCalls[2].opcode, audioMasterEndEdit);
    for (const auto& call : mPlugin->rig.host.editCalls)
        EXPECT_EQ(call.index, 12);
    mPlugin->rig.host.editCalls.clear();
    editor.setValue(kParamTypePart, 230, 0.5f);
    EXPECT_TRUE(mPlugin->rig.host.editCalls.empty());
}

TEST_F(EditorHost, SampleTuneReadsAndTakesHostValuesOverItsRange)
{
    // The sample key and fine tune hold a key number and cents + 50: the host reads them as
    // stored value / 127 and / 100 and may write back what it read without changing them; a
    // change through the editor reaches the host as one gesture with that value.
    CVSTSynth& synth = *mPlugin->synth;
    const float* stored = synth.GetProgramBank().GetParams(0);
    synth.setParameter(kParamSampleKey, 60.0f / 127.0f);
    synth.setParameter(kParamSampleFine, 48.0f / 100.0f);
    EXPECT_NEAR(stored[kParamSampleKey], 60.0f, 1e-4f);
    EXPECT_NEAR(stored[kParamSampleFine], 48.0f, 1e-4f);
    for (int index : {kParamSampleKey, kParamSampleFine}) {
        const float read = synth.getParameter(index);
        EXPECT_GE(read, 0.0f);
        EXPECT_LE(read, 1.0f);
        const float before = stored[index];
        synth.setParameter(index, read);
        EXPECT_NEAR(stored[index], before, 1e-4f) << index;
    }
    // Every whole key and cent value comes back whole (the tuning truncates it: 52.999996 cents
    // would play as 52).
    for (const auto& [index, range] : {std::pair{kParamSampleKey, 127}, {kParamSampleFine, 100}})
        for (int v = 1; v <= range; ++v) {
            synth.setParameter(index, static_cast<float>(v) / static_cast<float>(range));
            ASSERT_EQ(stored[index], static_cast<float>(v)) << index;
            synth.setParameter(index, synth.getParameter(index));
            ASSERT_EQ(stored[index], static_cast<float>(v)) << index;
        }
    mPlugin->rig.host.editCalls.clear();
    mPlugin->Editor().setValue(kParamTypeSampleTune, 1, 62.0f / 120.0f);
    EXPECT_EQ(GestureFault(mPlugin->rig.host.editCalls, 1024), "");
    bool told = false;
    for (const auto& call : mPlugin->rig.host.editCalls)
        if (call.opcode == audioMasterAutomate && call.index == kParamSampleKey) {
            told = true;
            EXPECT_FLOAT_EQ(call.value, synth.getParameter(kParamSampleKey));
        }
    EXPECT_TRUE(told);
}

TEST_F(EditorHost, SwitchesReadZeroOrOne)
{
    // A stored program holds 1 for an effect that is on; the host reads 1, not 1/128.
    CVSTSynth& synth = *mPlugin->synth;
    float* stored = synth.GetProgramBank().GetParams(0);
    for (int index : {kParamDistOn, kParamDelayOn, kParamMFxOn, kParamReverbOn}) {
        stored[index] = 1.0f;
        EXPECT_EQ(synth.getParameter(index), 1.0f) << index;
        stored[index] = 0.0f;
        EXPECT_EQ(synth.getParameter(index), 0.0f) << index;
        synth.setParameter(index, 1.0f);
        EXPECT_EQ(synth.getParameter(index), 1.0f) << index;
    }
}

TEST_F(EditorHost, AMissingLayoutIsNamedInTheWindowAndLoggedOnce)
{
    // Without its layout file the editor does not open black and mute: the window says which
    // file is missing in which folder, and the log says it once however often it opens.
    // A folder of this test's own, so that no other test logged the same message before.
    TempDataFolder empty;
    CVSTEditor& editor = mPlugin->Editor();
    const std::string folder = GlobalData().GetDataFolder();
    ASSERT_EQ(folder, empty.DataFolder());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(mPlugin->Open());
    mPlugin->Close();
    ASSERT_TRUE(mPlugin->Open());
    const std::string log = testing::internal::GetCapturedStderr();
    GUIHead* head = editor.GetViewManager();
    ASSERT_NE(head, nullptr);
    const std::string& problem = head->GetLayoutProblem();
    EXPECT_NE(problem.find("TESSARAN.gui is missing"), std::string::npos) << problem;
    EXPECT_NE(problem.find(folder), std::string::npos) << problem;
    size_t logged = 0;
    for (size_t at = log.find(problem); at != std::string::npos; at = log.find(problem, at + 1))
        ++logged;
    EXPECT_EQ(logged, 1u) << log;
    // Both lines of text are on the screen: light pixels in the rows of each.
    int light[2] = {0, 0};
    for (int line = 0; line < 2; ++line)
        for (int y = 20 + 20 * line; y < 34 + 20 * line; ++y)
            for (int x = 20; x < 400; ++x) {
                uint8_t bgr[3] = {};
                ASSERT_TRUE(WindowBackend::ReadPixel(editor.GetWindow().GetNative(), x, y, bgr));
                light[line] += bgr[0] > 200 && bgr[1] > 200 && bgr[2] > 200 ? 1 : 0;
            }
    EXPECT_GT(light[0], 50);
    EXPECT_GT(light[1], 50);
    mPlugin->Close();
}

TEST_F(EditorHost, TypedRecordFileNameOpensThatFile)
{
    // The recorder's file field hands its text over on Return: a name becomes a file beside
    // the current record file, ".wav" added when it has none; the field then shows that name.
    CVSTEditor& editor = mPlugin->Editor();
    ASSERT_TRUE(mPlugin->Open());
    GUIHead* head = editor.GetViewManager();
    ASSERT_NE(head, nullptr);
    const CIParameter* field = FindParameter(kParamGroupRecorder, 0, 0);
    ASSERT_NE(field, nullptr);
    const std::string folder = GlobalData().GetDataFolder();
    head->SetParameterText(*field, "take one");
    CWaveIO& recorder = editor.GetWaveRecorder();
    EXPECT_TRUE(recorder.IsOpen());
    EXPECT_EQ(std::string(recorder.GetPath()), folder + "take one.wav");
    char text[CVSTEditor::kTextSize] = {};
    editor.getValueText(kParamTypeRecorder, 0, text);
    EXPECT_EQ(std::string(text).rfind("take one", 0), 0u) << text;
    editor.setValueText(kParamTypeRecorder, 0, "second.wav");
    EXPECT_EQ(std::string(recorder.GetPath()), folder + "second.wav");
    editor.setValueText(kParamTypeRecorder, 0, "   ");
    EXPECT_EQ(std::string(recorder.GetPath()), folder + "second.wav");
    recorder.StopRecording();
    mPlugin->Close();
    std::remove((folder + "take one.wav").c_str());
    std::remove((folder + "second.wav").c_str());
}

} // namespace
