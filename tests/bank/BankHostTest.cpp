// Programs, chunks and bank files as a host sees them: chunk sizes and versions, set-chunk of
// every version with its fix-ups, refusal of short and garbage chunks, what a preset or bank
// chunk changes, the program-changed flag, program changes inside the host's bracket, .fxb and
// .fxp files written and read through the file commands, and the factory bank at open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BankFixtures.h"
#include "engine/ParamNames.h"
#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/ScriptedDialogs.h"
#include "support/FileBytes.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

using namespace bankfix;

namespace {
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A .fxb/.fxp file made by hand around a chunk.
std::vector<uint8_t> HandFile(bool bank, const std::vector<uint8_t>& chunk,
                              uint32_t formatVersion = 3)
{
    std::vector<uint8_t> f(bank ? 160 : 60, 0);
    std::memcpy(&f[0], "CcnK", 4);
    std::memcpy(&f[8], bank ? "FBCh" : "FPCh", 4);
    f[15] = static_cast<uint8_t>(formatVersion);
    std::memcpy(&f[16], "OTSR", 4);
    f[23] = 1;
    f.insert(f.end(), chunk.begin(), chunk.end());
    return f;
}

class BankHost : public ::testing::Test
{
protected:
    void SetUp() override { OpenHost(mHost); }
    void TearDown() override
    {
        if (mHost.IsLoaded())
            mHost.Close();
    }

    void OpenHost(CVstHost& h)
    {
        std::string error;
        ASSERT_TRUE(TestSynth::OpenIn(h, error)) << error;
    }
    CVSTSynth& Synth(CVstHost& h) { return TestSynth::SynthOf(h.Effect()); }
    CVSTSynth& Synth() { return Synth(mHost); }
    std::vector<uint8_t> Bank() { return mHost.GetChunk(false); }
    std::vector<uint8_t> Program() { return mHost.GetChunk(true); }
    std::vector<uint8_t> TargetRow()
    {
        const auto& row = Synth().GetEngine().Data.TargetRow[0];
        const auto* p = reinterpret_cast<const uint8_t*>(&row[0]);
        return std::vector<uint8_t>(p, p + sizeof(row));
    }
    VstIntPtr ProgramsChanged() { return mHost.Dispatch(effHasMidiProgramsChanged, 0); }

    TempDataFolder mFolder;
    CVstHost mHost;
};
} // namespace

TEST_F(BankHost, ChunksHaveTheirSizesAndVersion)
{
    // 1220 bytes for the program, 155,652 for the bank, both starting 3, 0, 0, 0.
    const std::vector<uint8_t> program = Program();
    const std::vector<uint8_t> bank = Bank();
    ASSERT_EQ(program.size(), 1220u);
    ASSERT_EQ(bank.size(), 155652u);
    for (const auto* c : {&program, &bank}) {
        EXPECT_EQ((*c)[0], 3);
        EXPECT_EQ((*c)[1] | (*c)[2] | (*c)[3], 0);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[4])), "Init sound");
}

TEST_F(BankHost, SetChunkOfEveryVersionShowsTheFixUps)
{
    // Program and bank fixtures of versions 1, 2 and 3 come back as version 3 with 30 = 0,
    // 31 = 64, 153 = 128 and 118 >= 1 after version 1, the pole/zero reset after 1 and 2.
    for (uint8_t version : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
        for (bool preset : {true, false}) {
            SCOPED_TRACE(std::to_string(version) + (preset ? " program" : " bank"));
            std::vector<uint8_t> in =
                preset ? ProgramChunk(version, "Fixture", 4.0f) : BankChunk(version, 4.0f);
            const int records = preset ? 1 : 128;
            for (int r = 0; r < records; ++r)
                PutFloat(in, 4 + static_cast<size_t>(r) * RecordSize(version) + ParamAt(118),
                         0.25f);
            EXPECT_EQ(mHost.SetChunk(in, preset), static_cast<VstIntPtr>(in.size()));
            const std::vector<uint8_t> out = preset ? Program() : Bank();
            ASSERT_EQ(out[0], 3);
            for (int r : {0, records - 1}) {
                auto param = [&](int i) { return ChunkParam(out, 3, r, i); };
                auto given = [&](int i) { return ChunkParam(in, version, r, i); };
                EXPECT_EQ(param(30), 0.0f);
                EXPECT_EQ(param(31), 64.0f);
                EXPECT_EQ(param(2), given(2));
                EXPECT_EQ(param(153), version == 1 ? 128.0f : given(153));
                EXPECT_EQ(param(118), version == 1 ? 1.0f : 0.25f);
                EXPECT_EQ(param(156), version <= 2 ? 0.0625f : given(156));
                EXPECT_EQ(param(157), version <= 2 ? 0.0f : given(157));
                EXPECT_EQ(param(218), version <= 2 ? 1.0f : given(218));
                if (version == 3) {
                    EXPECT_EQ(param(263), given(263));
                }
            }
        }
    }
}

