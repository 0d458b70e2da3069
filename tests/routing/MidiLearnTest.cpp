// MIDI learn through the open editor of a plug-in instance: a parameter control's context menu
// arms the learn, the next controller the host sends binds to that parameter, and that
// controller then moves the parameter in the rendered sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/MIDI.h"
#include "engine/MIDILearnMap.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/OpenEditorTest.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

namespace {

using Midi = TestSynth::Midi;

// The factory bank and its spectra, so the first program sounds. The fixture's folder, made
// before the plug-in, also takes the settings and the learn map the plug-in writes.
class MidiLearnThroughTheEditor : public OpenEditorTest
{
protected:
    void TearDown() override
    {
        CMIDILearnMap::Instance().RestoreBuiltIn();
        OpenEditorTest::TearDown();
    }

    void Send(const std::vector<Midi>& events) const { mRig.SendMidi(events); }

    // RMS of the left channel over n frames, after letting the change settle for as many.
    double Level(int n = 8192)
    {
        std::vector<float> left, right;
        SpineTestHost::Render(mEffect, n, left, right);
        SpineTestHost::Render(mEffect, n, left, right);
        double sum = 0.0;
        for (float s : left)
            sum += double(s) * double(s);
        return std::sqrt(sum / n);
    }
};

} // namespace

// "MIDI learn" chosen from a volume control's context menu, then controller 20 sent by the
// host, binds controller 20 to the part's volume; the next messages of controller 20 turn the
// sounding note down and up again.
TEST_F(MidiLearnThroughTheEditor, ContextMenuLearnBindsTheNextControllerWhichThenMovesTheSound)
{
    CVSTEditor* editor = mSynth->GetEditorHost();
    ASSERT_NE(editor, nullptr);
    GUIHead* head = editor->GetViewManager();
    ASSERT_NE(head, nullptr);
    auto control = std::make_unique<GUIObject>("KNOB");
    control->descriptor.kind = 0;
    control->descriptor.group = kParamGroupPart;
    control->descriptor.index = kParamVolume;
    control->x = 400;
    control->y = 300;
    control->width = 40;
    control->height = 40;
    control->layer = 1000; // above every object of the layout the editor loaded
    head->AddObject(std::move(control));
    ASSERT_NE(editor->findController(kParamGroupPart, kParamVolume), 20);

    head->OnContextMenu(GUIPoint{410, 310});
    ASSERT_TRUE(head->GetMenu().IsOpen());
    ASSERT_EQ(head->GetMenu().GetMenuId(), 2);
    EXPECT_TRUE(head->OnKeyDown(13, 13, 0)); // Return on the first item, "MIDI learn"
    EXPECT_FALSE(head->GetMenu().IsOpen());
    EXPECT_TRUE(mSynth->GetMIDI()->IsLearnArmed());

    Send({{0xB0, 20, 127}, {0x90, 60, 100}});
    const double loud = Level();
    EXPECT_FALSE(mSynth->GetMIDI()->IsLearnArmed());
    EXPECT_EQ(editor->findController(kParamGroupPart, kParamVolume), 20);
    ASSERT_GT(loud, 1e-3);

    Send({{0xB0, 20, 0}});
    const double quiet = Level();
    EXPECT_LT(quiet, loud * 0.1);

    Send({{0xB0, 20, 127}});
    EXPECT_GT(Level(), loud * 0.5);
}
