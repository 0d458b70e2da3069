// A program's spectrum and tuning: the file its source name names is read when a program is
// applied, parameters 52 and 53 carry the tuning both ways, a same-name program change keeps
// the data set, stored names never reach outside the data folder, and notes sound through the
// host once a program's spectrum is there.
#include "CtrlFixtures.h"

#include <filesystem>
#include <set>

#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "support/AudioMeasure.h"
#include "support/HostRun.h"

using namespace ctrltest;
namespace fs = std::filesystem;

namespace {
class ReloadSample : public PluginInDataFolder
{ };

} // namespace

// A program whose parameter 52 is 0 takes the loaded data set's root key + 60 and fine tune + 50,
// as the host reads them back from the program chunk.
TEST_F(ReloadSample, ProgramWithoutTuningTakesTheDataSetsTuning)
{
    WriteSpectrum("User\\Key3.ord", ReferenceHz(3, 17), 20);
    ApplyProgram("User\\Key3.ord", 0.0f, 0.0f);

    ASSERT_TRUE(DataSet().HasData());
    EXPECT_STREQ(DataSet().GetName(), "User\\Key3.ord");
    EXPECT_EQ(DataSet().GetFrameCount(), 20);
    EXPECT_EQ(DataSet().GetRootKey(), 3);
    const int fine = DataSet().GetFineTune();
    EXPECT_NEAR(fine, 17, 1);

    const std::vector<uint8_t> chunk = mHost.GetChunk(true);
    EXPECT_EQ(ChunkParam(chunk, kParamSampleKey), 63.0f);
    EXPECT_EQ(ChunkParam(chunk, kParamSampleFine), static_cast<float>(fine + 50));
    EXPECT_EQ(ChunkSource(chunk), "User\\Key3.ord");
}

// A program with tuning gives it to the data set; a program change to the same source name does
// not read the file again (the file changed on disk meanwhile) but re-applies the tuning; another
// name reads its file, and coming back reads the changed file.
TEST_F(ReloadSample, SameNameKeepsTheDataSetAndReappliesTuning)
{
    WriteSpectrum("User\\Key3.ord", ReferenceHz(3, 0), 20);
    WriteSpectrum("User\\Other.ord", ReferenceHz(-12, 0), 10);
    ApplyProgram("User\\Key3.ord", 66.0f, 58.0f);
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_EQ(DataSet().GetRootKey(), 6);
    EXPECT_EQ(DataSet().GetFineTune(), 8);
    const float referenceAt6 = DataSet().GetReference();
    EXPECT_NEAR(referenceAt6 / ReferenceHz(6, 8), 1.0f, 1e-3f);

    // The file changes on disk; the host changes the tuning and selects the same program again.
    WriteSpectrum("User\\Key3.ord", ReferenceHz(7, 0), 30);
    // Host values are 0..1: the key number over 127, the cents + 50 over 100.
    mHost.SetParameter(kParamSampleKey, 65.0f / 127.0f);
    mHost.SetParameter(kParamSampleFine, 40.0f / 100.0f);
    mHost.SetProgram(mHost.GetProgram());
    EXPECT_EQ(DataSet().GetFrameCount(), 20) << "the file was read again";
    EXPECT_EQ(DataSet().GetRootKey(), 5);
    EXPECT_EQ(DataSet().GetFineTune(), -10);
    EXPECT_TRUE(DataSet().TakeChanged()) << "the view is told to redraw";

    ApplyProgram("User\\Other.ord", 0.0f, 0.0f);
    EXPECT_EQ(DataSet().GetFrameCount(), 10);
    EXPECT_EQ(ChunkParam(mHost.GetChunk(true), 52), 48.0f);

    ApplyProgram("User\\Key3.ord", 0.0f, 0.0f);
    EXPECT_EQ(DataSet().GetFrameCount(), 30);
    EXPECT_EQ(ChunkParam(mHost.GetChunk(true), 52), 67.0f);
}