TEST_F(BankHost, ShortAndGarbageChunksAreRefused)
{
    // Chunks short of their version's size, empty chunks and random bytes change nothing; the
    // host still hears back the size it gave.
    const std::vector<uint8_t> bankBefore = Bank();
    const std::vector<std::vector<uint8_t>> bad = {
        {3},
        {3, 0, 0},
        std::vector<uint8_t>(1219, 3),
        std::vector<uint8_t>(963, 1),
        std::vector<uint8_t>(155651, 3),
        std::vector<uint8_t>(122883, 2),
    };
    for (const auto& chunk : bad) {
        for (bool preset : {true, false}) {
            if (preset && chunk.size() >= 964)
                continue; // long enough for one record: a valid preset
            EXPECT_EQ(mHost.SetChunk(chunk, preset), static_cast<VstIntPtr>(chunk.size()))
                << chunk.size();
        }
    }
    EXPECT_EQ(Bank(), bankBefore);
    // Garbage of the full size is read (its values are any floats, NaN included) without harm.
    std::vector<uint8_t> noise(155652);
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    noise[0] = 0xFF;
    EXPECT_EQ(mHost.SetChunk(noise, false), 155652);
    EXPECT_EQ(mHost.SetChunk(std::vector<uint8_t>(5000, 0xFF), true), 5000);
    std::vector<float> left, right;
    mHost.Render(2048, {512}, left, right);
    EXPECT_EQ(Bank().size(), 155652u);
}

TEST_F(BankHost, PresetChunkChangesOnlyTheCurrentProgram)
{
    mHost.SetProgram(3);
    const std::vector<uint8_t> before = Bank();
    const std::vector<uint8_t> in = ProgramChunk(3, "Only three", 6.0f);
    mHost.SetChunk(in, true);
    const std::vector<uint8_t> after = Bank();
    for (int r = 0; r < 128; ++r) {
        const auto first = before.begin() + 4 + r * static_cast<long>(kRecord3);
        const auto second = after.begin() + 4 + r * static_cast<long>(kRecord3);
        if (r == 3)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&*second)), "Only three");
        else
            EXPECT_TRUE(std::equal(first, first + static_cast<long>(kRecord3), second))
                << "program " << r;
    }
    EXPECT_EQ(mHost.GetProgram(), 3);
}

TEST_F(BankHost, BankChunkChangesAllProgramsAndTheMixValues)
{
    // Every program takes its record; the voice count of the current program reaches mix value
    // 10 and mix value 15 names the current program; the host learns of it once.
    mHost.SetProgram(2);
    while (ProgramsChanged() != 0) { }
    std::vector<uint8_t> in = BankChunk(3, 1.0f);
    for (int r = 0; r < 128; ++r)
        PutFloat(in, 4 + static_cast<size_t>(r) * kRecord3 + ParamAt(104), 16.0f);
    mHost.SetChunk(in, false);
    for (int r = 0; r < 128; ++r) {
        std::string name;
        ASSERT_TRUE(mHost.ProgramNameIndexed(r, name));
        EXPECT_EQ(name, "Bank " + std::to_string(r));
    }
    CPIBase& params = Synth().GetParameterInterface();
    EXPECT_FLOAT_EQ(params.GetMixNormalized(10, 0) * 128.0f, 16.0f);
    EXPECT_FLOAT_EQ(params.GetMixNormalized(15, 0), 2.0f);
    EXPECT_EQ(mHost.ProgramName(), "Bank 2");
    EXPECT_EQ(ProgramsChanged(), 1);
    EXPECT_EQ(ProgramsChanged(), 0);
}

