// A user who loads a program in the editor (a bank file, a program file, a preset from the list)
// while a chord waits behind a MIDI program change that nobody has applied yet: the change is
// dropped with the load, as with the host's own choice, so whoever serves the changes afterwards
// never applies it over the loaded program, and the chord plays with the loaded program (this
// program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "HeldChord.h"
#include "engine/ParamNames.h"
#include "plugin/PresetBrowser.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

using namespace heldchord;

namespace {

// The name of the program the user loads; it sounds as the chosen program does.
constexpr const char* kLoadedName = "Loaded over a hold";

enum class ELoad
{
    BankField,   // a bank file, from the bank's name field (command 6)
    BankMenu,    // a bank file, from the file menu (command 105)
    ProgramFile, // a program file (command 104)
    PresetList   // a preset chosen in the preset list
};

struct LoadCase
{
    const char* name;
    ELoad load;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

const LoadCase kLoadCases[] = {
    {"BankFileFromItsField", ELoad::BankField},
    {"BankFileFromTheMenu", ELoad::BankMenu},
    {"ProgramFile", ELoad::ProgramFile},
    {"PresetFromTheList", ELoad::PresetList},
};

class TheUsersChoiceDuringAHold : public ::testing::TestWithParam<LoadCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WriteHeldTones());
        // What the user loads: the chosen program's sound under a name of its own, in the place
        // of the playing program (a program file and a preset load into the current program, and
        // a bank leaves the current program's number as it is), saved as a bank file, a program
        // file and a user preset.
        TestSynth source;
        ASSERT_NO_FATAL_FAILURE(OpenWithHeldPrograms(source));
        source.SetProgram(kChosenProgram);
        std::vector<uint8_t> chunk = CurrentProgramChunk(source);
        ASSERT_FALSE(chunk.empty());
        source.SetProgram(kPlayingProgram);
        source.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        char name[kVstMaxProgNameLen + 1] = {};
        std::snprintf(name, sizeof(name), "%s", kLoadedName);
        source.Dispatch(effSetProgramName, 0, 0, name);
        ASSERT_EQ(source.ProgramName(), kLoadedName);
        mDialogs.QueueChoice(BankPath());
        ASSERT_TRUE(source.Synth().saveBankFile());
        mDialogs.QueueChoice(ProgramPath());
        ASSERT_TRUE(source.Synth().savePresetFile());
        // The process's preset pool, from this test's data folder.
        PresetPool().Rescan();
        ASSERT_TRUE(source.Synth().storeCurrentSound());
    }

    std::string BankPath() const { return mFolder.Root() + "/Loaded.fxb"; }
    std::string ProgramPath() const { return mFolder.Root() + "/Loaded.fxp"; }

    // The user's load, as the editor makes it.
    void Load(TestSynth& rig, ELoad load)
    {
        CVSTSynth& synth = rig.Synth();
        switch (load) {
        case ELoad::BankField:
        case ELoad::BankMenu:
            mDialogs.QueueChoice(BankPath());
            synth.setCommandValue(load == ELoad::BankField ? kCommandBankFile : kCommandLoadBank,
                                  0.0f);
            break;
        case ELoad::ProgramFile:
            mDialogs.QueueChoice(ProgramPath());
            synth.setCommandValue(kCommandLoadPreset, 0.0f);
            break;
        case ELoad::PresetList: {
            CPresetBrowser& list = synth.GetPresetBrowser();
            list.rebuildPresetList(kLoadedName);
            EXPECT_TRUE(list.Found()) << "the preset list has no row " << kLoadedName;
            list.SelectItem();
            break;
        }
        }
        EXPECT_EQ(mDialogs.Pending(), 0u) << "no file dialog was shown";
    }

    TempDataFolder mFolder; // the tones, the files and the preset
    ScriptedFileDialogs mDialogs;
};

// Blocks the held chord gets to ring out once released (about three seconds).
constexpr int kMaxReleaseBlocks = 64;

// Releases the held chord, renders until it has rung out, then plays the chord anew and measures
// it; a tail that never rang out measures as silence. The release is an all-notes-off: a key's
// own release comes as many blocks late as its note was held back.
ChordSound ChordPlayedAfter(TestSynth& rig)
{
    rig.SendMidi({{0xB0, 123, 0}});
    bool rangOut = false;
    for (int b = 0; b < kMaxReleaseBlocks && !rangOut; ++b) {
        rig.RenderBlock(kHoldBlock);
        rangOut = PeakLevel(std::span<const float>(rig.Left().data(), kHoldBlock)) < kSilentPeak;
    }
    EXPECT_TRUE(rangOut) << "the held chord did not ring out";
    return rangOut ? PlayChord(rig) : ChordSound{};
}

} // namespace

TEST_P(TheUsersChoiceDuringAHold, PlaysTheHeldChordWithTheLoadedProgram)
{
    // A render thread renders back to back while a chord waits behind a MIDI program change that
    // nobody applies (no idle calls, the worker stopped); the user then loads a program in the
    // editor, and afterwards the host's idle call and the worker would serve the change. The
    // loaded program stands (its number and name), and the chord plays from the load on, from
    // its first block with the loaded program and without a break, and sounds as the loaded
    // program plays it.
    const ELoad load = GetParam().load;
    const ChordSound loaded = ChordOf(kChosenProgram);
    int laterChordDifferent = 0;
    const HeldChordRounds found = PlayHeldChordRounds(
        [&](TestSynth& rig, const std::function<void()>&) {
            Load(rig, load);
            // The worker runs again, and the host's idle calls come, as in a host that was only
            // slow to serve the change.
            rig.Synth().GetProgramWorker()->Start();
            for (int i = 0; i < 3; ++i)
                rig.Dispatch(effIdle);
        },
        [&](TestSynth& rig) {
            for (int i = 0; i < 3; ++i)
                rig.Dispatch(effIdle);
            EXPECT_EQ(rig.Dispatch(effGetProgram), kPlayingProgram);
            EXPECT_EQ(rig.ProgramName(), kLoadedName);
            EXPECT_TRUE(rig.Synth().GetEditorHost()->GetProgramMessages().IsEmpty());
            laterChordDifferent += SoundsAlike(ChordPlayedAfter(rig), loaded) ? 0 : 1;
        });
    ExpectHeldChordPlayedWithTheChoice(found);
    EXPECT_EQ(laterChordDifferent, 0)
        << "rounds of " << kHoldRounds << " where a chord played later sounds otherwise";
}

INSTANTIATE_TEST_SUITE_P(Users, TheUsersChoiceDuringAHold, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             return std::string(info.param.name);
                         });
