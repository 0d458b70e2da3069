// A host that chooses a program itself (its program bracket, its program call, a chunk) while
// MIDI program changes wait to be applied or wait behind one another in the MIDI stream: none
// of those changes is applied after the host's choice, which stands (this program also runs
// under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {

constexpr int kHostsChoice = 42;
constexpr int kChoiceBlock = 256;

enum class EChoice
{
    Bracket,     // begin, set program, end
    ProgramCall, // the host's program call alone
    ProgramChunk // a program chunk restored into the current program
};

struct ChoiceCase
{
    const char* name;
    int before;      // MIDI changes that came before the host began to choose
    int inside;      // MIDI changes that came while it chose (inside its bracket)
    bool editorOpen; // the editor is open and never ticked: changes wait for it
    EChoice choice;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChoiceCase kChoiceCases[] = {
    {"TwoInsideOneBracket", 0, 2, false, EChoice::Bracket},
    {"ThreeInsideOneBracket", 0, 3, false, EChoice::Bracket},
    {"OneWaitingAndOneInsideTheBracket", 1, 1, true, EChoice::Bracket},
    {"TwoWaitingBeforeTheProgramCall", 2, 0, true, EChoice::ProgramCall},
    {"TwoWaitingBeforeAProgramChunk", 2, 0, true, EChoice::ProgramChunk},
};

class TheHostsChoice : public ::testing::TestWithParam<ChoiceCase>
{ };

} // namespace

TEST_P(TheHostsChoice, StandsAgainstEveryMidiChangeReceivedBeforeIt)
{
    const ChoiceCase& c = GetParam();
    // The program chunk the host restores: program kHostsChoice of a quiet instance.
    std::vector<uint8_t> chunk;
    {
        TestSynth quiet;
        quiet.host.vendor = "Other";
        ASSERT_TRUE(quiet.Open(44100.0f, kChoiceBlock));
        quiet.SetProgram(kHostsChoice);
        void* data = nullptr;
        const auto size = quiet.Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, kChoiceBlock));
    rig.RenderBlock(kChoiceBlock);
    const int start = static_cast<int>(rig.Dispatch(effGetProgram));
    if (c.editorOpen) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    }

    // Each change comes with a note in a block of its own, so none directly follows another.
    int program = 10;
    auto sendChanges = [&](int count) {
        for (int i = 0; i < count; ++i) {
            rig.SendMidi({{0xC0, program++, 0}, {0x90, 60 + i, 100}});
            rig.RenderBlock(kChoiceBlock);
        }
    };
    sendChanges(c.before);
    switch (c.choice) {
    case EChoice::Bracket:
        rig.Dispatch(effBeginSetProgram);
        rig.SetProgram(kHostsChoice);
        sendChanges(c.inside);
        rig.Dispatch(effEndSetProgram);
        break;
    case EChoice::ProgramCall: rig.SetProgram(kHostsChoice); break;
    case EChoice::ProgramChunk:
        rig.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        break;
    }
    const int chosen = c.choice == EChoice::ProgramChunk ? start : kHostsChoice;
    // Whoever serves changes now (the editor's tick, the worker once it has closed) finds none
    // left to apply over the choice, however long the stream goes on.
    if (c.editorOpen) {
        rig.Dispatch(effEditIdle);
        rig.Dispatch(effEditClose);
    }
    for (int b = 0; b < 40; ++b) {
        rig.RenderBlock(kChoiceBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rig.Dispatch(effGetProgram), chosen);
    EXPECT_TRUE(rig.Synth().GetEditorHost()->GetProgramMessages().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TheHostsChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) {
                             return std::string(info.param.name);
                         });
