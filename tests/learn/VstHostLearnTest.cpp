// The learn map and the tuning files through our host program: the map file a session leaves,
// controllers moving part parameters, a learned mapping carried to the next process, and a
// tuned key heard at its new pitch.
#include <cmath>
#include <cstdlib>
#include <regex>

#include "LearnFiles.h"
#include "support/AudioMeasure.h"
#include "support/HostRun.h"
#include "support/SteadySpectrum.h"

using namespace learntest;

namespace {

// The value --print-params reports for a parameter; -1 when it is missing.
double PrintedValue(const std::string& out, int index)
{
    const std::regex line("Parameter " + std::to_string(index) + ": [^\n]* value=([-0-9.]+)");
    std::smatch m;
    if (!std::regex_search(out, m, line))
        return -1.0;
    return std::stod(m[1]);
}
} // namespace

// A session without a map file leaves a 512-byte "OBMIDI.obm" holding the built-in map.
TEST(VstHostLearn, SessionWithoutMapFileLeavesTheBuiltInMap)
{
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    const HostRunResult run = RunVstHost(
        {TESSARAN_PLUGIN_PATH, "--out", folder.File("out.wav"), "--length", "0.05"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> file = ReadFileBytes(folder.IsolatedDataFolder() + "OBMIDI.obm");
    ASSERT_EQ(file.size(), 512u);
    for (int c = 0; c < 128; ++c) {
        int group, index, wantGroup, wantIndex;
        StoredEntry(file, c, group, index);
        BuiltInEntry(c, wantGroup, wantIndex);
        EXPECT_EQ(group, wantGroup) << c;
        EXPECT_EQ(index, wantIndex) << c;
    }
}

// Controller 5 moves part parameter 40 as the host reads it; controller 7 moves nothing; a map
// file read by the session maps controller 80 to parameter 60.
TEST(VstHostLearn, ControllersMovePartParameters)
{
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    std::vector<uint8_t> map(512, 0xFF);
    map[2 * 5] = 0;
    map[2 * 5 + 1] = 0;
    map[256 + 2 * 5] = 40;
    map[256 + 2 * 5 + 1] = 0;
    map[2 * 80] = 0;
    map[2 * 80 + 1] = 0;
    map[256 + 2 * 80] = 60;
    map[256 + 2 * 80 + 1] = 0;
    WriteFileBytes(folder.IsolatedDataFolder() + "OBMIDI.obm", map);
    const HostRunResult run = RunVstHost(
        {TESSARAN_PLUGIN_PATH, "--out", folder.File("out.wav"), "--length", "0.1", "--param",
         "40=0", "--param", "60=0", "--param", "41=0.25", "--cc", "1:5:64:0.01", "--cc",
         "1:80:127:0.02", "--cc", "1:7:127:0.03", "--print-params"},
        env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(PrintedValue(run.out, 40), 64.0 / 127.0, 1e-5) << run.out;
    EXPECT_NEAR(PrintedValue(run.out, 60), 1.0, 1e-5);
    EXPECT_NEAR(PrintedValue(run.out, 41), 0.25, 1e-5);
}

// A controller learned in this process is written when the plug-in closes and drives the same
// parameter in the next process.
TEST(VstHostLearn, LearnedMappingReachesTheNextProcess)
{
    FreshProcess();
    {
        Plugin plugin;
        ASSERT_TRUE(plugin.IsOpen());
        plugin.Midi().Learn(0, 62);
        plugin.Controller(81, 10);
        EXPECT_EQ(plugin.Midi().FindController(0, 62), 81);
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(config, nullptr);
    ScratchFolder folder;
    const HostRunResult run =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--out", folder.File("out.wav"), "--length", "0.1",
                    "--param", "62=0", "--cc", "1:81:127:0.01", "--print-params"},
                   {{"XDG_DATA_HOME", data}, {"XDG_CONFIG_HOME", config}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(PrintedValue(run.out, 62), 1.0, 1e-5) << run.out;
    FreshProcess();
}

// Key 69 sounds one semitone lower with a cents table giving it 6800 cents than in equal
// temperament; an equal-tempered scale and a malformed scale change nothing. Frequencies are
// compared as ratios to the untuned run, so the test does not depend on which partial of the
// program is the strongest.
TEST(VstHostLearn, TunedKeySoundsAtItsPitch)
{
    struct Case
    {
        const char* name;
        const char* scala; // null: no scale file
        const char* cents; // null: no cents table
        double ratio;      // to the untuned frequency
    };
    const Case cases[] = {
        {"equal temperament", nullptr, nullptr, 1.0},
        {"cents table", nullptr, ";\r\nnote 69=6800\r\n", 1.0 / std::pow(2.0, 1.0 / 12.0)},
        {"malformed scale", "!\nbad\n0\n1/0\n", nullptr, 1.0},
        {"equal scale",
         "!\nequal\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n700.0\n800.0\n900.0\n1000.0\n"
         "1100.0\n1200.0\n",
         nullptr, 1.0},
    };
    double untuned = 0.0;
    for (const Case& c : cases) {
        ScratchFolder folder;
        const auto env = folder.IsolatedEnvironment();
        if (c.scala != nullptr)
            WriteText(folder.IsolatedDataFolder() + "Tuning/part1.scl", c.scala);
        if (c.cents != nullptr)
            WriteText(folder.IsolatedDataFolder() + "Tuning/part1.tun", c.cents);
        // The default program plays the spectrum "Other\_init.ord": a steady tone here, so that
        // its pitch reads the same in every slice.
        ASSERT_TRUE(WriteSteadySpectrumFile(folder.IsolatedDataFolder() + "Data/Other/_init.ord",
                                            "Other\\_init.ord", 261.63f, 200));
        const std::string out = folder.File("tuned.wav");
        const HostRunResult run = RunVstHost(
            {TESSARAN_PLUGIN_PATH, "--out", out, "--notes", "69:0:1.5", "--length", "1.5"}, env);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        ASSERT_TRUE(ReadWavFile(out, audio, error)) << error;
        const auto slice = SliceSeconds(audio.left, audio.sampleRate, 0.4, 1.0);
        if (untuned == 0.0) {
            ASSERT_GT(RmsDecibels(slice), -80.0) << c.name << ": no sound";
            untuned = DominantFrequency(slice, audio.sampleRate);
            ASSERT_GT(untuned, 20.0);
            continue;
        }
        ASSERT_GT(RmsDecibels(slice), -80.0) << c.name << ": no sound";
        EXPECT_NEAR(DominantFrequency(slice, audio.sampleRate) / untuned, c.ratio, 0.005) << c.name;
    }
}
