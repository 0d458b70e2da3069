// Our factory bank as the build makes it: 128 distinct descriptive names with "Init sound" first,
// every program on one of the starter spectra or the recorded instruments' spectra with its
// stored values inside their ranges, and a
// host that finds it in the data folder sees its names and the bank name "FactoryBank".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/VstHost.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"
#include "support/HostRun.h"
#include "support/FileBytes.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {
const std::string kFactoryBank = std::string(TESSARAN_DATA_BUILD_DIR) + "/FactoryBank.fxb";
} // namespace

TEST(FactoryBank, HoldsDescriptiveProgramsOnTheBuiltSpectra)
{
    // The file is a version-3 bank file; its programs have distinct names, use every spectrum the
    // build makes (from code and from the recordings), and keep every stored value within its
    // parameter's range.
    const std::vector<uint8_t> file = ReadFileBytes(kFactoryBank);
    ASSERT_EQ(file.size(), CVSTProgram::kBankFileSize);
    auto bank = std::make_unique<CVSTProgram>();
    ASSERT_TRUE(bank->SetBankChunk(file.data() + 160, file.size() - 160));
    std::set<std::string> names;
    const std::set<std::string> spectra = {
        "Other\\_init.ord",      "Other\\Bright.ord",         "Pads\\WarmPad.ord",
        "Bells\\GlassBell.ord",  "Bass\\DeepBass.ord",        "Noise\\Wind.ord",
        "Recorded\\Piano.ord",   "Recorded\\NylonGuitar.ord", "Recorded\\Violin.ord",
        "Recorded\\Flute.ord",   "Recorded\\Trumpet.ord",     "Recorded\\Choir.ord",
        "Recorded\\Marimba.ord", "Recorded\\FingerBass.ord"};
    std::set<std::string> used;
    for (int p = 0; p < 128; ++p) {
        char name[32];
        bank->CopyProgramName(p, name);
        EXPECT_GE(std::string(name).size(), 4u) << p;
        names.insert(name);
        char source[96];
        bank->CopySourceName(p, 0, source);
        EXPECT_TRUE(spectra.count(source)) << p << " " << source;
        used.insert(source);
        const float* v = bank->GetProgramParams(p);
        for (int i = 0; i < 264; ++i) {
            EXPECT_GE(v[i], 0.0f) << p << " " << i;
            EXPECT_LE(v[i], 128.0f) << p << " " << i;
        }
        for (int i = 154; i < 218; ++i)
            EXPECT_LE(v[i], 1.0f) << p << " " << i;
        EXPECT_GE(v[104], 1.0f);
        EXPECT_LE(v[104], 32.0f);
        EXPECT_LE(v[151], 35.0f);
        EXPECT_LE(v[65], 2.0f);
    }
    EXPECT_EQ(names.size(), 128u);
    EXPECT_EQ(used.size(), spectra.size());
    char first[32];
    bank->CopyProgramName(0, first);
    EXPECT_STREQ(first, "Init sound");
    // Effects, unison and LFOs each appear somewhere in the bank.
    int distortion = 0, delay = 0, modulation = 0, reverb = 0, unison = 0, lfo = 0;
    for (int p = 0; p < 128; ++p) {
        const float* v = bank->GetProgramParams(p);
        distortion += v[87] != 0;
        delay += v[88] != 0;
        modulation += v[89] != 0;
        reverb += v[90] != 0;
        unison += v[151] > 1;
        lfo += v[32] != 0;
    }
    for (int count : {distortion, delay, modulation, reverb, unison, lfo})
        EXPECT_GE(count, 8);
}

TEST(FactoryBank, HostSeesItsNamesAndBankName)
{
    // Through vsthost in a data folder holding the bank: the program list shows its names.
    ScratchFolder scratch;
    const auto env = scratch.IsolatedEnvironment();
    const std::string folder = scratch.IsolatedDataFolder();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kFactoryBank, folder + "FactoryBank.fxb");
    const HostRunResult run = RunVstHost({"--info", TESSARAN_PLUGIN_PATH}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Program 0: \"Init sound\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Program 8: \"Bright Lead\""), std::string::npos);
    EXPECT_NE(run.out.find("Program 127: \"Dark Pad Motion\""), std::string::npos);

    // In process: the bank name and the names as the host reads them.
    TempDataFolder data;
    std::filesystem::copy_file(kFactoryBank, data.DataFolder() + "FactoryBank.fxb");
    CVstHost host;
    std::string error;
    ASSERT_TRUE(TestSynth::OpenIn(host, error, false)) << error;
    CVSTSynth* synth = &TestSynth::SynthOf(host.Effect());
    EXPECT_STREQ(synth->GetProgramBank().GetBankName(), "FactoryBank");
    std::set<std::string> names;
    for (int p = 0; p < 128; ++p) {
        std::string name;
        ASSERT_TRUE(host.ProgramNameIndexed(p, name));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 128u);
    host.SetProgram(24);
    EXPECT_EQ(host.ProgramName(), "Warm Pad");
    host.Close();
}

TEST(FactoryBank, WithoutItEveryProgramIsInitSound)
{
    // vsthost in an empty data folder: every program is "Init sound".
    ScratchFolder scratch;
    const HostRunResult run =
        RunVstHost({"--info", TESSARAN_PLUGIN_PATH}, scratch.IsolatedEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int p : {0, 1, 64, 127})
        EXPECT_NE(run.out.find("Program " + std::to_string(p) + ": \"Init sound\""),
                  std::string::npos)
            << p;
}