// A source name that is missing or leaves the Data folder clears the data set; nothing outside
// the Data folder is read, written or removed, even when a valid spectrum lies where the name
// points.
TEST_F(ReloadSample, MissingOrOutsideNamesClearTheDataSet)
{
    WriteSpectrum("User\\Key3.ord", ReferenceHz(3, 0), 20);
    // A valid spectrum in the data folder itself, outside "Data".
    WriteSpectrum("Escape.ord", ReferenceHz(0, 0), 12);
    const std::string outside = mFolder.DataFolder() + "Escape.ord";
    fs::rename(SpectrumPath("Escape.ord"), outside);
    const std::vector<uint8_t> outsideBytes = ReadFileBytes(outside);

    const std::string names[] = {
        "User\\Missing.ord", "..\\Escape.ord", "User\\..\\..\\Escape.ord", outside,
        "C:\\Escape.ord",
    };
    for (const std::string& name : names) {
        ApplyProgram("User\\Key3.ord", 0.0f, 0.0f);
        ASSERT_TRUE(DataSet().HasData()) << name;
        const std::set<std::string> before = FilesInFolder(mFolder.Root());

        ApplyProgram(name, 0.0f, 0.0f);
        EXPECT_FALSE(DataSet().HasData()) << name;
        EXPECT_EQ(FilesInFolder(mFolder.Root()), before) << name;
        // The cleared data set has no tuning to give: the program stays without.
        const std::vector<uint8_t> chunk = mHost.GetChunk(true);
        EXPECT_EQ(ChunkParam(chunk, kParamSampleKey), 0.0f) << name;
        EXPECT_EQ(ChunkParam(chunk, kParamSampleFine), 0.0f) << name;
    }
    EXPECT_EQ(ReadFileBytes(outside), outsideBytes);
}

// A program whose file was missing plays it once it is there, at the next program change to the
// same program, and then takes the file's tuning.
TEST_F(ReloadSample, FileThatAppearsLaterIsReadOnTheNextChange)
{
    ApplyProgram("User\\Late.ord", 0.0f, 0.0f);
    EXPECT_FALSE(DataSet().HasData());
    WriteSpectrum("User\\Late.ord", ReferenceHz(2, 0), 15);
    mHost.SetProgram(mHost.GetProgram());
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_EQ(DataSet().GetFrameCount(), 15);
    EXPECT_EQ(DataSet().GetRootKey(), 2);
    EXPECT_EQ(ChunkParam(mHost.GetChunk(true), 52), 62.0f);
}

// The data set of a part; null with the flag set or for a data set the engine does not hold.
TEST_F(ReloadSample, GetResynatorAnswersTheEnginesDataSets)
{
    CPIBase& pi = Synth().GetParameterInterface();
    for (int part = 0; part < 4; ++part)
        EXPECT_EQ(pi.GetResynator(part), &Synth().GetEngine().DataSets[part]) << part;
    EXPECT_EQ(pi.GetResynator(0, 1), nullptr);
    EXPECT_EQ(pi.GetResynator(-1), nullptr);
    EXPECT_EQ(pi.GetResynator(4), nullptr);
}

namespace {

// Renders a note through build/vsthost in a fresh data folder, with or without the starter
// spectrum that the default program names.
StereoAudio RenderNote(int note, bool withSpectrum)
{
    ScratchFolder scratch;
    const auto env = scratch.IsolatedEnvironment();
    if (withSpectrum) {
        const std::string source = std::string(TESSARAN_DATA_BUILD_DIR) + "/Data/Other/_init.ord";
        EXPECT_TRUE(fs::exists(source)) << "the data files are built with the plug-in";
        const std::string target = scratch.IsolatedDataFolder() + "Data/Other/_init.ord";
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(source, target);
    }
    const std::string out = scratch.File("note.wav");
    const HostRunResult run = RunVstHost({TESSARAN_PLUGIN_PATH, "--out", out, "--notes",
                                          std::to_string(note) + ":0:1.0", "--length", "1.2"},
                                         env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    StereoAudio audio;
    std::string error;
    EXPECT_TRUE(ReadWavFile(out, audio, error)) << error;
    return audio;
}
} // namespace

// With the starter spectrum in the data folder, the default program sounds through the host and
// follows the key (an octave up doubles the pitch); without it the part is silent (below
// -100 dB: only the small constants that keep gains from reaching zero remain).
TEST(HostResynthesis, DefaultProgramSoundsWithItsSpectrum)
{
    const StereoAudio low = RenderNote(60, true);
    const StereoAudio high = RenderNote(72, true);
    const StereoAudio none = RenderNote(60, false);
    ASSERT_GT(low.Frames(), 0u);
    ASSERT_GT(high.Frames(), 0u);
    ASSERT_GT(none.Frames(), 0u);

    const auto lowSlice = SliceSeconds(low.left, low.sampleRate, 0.3, 0.6);
    const auto highSlice = SliceSeconds(high.left, high.sampleRate, 0.3, 0.6);
    EXPECT_GT(RmsDecibels(lowSlice), -50.0);
    EXPECT_GT(RmsDecibels(highSlice), -50.0);
    EXPECT_TRUE(AllFinite(low.left) && AllFinite(low.right));
    const double lowHz = DominantFrequency(lowSlice, low.sampleRate);
    ASSERT_GT(lowHz, 20.0);
    EXPECT_NEAR(DominantFrequency(highSlice, high.sampleRate) / lowHz, 2.0, 0.01);

    EXPECT_LT(RmsDecibels(SliceSeconds(none.left, none.sampleRate, 0.0, 1.2)), -100.0);
    EXPECT_LT(PeakLevel(none.right), 1e-5f);
}
