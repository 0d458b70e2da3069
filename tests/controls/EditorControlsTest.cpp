// The controls inside a plug-in instance's open editor: what a knob drag, the tempo field, the
// program name field and a MIDI-controller badge do to the plug-in and what the host sees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/sys/GlobalData.h"
#include "common/sys/OSystem.h"
#include "editor/GUIButton.h"
#include "editor/GUIEditSelection.h"
#include "editor/GUILMeter.h"
#include "editor/GUIKnob.h"
#include "editor/GUISpinBPM.h"
#include "engine/MIDILearnMap.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/OpenEditorTest.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"
#include "tables/ParameterTable.h"

namespace {

constexpr uint32_t kLeftPress = GUIObject::kMouseLeft;

// One plug-in instance switched on, its editor open without a parent window, in an empty data
// folder.
class EditorControls : public OpenEditorTest
{
protected:
    EditorControls() { mWithData = false; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditorTest::SetUp());
        mHead = mSynth->GetEditorHost()->GetViewManager();
        ASSERT_NE(mHead, nullptr);
    }
    void TearDown() override
    {
        OpenEditorTest::TearDown();
        GlobalData().SetShowMidiController(false);
    }

    // A control of the tag bound to the table's descriptor, placed and added to the view.
    template <class T>
    T& Add(const char tag[4], int32_t group, int32_t index, int32_t x, int32_t y, int32_t w = -1,
           int32_t h = -1)
    {
        const CIParameter* descriptor = FindParameter(group, index, 0);
        EXPECT_NE(descriptor, nullptr) << group << "/" << index;
        return controltest::AddControl<T>(*mHead, tag, descriptor ? *descriptor : CIParameter{}, x,
                                          y, w, h);
    }

    GUIHead* mHead = nullptr;
};

// The same with the build's data installed, so the programs sound.
class EditorControlsWithData : public EditorControls
{
protected:
    EditorControlsWithData() { mWithData = true; }
};

} // namespace

TEST_F(EditorControls, KnobDragIsAutomatedInsideTheGesture)
{
    // A knob on part parameter 12 dragged 64 pixels up from 0 reaches the host as begin-edit(12),
    // automate(12, 0.5), end-edit(12), and the plug-in holds 0.5.
    mEffect->setParameter(mEffect, 12, 0.0f);
    GUIKnob& knob = Add<GUIKnob>("KNOB", kParamGroupPart, 12, 100, 100);
    ASSERT_EQ(knob.x, 100);
    mRig.host.editCalls.clear();
    // Through the view manager's routing: the press captures the knob, the moves with the
    // button held drag it (also outside its rectangle), the release ends the gesture.
    mHead->OnMouseDown(kLeftPress, GUIPoint{110, 110});
    mHead->OnMouseMove(kLeftPress, GUIPoint{110, 80});
    mHead->OnMouseMove(kLeftPress, GUIPoint{110, 46});
    mHead->OnMouseUp(0, GUIPoint{110, 46});
    ASSERT_EQ(mRig.host.editCalls.size(), 4u);
    EXPECT_EQ(mRig.host.editCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(mRig.host.editCalls[0].index, 12);
    EXPECT_EQ(mRig.host.editCalls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(mRig.host.editCalls[1].index, 12);
    EXPECT_FLOAT_EQ(mRig.host.editCalls[1].value, 30.0f / 128.0f);
    EXPECT_EQ(mRig.host.editCalls[2].opcode, audioMasterAutomate);
    EXPECT_EQ(mRig.host.editCalls[2].index, 12);
    EXPECT_FLOAT_EQ(mRig.host.editCalls[2].value, 0.5f);
    EXPECT_EQ(mRig.host.editCalls[3].opcode, audioMasterEndEdit);
    EXPECT_EQ(mRig.host.editCalls[3].index, 12);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 12), 0.5f);
}

TEST_F(EditorControls, TempoFieldSetsTheTempoUntilTheHostGivesOne)
{
    // The tempo field's drag stops at 300 BPM and reaches the editor host's tempo; a render with
    // the host's tempo replaces it, and the field then shows the host's tempo.
    GUISpinBPM& tempo = Add<GUISpinBPM>("SBPM", kParamGroupValueType, 13, 400, 200, 60, 16);
    CVSTEditor& editor = *mSynth->GetEditorHost();
    tempo.OnMouseDown(kLeftPress, GUIPoint{405, 300});
    tempo.OnDrag(kLeftPress, GUIPoint{405, -1000});
    tempo.OnMouseUp(0, GUIPoint{405, -1000});
    EXPECT_NEAR(editor.getValue(13, 0), 300.0f, 1.0f);

    mRig.host.giveTime = true;
    mRig.host.time.tempo = 97.5;
    mRig.host.time.sampleRate = 44100.0;
    mRig.host.time.flags |= kVstTempoValid;
    mRig.RenderBlock(512);
    EXPECT_FLOAT_EQ(editor.getValue(13, 0), 97.5f);
    mHead->OnIdle();
    EXPECT_FLOAT_EQ(tempo.tempo, 97.5f);
}

