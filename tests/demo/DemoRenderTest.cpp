// What scripts/demo renders: the program and phrase of scripts/demo-render.args, played by
// build/vsthost through the built plug-in with the generated data installed, is audible in every
// part of the phrase, never clips, its opening note sounds at the key's pitch, and it ends only
// once its tail has faded.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/BuiltData.h"
#include "support/HostRun.h"

namespace {
// The factory program the demo plays; scripts/demo-render.args selects it by its index.
const char* const kDemoProgramName = "Piano Hall";

struct Note
{
    int key = 0;
    double start = 0.0;
    double duration = 0.0;
};

// The vsthost options of the args file: one a line, blank lines and '#' comments skipped.
std::vector<std::string> ReadRenderArgs()
{
    std::ifstream in(std::string(TESSARAN_SOURCE_DIR) + "/scripts/demo-render.args");
    std::vector<std::string> args;
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        args.push_back(line.substr(first, last - first + 1));
    }
    return args;
}

std::string ValueOf(const std::vector<std::string>& args, const std::string& option)
{
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option)
            return args[i + 1];
    return {};
}

// KEY:START:DURATION[:VELOCITY[:CHANNEL]], comma separated, as vsthost reads them.
std::vector<Note> ParseNotes(const std::string& text)
{
    std::vector<Note> notes;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        Note n;
        char colon1 = 0, colon2 = 0;
        std::stringstream fields(item);
        fields >> n.key >> colon1 >> n.start >> colon2 >> n.duration;
        if (fields && colon1 == ':' && colon2 == ':')
            notes.push_back(n);
    }
    return notes;
}

double HzOfKey(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

} // namespace

TEST(Demo, PhraseIsAudibleUnclippedAndInTune)
{
    const std::vector<std::string> args = ReadRenderArgs();
    const std::vector<Note> notes = ParseNotes(ValueOf(args, "--notes"));
    ASSERT_GE(notes.size(), 8u) << "scripts/demo-render.args holds no phrase";

    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    std::string error;
    ASSERT_TRUE(InstallBuiltData(folder.IsolatedDataFolder(), error)) << error;

    const std::string wav = folder.File("demo.wav");
    std::vector<std::string> command = {TESSARAN_PLUGIN_PATH, "--info", "--out", wav};
    command.insert(command.end(), args.begin(), args.end());
    const HostRunResult run = RunVstHost(command, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string program = ValueOf(args, "--program");
    EXPECT_NE(run.out.find("Current program: " + program + " \"" + kDemoProgramName + "\""),
              std::string::npos)
        << run.out.substr(run.out.find("Current program"));

    StereoAudio audio;
    ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
    ASSERT_EQ(audio.channels, 2);
    const double rate = audio.sampleRate;

    // Level: finite, below full scale with headroom, and clearly audible overall.
    for (const auto* side : {&audio.left, &audio.right}) {
        ASSERT_TRUE(AllFinite(*side));
        EXPECT_LT(PeakLevel(*side), 0.95f);
        EXPECT_GT(PeakLevel(*side), 0.1f);
        EXPECT_GT(RmsDecibels(*side), -32.0);
        EXPECT_LT(RmsDecibels(*side), -10.0);
    }
    // Every note onset of the phrase is heard: no part of it falls silent.
    for (const Note& n : notes)
        EXPECT_GT(RmsDecibels(SliceSeconds(audio.left, rate, n.start, 0.2)), -45.0)
            << "note " << n.key << " at " << n.start << " s";

    // The render lasts until the last chord has faded: it does not stop while the chord rings.
    for (const auto* side : {&audio.left, &audio.right}) {
        const double end = static_cast<double>(side->size()) / rate;
        EXPECT_LT(RmsDecibels(SliceSeconds(*side, rate, end - 0.02, 0.02)), -70.0)
            << "the last 20 ms of the phrase still ring";
    }

    // Pitch: a note that sounds alone (nothing else started before it ends) is measured over its
    // held part; the strongest line is its fundamental within 1 % (about a sixth of a semitone).
    int alone = 0;
    for (const Note& n : notes) {
        bool others = false;
        for (const Note& m : notes)
            others = others || (&m != &n && m.start < n.start + n.duration &&
                                m.start + m.duration > n.start - 0.5);
        if (others || n.duration < 0.5)
            continue;
        ++alone;
        const auto held = SliceSeconds(audio.left, rate, n.start + 0.25, n.duration - 0.3);
        EXPECT_NEAR(DominantFrequency(held, rate) / HzOfKey(n.key), 1.0, 0.01) << "note " << n.key;
    }
    EXPECT_GE(alone, 1) << "the phrase has no note held alone to measure the pitch on";
}
