// Automation played on the audio thread of the parameters whose conversion asks the editor for a
// redraw (delay and modulation-effect tempo sync) while the host's user-interface thread opens,
// ticks and closes the editor again and again: the audio thread never touches the editor's view
// (this program also runs under ThreadSanitizer), and an open editor's tick redraws what the
// automation changed, so the delay time and the modulation rate show the unit the switches chose.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/GUIObject.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "tables/IParameter.h"

namespace {

// A control of the open editor bound to a part parameter: each time the view draws it, it reads
// the value's text through the view as every control does, and keeps it.
class DrawnTextProbe : public GUIObject
{
public:
    explicit DrawnTextProbe(int index) : GUIObject("PROB")
    {
        SetBinding(kParamGroupPart, index, 0);
    }

    GUIRect Draw() override
    {
        char text[GUIValueBridge::kTextBufferSize] = {};
        owner->FormatParameterValue(descriptor, text, sizeof text);
        drawnText = text;
        ++draws;
        return GetRect();
    }

    std::string drawnText;
    int draws = 0;
};

DrawnTextProbe* AddDrawnTextProbe(GUIHead& head, int index)
{
    return static_cast<DrawnTextProbe*>(head.AddObject(std::make_unique<DrawnTextProbe>(index)));
}

// A delay time or modulation rate shown as a tempo-synced note value ("1/8t", "1/4-").
bool ShowsNoteValue(const std::string& text)
{
    return text.find('/') != std::string::npos;
}

} // namespace

TEST(AutomationWhileTheEditorCloses, TheOpenEditorRedrawsWhatTheAudioThreadAutomated)
{
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, 256));
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    // -1: the switches run through eight values; 0 or 1: the delay's sync stays on that step and
    // the modulation effect's on the other one.
    std::atomic<int> hold{-1};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        for (long b = 0; !stop.load(); ++b) {
            const int held = hold.load();
            const float v = held >= 0 ? static_cast<float>(held) : static_cast<float>(b % 8) / 8.0f;
            effect->setParameter(effect, kParamDelayMIDI, v);
            effect->setParameter(effect, kParamMFxSync, 1.0f - v);
            effect->processReplacing(effect, nullptr, outputs, 256);
            blocks.fetch_add(1);
        }
    });
    const auto waitForBlocks = [&](long count) {
        const long seen = blocks.load();
        while (blocks.load() < seen + count)
            std::this_thread::yield();
    };
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
        GUIHead* head = rig.Synth().GetEditorHost()->GetViewManager();
        ASSERT_NE(head, nullptr);
        DrawnTextProbe* delay = AddDrawnTextProbe(*head, kParamDelay1);
        DrawnTextProbe* rate = AddDrawnTextProbe(*head, kParamMFxRate);
        waitForBlocks(3);
        // The automation settles; the next tick draws what it left.
        const int held = cycle % 2;
        hold.store(held);
        waitForBlocks(3);
        delay->draws = 0;
        rate->draws = 0;
        rig.Dispatch(effEditIdle);
        EXPECT_GT(delay->draws, 0) << "cycle " << cycle;
        EXPECT_GT(rate->draws, 0) << "cycle " << cycle;
        EXPECT_EQ(ShowsNoteValue(delay->drawnText), held == 1)
            << "cycle " << cycle << ": delay 1 shows \"" << delay->drawnText << "\"";
        EXPECT_EQ(ShowsNoteValue(rate->drawnText), held == 0)
            << "cycle " << cycle << ": modulation rate shows \"" << rate->drawnText << "\"";
        hold.store(-1);
        rig.Dispatch(effEditClose);
    }
    stop.store(true);
    audio.join();
}
