// Every kind of editor control writing while the render thread plays: knobs, switches and number
// fields on part values, mix and global values, the sample key and the tempo field all reach the
// engine through the plug-in's pending values, as do the bank's mix values that a program change
// on another part than 0 writes again; they end where the same writes end without a render
// thread, and the host hears of each part change (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/Arpeggiator.h"
#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "tables/IParameter.h"

namespace {

// How a control hands its value to the view manager.
enum class Write
{
    Knob,   // a float
    Switch, // an on/off byte
    Number, // a typed whole number of the control's steps
    Tempo   // the tempo field's write of a tempo in quarter notes per minute
};

struct ControlCase
{
    const char* name;
    Write write;
    int32_t group;
    int32_t index;
    int32_t subIndex;
    float maximum; // the steps of a typed number
};

// A part knob, a part switch, a typed part number, the mix and global values whose conversions
// rebuild effect state, and the sample key through its own value type.
const ControlCase kControls[] = {
    {"part knob", Write::Knob, kParamGroupPart, kParamEG1Sustain, 0, 1.0f},
    {"part switch", Write::Switch, kParamGroupPart, kParamReverbOn, 0, 1.0f},
    {"part number", Write::Number, kParamGroupPart, kParamUnisono, 0, 16.0f},
    {"mix level", Write::Knob, kParamGroupMix, kMixLevel, 0, 1.0f},
    {"mix pan", Write::Knob, kParamGroupMix, kMixPan, 0, 1.0f},
    {"global master", Write::Knob, kParamGroupGlobal, kGlobalMaster, 0, 1.0f},
    {"global reverb size", Write::Knob, kParamGroupGlobal, kGlobalReverbSize, 0, 1.0f},
    {"sample key", Write::Knob, kParamGroupValueType, kParamTypeSampleTune, 1, 1.0f},
    {"tempo", Write::Tempo, kParamGroupValueType, kParamTypeTempo, 0, 1.0f},
};

// A tempo field's values: 40 to 240 quarter notes per minute.
float BeatsPerMinute(float x)
{
    return 40.0f + 200.0f * x;
}

CIParameter Descriptor(const ControlCase& c)
{
    CIParameter d(kParamKindSynth, c.group, c.index, c.subIndex);
    d.displayType = c.write == Write::Switch   ? kDisplaySwitch
                    : c.write == Write::Number ? kDisplayNumber
                                               : kDisplayKnob;
    d.maximum = c.maximum;
    return d;
}

// Writes x (0..1) through the control's kind, inside the editor host's change scope as the
// window's input would.
void WriteControl(GUIHead& head, const ControlCase& c, float x)
{
    const CIParameter d = Descriptor(c);
    switch (c.write) {
    case Write::Knob:
        head.BeginEdit(d);
        head.SetFloatValue(d, x);
        head.EndEdit(d);
        break;
    case Write::Switch: head.SetIntValue(d, x >= 0.5f ? 1 : 0); break;
    case Write::Tempo: head.SetParameter(kParamTypeTempo, 0, BeatsPerMinute(x)); break;
    case Write::Number: {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(x * c.maximum));
        head.SetParameterText(d, text);
        break;
    }
    }
}

float FinalValue(size_t i)
{
    return 0.15f + 0.1f * static_cast<float>(i);
}

// A program change on part 1 with the bank's mix values, as a restored bank brings them: the
// change itself is given up (only part 0 plays), the mix values are written again.
void ChangeOtherPartsProgram(CVSTSynth& synth, int program)
{
    synth.setPartProgram(1, program, true);
}

// The plug-in with its editor open (headless), answered by a host that is not measured.
struct EditedSynth
{
    EditedSynth()
    {
        synth.host.vendor = "Other";
        synth.Open();
        synth.Dispatch(effEditOpen);
        head = synth.Synth().GetEditorHost()->GetViewManager();
    }
    CEngineData& Data() { return synth.Synth().GetEngine().Data; }
    TestSynth synth;
    GUIHead* head = nullptr;
};

} // namespace