TEST_F(BankHost, ProgramChangeInsideTheBracketReappliesNothing)
{
    // Program 1 differs from program 0; selected between begin and end of the host's bracket
    // it leaves the engine's parameter row as it was, outside the bracket it applies.
    std::vector<uint8_t> in = BankChunk(3, 0.0f);
    PutFloat(in, 4 + kRecord3 + ParamAt(12), 20.0f);
    PutFloat(in, 4 + ParamAt(12), 100.0f);
    mHost.SetChunk(in, false);
    const std::vector<uint8_t> row = TargetRow();
    mHost.Dispatch(effBeginSetProgram);
    mHost.SetProgram(1);
    EXPECT_EQ(TargetRow(), row);
    mHost.Dispatch(effEndSetProgram);
    EXPECT_EQ(mHost.GetProgram(), 1);
    EXPECT_FLOAT_EQ(Synth().GetParameterInterface().GetMixNormalized(15, 0), 1.0f);
    mHost.SetProgram(0);
    mHost.SetProgram(1);
    EXPECT_NE(TargetRow(), row);
}

TEST_F(BankHost, MidiProgramNamesFollowTheBank)
{
    mHost.SetChunk(BankChunk(3, 0.0f), false);
    mHost.SetProgram(5);
    MidiProgramName record{};
    record.thisProgramIndex = 9;
    EXPECT_EQ(mHost.Dispatch(effGetMidiProgramName, 0, 0, &record), 128);
    EXPECT_STREQ(record.name, "Bank 9");
    EXPECT_EQ(record.midiProgram, 9);
    EXPECT_EQ(record.parentCategoryIndex, -1);
    MidiProgramName current{};
    current.thisProgramIndex = 77;
    EXPECT_EQ(mHost.Dispatch(effGetCurrentMidiProgram, 0, 0, &current), 5);
    EXPECT_STREQ(current.name, "Bank 5");
    EXPECT_EQ(current.thisProgramIndex, 77);
    std::string name;
    EXPECT_FALSE(mHost.ProgramNameIndexed(128, name));
}

TEST_F(BankHost, SavedFilesHaveTheirHeadersAndLoadBackEqual)
{
    // Save bank and program through the file commands; check sizes and header bytes; change
    // the bank; load both back and find the saved state again.
    ScriptedFileDialogs dialogs;
    mHost.SetChunk(BankChunk(3, 2.0f), false);
    mHost.SetProgram(5);
    mHost.Dispatch(effSetProgramName, 0, 0, const_cast<char*>("A rather long program name!!"));
    const std::string bankPath = mFolder.Root() + "/My Sounds.fxb";
    const std::string programPath = mFolder.Root() + "/one.fxp";
    dialogs.QueueChoice(bankPath);
    ASSERT_TRUE(Synth().saveBankFile());
    dialogs.QueueChoice(programPath);
    ASSERT_TRUE(Synth().savePresetFile());

    const std::vector<uint8_t> bankFile = ReadFileBytes(bankPath);
    const std::vector<uint8_t> programFile = ReadFileBytes(programPath);
    ASSERT_EQ(bankFile.size(), 155812u);
    ASSERT_EQ(programFile.size(), 1280u);
    EXPECT_EQ(std::string(bankFile.begin(), bankFile.begin() + 4), "CcnK");
    EXPECT_EQ(GetBE32(bankFile, 4), 0u);
    EXPECT_EQ(std::string(bankFile.begin() + 8, bankFile.begin() + 12), "FBCh");
    EXPECT_EQ(GetBE32(bankFile, 12), 3u);
    EXPECT_EQ(std::string(bankFile.begin() + 16, bankFile.begin() + 20), "OTSR");
    EXPECT_EQ(GetBE32(bankFile, 20), 1u);
    EXPECT_EQ(GetBE32(bankFile, 24), 1024u);
    for (size_t i = 28; i < 156; ++i)
        EXPECT_EQ(bankFile[i], 0) << i;
    EXPECT_EQ(GetBE32(bankFile, 156), 155812u);
    EXPECT_EQ(std::vector<uint8_t>(bankFile.begin() + 160, bankFile.end()), Bank());

    EXPECT_EQ(std::string(programFile.begin() + 8, programFile.begin() + 12), "FPCh");
    EXPECT_EQ(GetBE32(programFile, 12), 3u);
    EXPECT_EQ(GetBE32(programFile, 24), 1024u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&programFile[28])),
              "A rather long program name!");
    EXPECT_EQ(programFile[55], 0);
    EXPECT_EQ(GetBE32(programFile, 56), 1280u);
    EXPECT_EQ(std::vector<uint8_t>(programFile.begin() + 60, programFile.end()), Program());

    const std::vector<uint8_t> savedBank = Bank();
    const std::vector<uint8_t> savedProgram = Program();
    mHost.SetChunk(BankChunk(3, 9.0f), false);
    dialogs.QueueChoice(bankPath);
    ASSERT_TRUE(Synth().loadBankFile());
    EXPECT_EQ(Bank(), savedBank);
    EXPECT_STREQ(Synth().GetProgramBank().GetBankName(), "My Sounds");
    mHost.SetChunk(ProgramChunk(3, "Other", 8.0f), true);
    dialogs.QueueChoice(programPath);
    ASSERT_TRUE(Synth().loadPresetFile());
    EXPECT_EQ(Program(), savedProgram);
    EXPECT_STREQ(Synth().GetProgramBank().GetBankName(), "My Sounds");

    // Cancelled dialogs and unwritable paths answer false.
    dialogs.QueueCancel();
    EXPECT_FALSE(Synth().saveBankFile());
    dialogs.QueueChoice(mFolder.Root() + "/no such folder/x.fxb");
    EXPECT_FALSE(Synth().saveBankFile());
    dialogs.QueueChoice(mFolder.Root() + "/no such folder/x.fxp");
    EXPECT_FALSE(Synth().savePresetFile());
    dialogs.QueueCancel();
    EXPECT_FALSE(Synth().loadBankFile());
}

