// The host against a plug-in nobody here wrote: Debian's amsynth, found through its package's
// file list. Its info report shows its real properties and parameters, and notes rendered with
// host blocks of 1, 7, 128 and 4096 frames are heard alike.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/HostRun.h"
#include "host/VstHost.h"

namespace {

class Amsynth : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlugin = FindAmsynthPlugin();
        ASSERT_FALSE(mPlugin.empty()) << "amsynth is not installed (scripts/deps installs it)";
        mEnv = mFolder.IsolatedEnvironment();
    }
    HostRunResult Run(std::vector<std::string> args) { return RunVstHost(args, mEnv); }

    std::string mPlugin;
    ScratchFolder mFolder;
    std::vector<std::pair<std::string, std::string>> mEnv;
};

} // namespace

TEST_F(Amsynth, InfoShowsItsRealPropertiesAndParameters)
{
    // What amsynth declares reaches the report: names, ids, counts, flags, capabilities, pins,
    // parameters with their texts, and program names.
    const auto run = Run({"--info", mPlugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line :
         {"Effect name: amsynth", "Product: amsynth", "Unique ID: 'amsy' (1634562937)", "Inputs: 0",
          "Outputs: 2", "IsSynth", "CanReplacing", "Category: 2", "VST version: 2400",
          "canDo receiveVstMidiEvent: 1", "Output 2: refused",
          "Parameter 0: name=\"amp_attack\" label=\"s\"", "name=\"filter_cutoff\"",
          "name=\"master_vol\"", "Program 0: \""}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

TEST_F(Amsynth, RendersNotesAlikeForAnyHostBlockSize)
{
    // A phrase rendered with host blocks of 1, 7, 128 and 4096 frames is silent before its
    // first note, sounding during it, finite throughout, and equally loud for every block size.
    std::vector<double> levels;
    for (const char* block : {"1", "7", "128", "4096"}) {
        SCOPED_TRACE(block);
        const std::string wav = mFolder.File(std::string("amsynth-") + block + ".wav");
        const auto run = Run({mPlugin, "--out", wav, "--block", block, "--length", "1.6", "--notes",
                              "60:0.25:0.4,64:0.65:0.4,67:1.05:0.45"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.Frames(), size_t(44100 * 16 / 10));
        EXPECT_TRUE(AllFinite(audio.left));
        EXPECT_TRUE(AllFinite(audio.right));
        EXPECT_LT(PeakLevel(SliceSeconds(audio.left, 44100, 0.0, 0.2)), 1e-4);
        const double rms = RmsLevel(SliceSeconds(audio.left, 44100, 0.3, 1.2));
        EXPECT_GT(rms, 0.01);
        EXPECT_GT(RmsLevel(SliceSeconds(audio.right, 44100, 0.3, 1.2)), 0.01);
        EXPECT_LT(PeakLevel(audio.left), 2.0f);
        levels.push_back(rms);
    }
    for (double level : levels) {
        EXPECT_NEAR(level, levels[0], levels[0] * 0.02);
    }
}

TEST_F(Amsynth, AnOctaveUpDoublesTheFrequency)
{
    // The host's note numbers reach the plug-in: keys 57 and 69 sound an octave apart.
    std::vector<double> frequencies;
    for (const char* key : {"57", "69"}) {
        const std::string wav = mFolder.File(std::string("key") + key + ".wav");
        const auto run =
            Run({mPlugin, "--out", wav, "--notes", std::string(key) + ":0:1.3", "--length", "1.3"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
        frequencies.push_back(DominantFrequency(SliceSeconds(audio.left, 44100, 0.5, 0.75), 44100));
    }
    ASSERT_GT(frequencies[0], 20.0);
    EXPECT_NEAR(frequencies[1] / frequencies[0], 2.0, 0.06);
}

TEST_F(Amsynth, BankChunkSurvivesSaveAndLoad)
{
    // A parameter set before saving the bank chunk comes back in a new process that loads it.
    const std::string chunk = mFolder.File("bank.chunk");
    auto saved = Run({"--info", mPlugin, "--param", "14=0.25", "--save-chunk", chunk});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::ifstream in(chunk, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in);
    EXPECT_GT(in.tellg(), 0);

    const auto loaded = Run({mPlugin, "--out", mFolder.File("x.wav"), "--length", "0.1",
                             "--load-chunk", chunk, "--print-params"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("name=\"master_vol\" label=\"\" display=\"0.0625\" value=0.250000"),
              std::string::npos)
        << loaded.out;
}

TEST_F(Amsynth, InProcessHostDrivesIt)
{
    // The host library loads the foreign plug-in in this process: parameters, chunk, events and
    // rendering, with the plug-in's callbacks in the log.
    setenv("HOME", mEnv[0].second.c_str(), 1);
    CVstHost host;
    std::string error;
    ASSERT_TRUE(host.Load(mPlugin, error)) << error;
    host.Open();
    ASSERT_GE(host.NumParams(), 41);
    EXPECT_EQ(host.ParameterName(11), "filter_cutoff");
    host.SetParameter(14, 0.5f);
    EXPECT_NEAR(host.GetParameter(14), 0.5f, 1e-6);
    EXPECT_FALSE(host.GetChunk(false).empty());
    host.Resume();
    host.ScheduleMidi(100, 0x90, 69, 110);
    std::vector<float> left, right;
    host.Render(22050, {256, 100}, left, right);
    EXPECT_GT(RmsLevel(Slice(left, 1000, 20000)), 0.01);
    EXPECT_TRUE(IsExactlySilent(Slice(left, 0, 100)) || PeakLevel(Slice(left, 0, 100)) < 1e-6);
    EXPECT_EQ(host.PendingEvents(), 0u);
    host.Close();
    EXPECT_GT(host.CountCalls(audioMasterGetProductString), 0);
}
