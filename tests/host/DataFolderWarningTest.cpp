// Our host tells a newcomer why our plug-in renders silence: the data folder the plug-in read,
// what it lacks (the factory bank, the analysed spectra) and that the notes came out silent;
// with our data installed, or for another plug-in, it says nothing of the kind. The exit status
// stays 0 either way: the render itself worked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BuiltData.h"
#include "support/HostRun.h"

namespace {

enum class Installed
{
    Nothing,
    BankOnly,
    Everything
};

bool Says(const HostRunResult& run, const std::string& text)
{
    return run.err.find(text) != std::string::npos;
}

// Fills the plug-in's data folder as the case has it; a failed copy is a test failure.
void Install(Installed installed, const std::string& folder)
{
    std::string error;
    if (installed == Installed::Everything) {
        ASSERT_TRUE(InstallBuiltData(folder, error)) << error;
    } else if (installed == Installed::BankOnly) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(TESSARAN_DATA_BUILD_DIR) + "/FactoryBank.fxb",
                                   folder + "FactoryBank.fxb");
    }
}

} // namespace

TEST(DataFolderWarning, SaysWhatTheDataFolderLacksAndThatTheNotesWereSilent)
{
    // One render of a note through program 44 per state of the data folder.
    struct Case
    {
        const char* name;
        Installed installed;
        bool noBank;
        bool noSpectra;
        bool silent;
    } cases[] = {
        {"empty data folder", Installed::Nothing, true, true, true},
        // Without its spectrum the program still plays its effects' faint noise (about -70 dBFS).
        {"factory bank without spectra", Installed::BankOnly, false, true, false},
        {"everything installed", Installed::Everything, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const auto environment = scratch.IsolatedEnvironment();
        const std::string folder = scratch.IsolatedDataFolder();
        Install(c.installed, folder);
        if (HasFatalFailure())
            return;
        const HostRunResult run =
            RunVstHost({TESSARAN_PLUGIN_PATH, "--out", scratch.File("song.wav"), "--notes",
                        "60:0:0.5", "--program", "44", "--length", "1"},
                       environment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Says(run, "holds no factory bank (FactoryBank.fxb)"), c.noBank) << run.err;
        EXPECT_EQ(Says(run, "holds no analysed spectra"), c.noSpectra) << run.err;
        EXPECT_EQ(Says(run, "read its data folder '" + folder + "'"), c.noBank || c.noSpectra)
            << run.err;
        EXPECT_EQ(Says(run, "XDG_DATA_HOME=$PWD/demo-data"), c.noBank || c.noSpectra) << run.err;
        EXPECT_EQ(Says(run, "the output is silent (peak "), c.silent) << run.err;
    }
}

TEST(DataFolderWarning, NoNotesOrAnotherPluginGetNoWarning)
{
    // A render without notes is meant to be silent; another plug-in has no data folder of ours.
    ScratchFolder scratch;
    const auto environment = scratch.IsolatedEnvironment();
    const HostRunResult quiet = RunVstHost(
        {TESSARAN_PLUGIN_PATH, "--out", scratch.File("quiet.wav"), "--length", "0.2"}, environment);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_FALSE(Says(quiet, "the output is silent")) << quiet.err;
    const std::string amsynth = FindAmsynthPlugin();
    ASSERT_FALSE(amsynth.empty()) << "amsynth is not installed (scripts/deps installs it)";
    const HostRunResult foreign = RunVstHost(
        {amsynth, "--out", scratch.File("amsynth.wav"), "--notes", "60:0:0.3", "--length", "0.5"},
        environment);
    EXPECT_EQ(foreign.exitCode, 0) << foreign.err;
    EXPECT_FALSE(Says(foreign, "warning")) << foreign.err;
}

TEST(DataFolderWarning, InfoListsTheProgramsAndThenSaysWhatTheFolderLacks)
{
    // --info lists the plug-in's programs whatever its data folder holds, and says what that
    // folder lacks as a render does, on standard error; with both streams on one terminal the
    // warning follows the listing it explains, not 350 lines above its end. Exit status 0.
    struct Case
    {
        const char* name;
        Installed installed;
        bool noBank;
        bool noSpectra;
        const char* program44;
    } cases[] = {
        {"empty data folder", Installed::Nothing, true, true, "Init sound"},
        {"factory bank without spectra", Installed::BankOnly, false, true, "Glass Bell Hall"},
        {"everything installed", Installed::Everything, false, false, "Glass Bell Hall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const auto environment = scratch.IsolatedEnvironment();
        const std::string folder = scratch.IsolatedDataFolder();
        Install(c.installed, folder);
        if (HasFatalFailure())
            return;
        const HostRunResult run = RunVstHost({"--info", TESSARAN_PLUGIN_PATH}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("Programs: 128"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("Program 44: \"") + c.program44 + "\""),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(Says(run, "holds no factory bank (FactoryBank.fxb)"), c.noBank) << run.err;
        EXPECT_EQ(Says(run, "holds no analysed spectra"), c.noSpectra) << run.err;
        EXPECT_EQ(Says(run, "read its data folder '" + folder + "'"), c.noBank || c.noSpectra)
            << run.err;
        EXPECT_EQ(run.out.find("warning"), std::string::npos) << "warnings go to standard error";

        // Both streams into one, as a terminal shows them.
        const HostRunResult merged =
            RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", TESSARAN_VSTHOST_PATH, "--info",
                        TESSARAN_PLUGIN_PATH},
                       environment);
        EXPECT_EQ(merged.exitCode, 0) << merged.err;
        const auto lastProgram = merged.out.find("Program 127: ");
        ASSERT_NE(lastProgram, std::string::npos) << merged.out;
        const auto warning = merged.out.find("vsthost: warning: ");
        if (c.noBank || c.noSpectra) {
            ASSERT_NE(warning, std::string::npos) << merged.out;
            EXPECT_GT(warning, lastProgram) << merged.out.substr(0, 2000);
        } else {
            EXPECT_EQ(warning, std::string::npos) << merged.out;
        }
    }
}
