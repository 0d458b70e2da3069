// The whole road once through our host under Xvfb, with this build's data installed: the SOURCE
// tab, a right click on the resynthesis view, "Analyze sample..." chosen from its menu by keys,
// the file chooser answering with a tone, the analysis running on the host's idle calls, then a
// note rendered at the tone's pitch and the page showing the analysed sound.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/BuiltData.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/XvfbServer.h"

namespace {

constexpr int kRate = 44100;
// Where the layout puts the view, and the page tab that shows it.
constexpr int kViewX = 6;
constexpr int kViewY = 48;
constexpr int kSourceTabX = 256;
constexpr int kSourceTabY = 22;

void WriteTone(const std::string& path, double f0, double seconds)
{
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += 0.35 / k *
                 std::sin(2.0 * std::numbers::pi * k * f0 * static_cast<double>(i) / kRate);
        samples[i] = static_cast<float>(v);
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

} // namespace

TEST(ResynthViewUnderX, AnalyzeSampleFromTheMenuThenPlayTheSound)
{
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string tone = scratch.File("tone220.wav");
    WriteTone(tone, 220.0, 0.5);
    // The desktop's file chooser, as the plug-in finds it on the PATH: it answers with the tone.
    const std::string bin = scratch.File("bin");
    std::filesystem::create_directories(bin);
    const std::string chooser = bin + "/zenity";
    std::ofstream(chooser) << "#!/bin/sh\necho '" << tone << "'\n";
    chmod(chooser.c_str(), 0755);

    auto environment = scratch.IsolatedEnvironment();
    std::string dataHome;
    for (const auto& [name, value] : environment)
        if (name == "XDG_DATA_HOME")
            dataHome = value;
    std::string error;
    ASSERT_TRUE(InstallBuiltData(PluginDataFolderBelow(dataHome), error)) << error;
    environment.emplace_back("DISPLAY", XvfbServer::Display());
    const char* path = std::getenv("PATH");
    environment.emplace_back("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    // Menu 312 opens on "Zoom out"; six steps down (separators are skipped) is "Analyze sample...".
    const std::string script = scratch.File("events.txt");
    std::ofstream(script)
        << "move " << kSourceTabX << " " << kSourceTabY << "\nclick 1\nidle 2\n"
        << "move " << kViewX + 300 << " " << kViewY + 150 << "\nclick 3\nidle 2\n"
        << "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Return\n"
        << "idle 120\n";
    const std::string wav = scratch.File("note.wav");
    const std::string bmp = scratch.File("page.bmp");
    const HostRunResult run = RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-events",
                                          script, "--editor-snapshot", bmp, "--out", wav, "--notes",
                                          "57:0.1:1.2", "--length", "1.5"},
                                         environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The part's file was written, and the key the analysis gives (69 + root key -12) sounds at
    // the tone's pitch.
    const std::string file = PluginDataFolderBelow(dataHome) + "Data/User/tone220.wav.ord";
    EXPECT_TRUE(std::filesystem::exists(file)) << run.out << run.err;
    StereoAudio audio;
    ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
    const auto slice = SliceSeconds(audio.left, audio.sampleRate, 0.4, 0.6);
    EXPECT_GT(RmsDecibels(slice), -60.0);
    EXPECT_NEAR(DominantFrequency(slice, audio.sampleRate), 220.0, 2.2);

    // The page shows the analysed sound: the display is lit.
    Picture page;
    ASSERT_TRUE(ReadBmpPicture(bmp, page, error)) << error;
    const Picture display = page.Crop(GUIRect{kViewX + 2, kViewY + 20, kViewX + 636, kViewY + 278});
    int lit = 0;
    for (size_t i = 0; i + 2 < display.bgr.size(); i += 3)
        lit +=
            (display.bgr[i] > 100 || display.bgr[i + 1] > 100 || display.bgr[i + 2] > 100) ? 1 : 0;
    EXPECT_GT(lit, 500);
}