TEST(EditorWritesWhileRendering, EveryControlKindEndsWhereTheSameWritesEndWithoutRendering)
{
    EditedSynth edited;
    ASSERT_NE(edited.head, nullptr);
    AEffect* effect = edited.synth.Effect();
    edited.synth.RenderBlock();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop.load()) {
            effect->processReplacing(effect, nullptr, outputs, 64 + static_cast<int>(blocks % 192));
            blocks.fetch_add(1);
        }
    });
    // The render thread must be the one the plug-in knows as rendering before the writes start.
    while (blocks.load() == 0)
        std::this_thread::yield();

    unsigned state = 11;
    for (int round = 0; round < 1500; ++round) {
        state = state * 1664525u + 1013904223u;
        const ControlCase& c = kControls[state % std::size(kControls)];
        WriteControl(*edited.head, c, static_cast<float>(state >> 8) / 16777216.0f);
        if (round % 50 == 49)
            ChangeOtherPartsProgram(edited.synth.Synth(), round % 128);
        if (round % 100 == 99) {
            const long rendered = blocks.load();
            while (blocks.load() == rendered)
                std::this_thread::yield();
        }
    }
    edited.synth.host.editCalls.clear();
    for (size_t i = 0; i < std::size(kControls); ++i)
        WriteControl(*edited.head, kControls[i], FinalValue(i));
    ChangeOtherPartsProgram(edited.synth.Synth(), 7);
    const long seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    stop.store(true);
    audio.join();

    // The host heard the last change of every part control.
    for (const ControlCase& c : kControls) {
        if (c.group != kParamGroupPart)
            continue;
        bool heard = false;
        for (const SpineTestHost::EditCall& call : edited.synth.host.editCalls)
            heard = heard || (call.opcode == audioMasterAutomate && call.index == c.index);
        EXPECT_TRUE(heard) << c.name;
    }

    EditedSynth reference;
    ASSERT_NE(reference.head, nullptr);
    for (size_t i = 0; i < std::size(kControls); ++i)
        WriteControl(*reference.head, kControls[i], FinalValue(i));
    ChangeOtherPartsProgram(reference.synth.Synth(), 7);

    for (const ControlCase& c : kControls) {
        float a = 0.0f;
        float b = 0.0f;
        const CIParameter d = Descriptor(c);
        ASSERT_TRUE(edited.head->GetParameterValue(d, a)) << c.name;
        ASSERT_TRUE(reference.head->GetParameterValue(d, b)) << c.name;
        EXPECT_FLOAT_EQ(a, b) << c.name;
    }
    CEngineData& x = edited.Data();
    CEngineData& y = reference.Data();
    for (const int k : {kParamEG1Sustain, kParamReverbOn, kParamUnisono})
        EXPECT_EQ(x.TargetRow[0][k].i, y.TargetRow[0][k].i) << "part parameter " << k;
    for (const int t : {kMixLevel, kMixPan})
        EXPECT_FLOAT_EQ(x.MixTargets[0][t], y.MixTargets[0][t]) << "mix value " << t;
    EXPECT_FLOAT_EQ(x.GlobalTargets[kGlobalMaster], y.GlobalTargets[kGlobalMaster]);
    EXPECT_EQ(x.GlobalValues[kGlobalReverbSize].i, y.GlobalValues[kGlobalReverbSize].i);
    EXPECT_FLOAT_EQ(edited.synth.GetParameter(kParamSampleKey),
                    reference.synth.GetParameter(kParamSampleKey));
    // The tempo reached the arpeggiator and the MIDI clock.
    size_t tempo = 0;
    while (kControls[tempo].write != Write::Tempo)
        ++tempo;
    EXPECT_NEAR(edited.head->QueryEngine(kParamTypeTempo, 0), BeatsPerMinute(FinalValue(tempo)),
                1e-3f);
    EXPECT_EQ(edited.synth.Synth().GetArpeggiator()->GetSamplesPerTick(),
              reference.synth.Synth().GetArpeggiator()->GetSamplesPerTick());
    EXPECT_EQ(edited.synth.Synth().GetEngine().TempoLfoFactor,
              reference.synth.Synth().GetEngine().TempoLfoFactor);
}
