// A host that chooses a program itself (its program bracket, its program call, a chunk) while
// MIDI program changes wait to be applied or wait behind one another in the MIDI stream: none
// of those changes is applied after the host's choice, which stands, and a chord held behind
// such a change while a render thread renders back to back plays once the choice is made, whole
// and with the host's program (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "HeldChord.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

using namespace heldchord;

namespace {

// The host chooses the program with the chosen tone.
constexpr int kHostsChoice = kChosenProgram;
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
    bool editorOpen; // the editor is open and never ticked (the worker serves the changes)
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

// The host chooses kHostsChoice by one road; inside its bracket `meanwhile` runs between its
// program call and the bracket's end.
template <typename Meanwhile>
void ChooseTheHostsProgram(TestSynth& rig, EChoice choice, std::vector<uint8_t>& chunk,
                           Meanwhile meanwhile)
{
    switch (choice) {
    case EChoice::Bracket:
        rig.Dispatch(effBeginSetProgram);
        rig.SetProgram(kHostsChoice);
        meanwhile();
        rig.Dispatch(effEndSetProgram);
        break;
    case EChoice::ProgramCall: rig.SetProgram(kHostsChoice); break;
    case EChoice::ProgramChunk:
        rig.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        break;
    }
}

} // namespace

TEST_P(TheHostsChoice, StandsAgainstEveryMidiChangeReceivedBeforeIt)
{
    const ChoiceCase& c = GetParam();
    // The program chunk the host restores: program kHostsChoice of a quiet instance, and its name.
    std::vector<uint8_t> chunk;
    char choiceName[kVstMaxProgNameLen + 1] = {};
    {
        TestSynth quiet;
        quiet.host.vendor = "Other";
        ASSERT_TRUE(quiet.Open(44100.0f, kChoiceBlock));
        quiet.SetProgram(kHostsChoice);
        void* data = nullptr;
        const auto size = quiet.Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        quiet.Dispatch(effGetProgramName, 0, 0, choiceName);
    }
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, kChoiceBlock));
    rig.RenderBlock(kChoiceBlock);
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
    ChooseTheHostsProgram(rig, c.choice, chunk, [&] { sendChanges(c.inside); });
    // Whoever serves changes now (the worker, the editor's tick) finds none left to apply over
    // the choice, however long the stream goes on.
    if (c.editorOpen) {
        rig.Dispatch(effEditIdle);
        rig.Dispatch(effEditClose);
    }
    for (int b = 0; b < 40; ++b) {
        rig.RenderBlock(kChoiceBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A chunk is restored into the current program, which a change applied before it may have
    // made another: its name tells the host's choice.
    if (c.choice != EChoice::ProgramChunk) {
        EXPECT_EQ(rig.Dispatch(effGetProgram), kHostsChoice);
    }
    char name[kVstMaxProgNameLen + 1] = {};
    rig.Dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, choiceName);
    EXPECT_TRUE(rig.Synth().GetEditorHost()->GetProgramMessages().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TheHostsChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

class TheHostsChoiceDuringAHold : public ::testing::TestWithParam<EChoice>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(WriteHeldTones()); }

    TempDataFolder mFolder; // the tones' data folder
};

} // namespace

TEST_P(TheHostsChoiceDuringAHold, PlaysTheHeldChordWholeWithTheHostsProgram)
{
    // A render thread renders back to back (a host catching up, or rendering ahead) while a chord
    // waits behind a MIDI program change that nobody applies (no idle calls, the worker
    // stopped); the host's thread then chooses a program. The change is dropped, and the chord
    // plays from then on, from its first block with the host's program and without a break, and
    // sounds as it does with the host's program chosen before it.
    const EChoice choice = GetParam();
    std::vector<uint8_t> chunk;
    {
        TestSynth source;
        ASSERT_NO_FATAL_FAILURE(OpenWithHeldPrograms(source));
        source.SetProgram(kHostsChoice);
        chunk = CurrentProgramChunk(source);
        ASSERT_FALSE(chunk.empty());
    }
    const HeldChordRounds found = PlayHeldChordRounds(
        [&](TestSynth& rig, const std::function<void()>& blocksGoBy) {
            ChooseTheHostsProgram(rig, choice, chunk, blocksGoBy);
        },
        [&](TestSynth& rig) {
            // A chunk is restored into the current program.
            EXPECT_EQ(rig.Dispatch(effGetProgram),
                      choice == EChoice::ProgramChunk ? kPlayingProgram : kHostsChoice);
        });
    ExpectHeldChordPlayedWithTheChoice(found);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TheHostsChoiceDuringAHold,
                         ::testing::Values(EChoice::Bracket, EChoice::ProgramCall,
                                           EChoice::ProgramChunk),
                         [](const ::testing::TestParamInfo<EChoice>& info) {
                             switch (info.param) {
                             case EChoice::Bracket: return std::string("Bracket");
                             case EChoice::ProgramCall: return std::string("ProgramCall");
                             case EChoice::ProgramChunk: return std::string("ProgramChunk");
                             }
                             return std::string();
                         });