TEST_F(BankHost, ForeignHeadersAreRefused)
{
    // One wrong byte in "CcnK", "FBCh"/"FPCh" or "OTSR" refuses the file; the count, size,
    // version and name fields are never read.
    ScriptedFileDialogs dialogs;
    const std::vector<uint8_t> before = Bank();
    struct Case
    {
        bool bank;
        size_t offset;
        bool refused;
    };
    const Case cases[] = {{true, 0, true},    {true, 3, true},    {true, 8, true},
                          {true, 11, true},   {true, 16, true},   {true, 19, true},
                          {false, 0, true},   {false, 9, true},   {false, 17, true},
                          {true, 4, false},   {true, 24, false},  {true, 156, false},
                          {false, 30, false}, {false, 57, false}, {false, 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.bank ? " bank" : " program"));
        std::vector<uint8_t> file =
            HandFile(c.bank, c.bank ? BankChunk(3, 7.0f) : ProgramChunk(3, "Seven", 7.0f));
        file[c.offset] ^= 0x20;
        const std::string path = mFolder.Root() + (c.bank ? "/t.fxb" : "/t.fxp");
        WriteBytes(path, file);
        mHost.SetChunk(before, false);
        dialogs.QueueChoice(path);
        const bool loaded = c.bank ? Synth().loadBankFile() : Synth().loadPresetFile();
        EXPECT_EQ(loaded, !c.refused);
        EXPECT_EQ(Bank() == before, c.refused);
    }
    // A file that is only a header, or shorter, is refused too.
    const std::string path = mFolder.Root() + "/short.fxb";
    WriteBytes(path, HandFile(true, {}));
    mHost.SetChunk(before, false);
    dialogs.QueueChoice(path);
    EXPECT_FALSE(Synth().loadBankFile());
    WriteBytes(path, std::vector<uint8_t>(100, 'C'));
    dialogs.QueueChoice(path);
    EXPECT_FALSE(Synth().loadBankFile());
    EXPECT_EQ(Bank(), before);
}