TEST_F(EditorControls, TypingIntoTheProgramNameRenamesTheProgram)
{
    // The program name field, activated, takes the typed name and the host reads it as the
    // program's name at once; Return finishes.
    GUIEditSelection& name =
        Add<GUIEditSelection>("EDTS", kParamGroupSystem, kCommandProgram, 100, 20, 160, 16);
    name.Activate();
    for (const char c : std::string("Warm Glass"))
        name.OnKeyDown(c, c, 0);
    EXPECT_EQ(mRig.ProgramName(), "Warm Glass");
    name.OnKeyDown(13, 13, 0);
    EXPECT_EQ(name.active, 0);
    EXPECT_EQ(mRig.ProgramName(), "Warm Glass");
}

TEST_F(EditorControls, BadgeLearnsAControllerThatMovesTheParameterAndIsStored)
{
    // In MIDI-assignment mode typing 7, 4 into a knob's badge maps controller 74 to its part
    // parameter: a CC 74 from the host then moves the parameter, and after the instance closes
    // the learn map file holds the mapping.
    CMIDILearnMap::Instance().RestoreBuiltIn();
    GUIKnob& knob = Add<GUIKnob>("KNOB", kParamGroupPart, 12, 100, 100);
    ASSERT_NE(knob.descriptor.flags & kParamFlagMidiAssignable, 0);
    GlobalData().SetShowMidiController(true);
    knob.Activate();
    EXPECT_TRUE(knob.OnKeyDown('7', '7', 0));
    EXPECT_TRUE(knob.OnKeyDown('4', '4', 0));
    knob.Deactivate();
    EXPECT_EQ(mSynth->GetEditorHost()->findController(0, 12), 74);

    mEffect->setParameter(mEffect, 12, 0.0f);
    mRig.SendMidi({{0xB0, 74, 127}});
    mRig.RenderBlock(1024);
    EXPECT_GT(mEffect->getParameter(mEffect, 12), 0.9f);

    SpineTestHost::Dispatch(mEffect, effEditClose);
    mRig.Close();
    mEffect = nullptr;
    COSystem system;
    FILE* file = std::fopen(system.MakePath("OBMIDI.obm"), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t bytes[512] = {};
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    ASSERT_EQ(read, 512u);
    const int group = static_cast<int16_t>(bytes[2 * 74] | bytes[2 * 74 + 1] << 8);
    const int index = static_cast<int16_t>(bytes[256 + 2 * 74] | bytes[256 + 2 * 74 + 1] << 8);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 12);
    CMIDILearnMap::Instance().RestoreBuiltIn();
}

TEST_F(EditorControls, NextPresetButtonActsOnEveryPress)
{
    // The "next preset" command button (flag 0x40) steps the program on each of three presses.
    GUIButton& next =
        Add<GUIButton>("BTTN", kParamGroupSystem, kCommandNextPreset, 300, 20, 40, 16);
    ASSERT_NE(next.descriptor.flags & kParamFlagOneShot, 0);
    const auto program = [&]() {
        return static_cast<int>(SpineTestHost::Dispatch(mEffect, effGetProgram));
    };
    const int first = program();
    for (int press = 1; press <= 3; ++press) {
        mHead->OnMouseDown(kLeftPress, GUIPoint{305, 25});
        mHead->OnMouseUp(0, GUIPoint{305, 25});
        EXPECT_EQ(program(), first + press) << "press " << press;
    }
}

TEST_F(EditorControlsWithData, MeterFollowsTheRenderedLevel)
{
    // A meter on the level command (system value 32) lights rows while a note sounds and goes
    // dark once the output is silent again.
    GUILMeter& meter =
        Add<GUILMeter>("LMTR", kParamGroupSystem, kCommandLevelMeter, 600, 100, 8, 60);
    const auto litRows = [&]() { return meter.height - meter.UnlitRows(); };
    EXPECT_EQ(litRows(), 0);
    mRig.SendMidi({{0x90, 60, 127}});
    int most = 0;
    for (int block = 0; block < 40; ++block) {
        mRig.RenderBlock(512);
        mHead->OnIdle();
        most = std::max(most, litRows());
        EXPECT_EQ(meter.lastUnlit, meter.UnlitRows());
    }
    EXPECT_GT(most, 0);
    mRig.SendMidi({{0xB0, 123, 0}});
    for (int block = 0; block < 400 && litRows() > 0; ++block)
        mRig.RenderBlock(512);
    EXPECT_EQ(litRows(), 0);
}