TEST_F(BankHost, OlderFilesLoadWithTheOldLayout)
{
    // A 123,044-byte bank file and a 1,024-byte program file (version-1 header and chunk).
    ScriptedFileDialogs dialogs;
    const std::vector<uint8_t> oldBank = HandFile(true, BankChunk(2, 3.0f), 2);
    const std::vector<uint8_t> oldProgram = HandFile(false, ProgramChunk(1, "Old one", 3.0f), 1);
    ASSERT_EQ(oldBank.size(), 123044u);
    ASSERT_EQ(oldProgram.size(), 1024u);
    WriteBytes(mFolder.Root() + "/old.fxb", oldBank);
    WriteBytes(mFolder.Root() + "/old.fxp", oldProgram);
    dialogs.QueueChoice(mFolder.Root() + "/old.fxb");
    ASSERT_TRUE(Synth().loadBankFile());
    const std::vector<uint8_t> bank = Bank();
    for (int r : {0, 77, 127}) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[4 + r * kRecord3])),
                  "Bank " + std::to_string(r));
        EXPECT_EQ(ChunkParam(bank, 3, r, kParamCutoff),
                  ChunkParam(oldBank, 2, r, kParamCutoff + 40)); // header is 160 = 40 floats
        EXPECT_EQ(ChunkParam(bank, 3, r, kParamPZCount), 1.0f);
    }
    EXPECT_STREQ(Synth().GetProgramBank().GetBankName(), "old");
    mHost.SetProgram(4);
    dialogs.QueueChoice(mFolder.Root() + "/old.fxp");
    ASSERT_TRUE(Synth().loadPresetFile());
    const std::vector<uint8_t> program = Program();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[4])), "Old one");
    EXPECT_EQ(ChunkParam(program, 3, 0, kParamRKey), 128.0f);
    EXPECT_EQ(ChunkParam(program, 3, 0, kParamCutoff),
              ChunkParam(oldProgram, 1, 0, kParamCutoff + 15)); // header is 60 = 15 floats
}

TEST_F(BankHost, FactoryBankIsLoadedAtOpen)
{
    // A bank file named "FactoryBank.fxb" in the data folder gives the next instance its names,
    // its bank name and program 0 applied; a short older one loads too; a missing one leaves
    // every program "Init sound".
    for (int r = 0; r < 128; ++r) {
        std::string name;
        ASSERT_TRUE(mHost.ProgramNameIndexed(r, name));
        EXPECT_EQ(name, "Init sound");
    }
    EXPECT_STREQ(Synth().GetProgramBank().GetBankName(), "Default");
    EXPECT_EQ(mHost.GetProgram(), 0);
    EXPECT_FLOAT_EQ(Synth().GetParameterInterface().GetMixNormalized(10, 0) * 128.0f, 8.0f);

    for (uint8_t version : {uint8_t(3), uint8_t(2)}) {
        SCOPED_TRACE(static_cast<int>(version));
        std::vector<uint8_t> chunk = BankChunk(version, 1.0f);
        PutFloat(chunk, 4 + ParamAt(104), 12.0f);
        WriteBytes(mFolder.DataFolder() + "FactoryBank.fxb", HandFile(true, chunk, version));
        CVstHost other;
        OpenHost(other);
        std::string name;
        ASSERT_TRUE(other.ProgramNameIndexed(127, name));
        EXPECT_EQ(name, "Bank 127");
        EXPECT_STREQ(Synth(other).GetProgramBank().GetBankName(), "FactoryBank");
        EXPECT_EQ(other.GetProgram(), 0);
        EXPECT_FLOAT_EQ(Synth(other).GetParameterInterface().GetMixNormalized(10, 0) * 128.0f,
                        12.0f);
        EXPECT_EQ(other.Dispatch(effHasMidiProgramsChanged, 0), 1);
        other.Close();
    }
}

TEST_F(BankHost, StateSavedAsBankChunkRestoresIntoANewInstance)
{
    // A host saves the bank chunk after a program selection and hands it to a new instance:
    // the new instance gives the same chunk back and the same program names.
    mHost.SetChunk(BankChunk(3, 5.0f), false);
    mHost.SetProgram(7);
    mHost.SetParameter(kParamVolume, 0.25f);
    const std::vector<uint8_t> saved = Bank();
    CVstHost other;
    OpenHost(other);
    other.SetChunk(saved, false);
    EXPECT_EQ(other.GetChunk(false), saved);
    other.SetProgram(7);
    EXPECT_FLOAT_EQ(other.GetParameter(kParamVolume), 0.25f);
    other.Close();
}
