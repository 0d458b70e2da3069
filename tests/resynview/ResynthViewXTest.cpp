// The whole road once through our host under Xvfb, with this build's data installed: the SOURCE
// tab, a right click on the resynthesis view, "Analyze sample..." chosen from its menu by keys,
// the file chooser answering with a tone, the analysis running on the host's idle calls, then a
// note rendered at the tone's pitch and the page showing the analysed sound. And a pole of the
// pole-zero filter editor dragged with the pointer: the host's gesture and the note's spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/WavWriter.h"
#include "support/XvfbServer.h"

namespace {

constexpr int kRate = 44100;
// Where the layout puts the view, and the page tab that shows it.
constexpr int kPageX = 6;
constexpr int kPageY = 48;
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
    ASSERT_TRUE(WritePcm16WavFile(path, samples, kRate));
}

// The energy of one frequency in the samples (a Goertzel filter over a Hann window).
double ToneEnergy(std::span<const float> samples, double sampleRate, double frequency)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
        const double s0 = samples[i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

} // namespace

TEST(ResynthViewUnderX, AnalyzeSampleFromTheMenuThenPlayTheSound)
{
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string tone = scratch.File("tone220.wav");
    WriteTone(tone, 220.0, 0.5);
    // The desktop's file chooser, as the plug-in finds it on the PATH: it answers with the tone.
    auto environment = InstalledEditorEnvironment(scratch);
    environment.push_back(AnsweringChooserPath(scratch, tone));

    // Menu 312 opens on "Zoom out"; six steps down (separators are skipped) is "Analyze sample...".
    const std::string script = scratch.File("events.txt");
    std::ofstream(script)
        << "move " << kSourceTabX << " " << kSourceTabY << "\nclick 1\nidle 2\n"
        << "move " << kPageX + 300 << " " << kPageY + 150 << "\nclick 3\nidle 2\n"
        << "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Return\n"
        // The chooser runs beside the editor: its answer arrives at an idle tick after it left.
        << "wait 2000\nidle 120\n";
    const std::string wav = scratch.File("note.wav");
    const std::string bmp = scratch.File("page.bmp");
    const HostRunResult run = RunVstHost({TESSARAN_PLUGIN_PATH, "--editor", "--editor-events",
                                          script, "--editor-snapshot", bmp, "--out", wav, "--notes",
                                          "57:0.1:1.2", "--length", "1.5"},
                                         environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The part's file was written, and the key the analysis gives (69 + root key -12) sounds at
    // the tone's pitch.
    const std::string file = scratch.IsolatedDataFolder() + "Data/User/tone220.wav.ord";
    EXPECT_TRUE(std::filesystem::exists(file)) << run.out << run.err;
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(ReadWavFile(wav, audio, error)) << error;
    const auto slice = SliceSeconds(audio.left, audio.sampleRate, 0.4, 0.6);
    EXPECT_GT(RmsDecibels(slice), -60.0);
    EXPECT_NEAR(DominantFrequency(slice, audio.sampleRate), 220.0, 2.2);

    // The page shows the analysed sound: the display is lit.
    Picture page;
    ASSERT_TRUE(ReadBmpPicture(bmp, page, error)) << error;
    const Picture display = page.Crop(GUIRect{kPageX + 2, kPageY + 20, kPageX + 636, kPageY + 278});
    int lit = 0;
    for (size_t i = 0; i + 2 < display.bgr.size(); i += 3)
        lit +=
            (display.bgr[i] > 100 || display.bgr[i + 1] > 100 || display.bgr[i + 2] > 100) ? 1 : 0;
    EXPECT_GT(lit, 500);
}

namespace {

// One run of our host: the SOURCE tab, the view switched to its pole-zero editor from its menu,
// filter A's first pole (placed by the host at 1 kHz, radius 0.9) dragged right to the
// frequency `to` (normalised to 20 kHz) at the same height, then a note rendered. Answers the
// host's printed output; the note in `audio`.
struct PoleDragRun
{
    std::string out;
    StereoAudio audio;
};

PoleDragRun DragPoleThroughTheHost(double to)
{
    PoleDragRun result;
    ScratchFolder scratch;
    const auto environment = InstalledEditorEnvironment(scratch);

    const auto xOf = [](double f) {
        return kPageX + static_cast<int>(
                            std::lround(2.0 + 634.0 * std::log(666.6667 * f) / std::log(666.6667)));
    };
    const int y = kPageY + static_cast<int>(std::lround(278.0 - 258.0 * std::log(10.0) / 8.0));
    // Menu 312 opens on "Zoom out"; five steps down (separators are skipped) is "PoleZero
    // Filter...". The drag moves in steps, as a hand does.
    std::ostringstream script;
    script << "move " << kSourceTabX << " " << kSourceTabY << "\nclick 1\nidle 2\n"
           << "move " << kPageX + 300 << " " << kPageY + 150 << "\nclick 3\nidle 2\n"
           << "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Return\nidle 2\n"
           << "move " << xOf(0.05) << " " << y << "\npress 1\n";
    for (int i = 1; i <= 8; ++i)
        script << "move " << xOf(0.05 + (to - 0.05) * i / 8.0) << " " << y << "\n";
    script << "release 1\nidle 2\n";
    const std::string events = scratch.File("events.txt");
    std::ofstream(events) << script.str();
    const std::string wav = scratch.File("note.wav");
    // The pole-zero filter alone, morphed fully to filter A; pair 0's zero far up and weak.
    const HostRunResult run = RunVstHost({TESSARAN_PLUGIN_PATH,
                                          "--editor",
                                          "--editor-events",
                                          events,
                                          "--out",
                                          wav,
                                          "--notes",
                                          "45:0.1:1.0",
                                          "--length",
                                          "1.2",
                                          "--param",
                                          "149=0.0625",
                                          "--param",
                                          "24=0",
                                          "--param",
                                          "5=0",
                                          "--param",
                                          "45=1",
                                          "--param",
                                          "154=0.05",
                                          "--param",
                                          "155=0.9",
                                          "--param",
                                          "170=0.9",
                                          "--param",
                                          "171=0.1",
                                          "--param",
                                          "2=0.5"},
                                         environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    result.out = run.out;
    std::string error;
    EXPECT_TRUE(ReadWavFile(wav, result.audio, error)) << error;
    return result;
}

} // namespace

TEST(ResynthViewUnderX, PoleDragIsOneGestureAndMovesTheNotesSpectrum)
{
    // A drag of filter A's first pole through our host: the host hears one gesture (begin edit,
    // automation of the pole's frequency and radius, end edit), and the note rendered after the
    // drag has its strongest frequency where the pole went.
    TESSARAN_REQUIRE_XVFB();
    const PoleDragRun low = DragPoleThroughTheHost(0.1);
    const PoleDragRun high = DragPoleThroughTheHost(0.2);
    for (const PoleDragRun* run : {&low, &high}) {
        // The editor's host traffic, in order: the gesture opens on both values, the automation
        // follows the drag, and it closes at the release.
        std::vector<std::string> calls;
        std::istringstream lines(run->out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("editor: ", 0) == 0)
                calls.push_back(line.substr(8));
        ASSERT_GE(calls.size(), 6u) << run->out;
        EXPECT_EQ(calls[0], "begin-edit 154");
        EXPECT_EQ(calls[calls.size() - 2], "end-edit 154");
        EXPECT_EQ(calls.back(), "end-edit 155");
        int frequencyWrites = 0, radiusWrites = 0, begins = 0;
        for (size_t i = 1; i + 2 < calls.size(); ++i) {
            frequencyWrites += calls[i].rfind("automate 154 ", 0) == 0 ? 1 : 0;
            radiusWrites += calls[i].rfind("automate 155 ", 0) == 0 ? 1 : 0;
            begins += calls[i] == "begin-edit 155" ? 1 : 0;
        }
        EXPECT_EQ(begins, 1) << run->out;
        EXPECT_GE(frequencyWrites, 8) << run->out;
        EXPECT_GE(radiusWrites, 8) << run->out;
        EXPECT_EQ(frequencyWrites + radiusWrites + 1, static_cast<int>(calls.size()) - 3)
            << run->out;
        ASSERT_FALSE(run->audio.left.empty());
    }
    // The note's harmonics (A2, 110 Hz) in both runs: the pole's resonance raises the
    // harmonics around it, so the run with the higher pole gains most on the other where that
    // pole stands and loses most where the other's stood, an octave below (the engine scales
    // both poles by the same cutoff factor). Harmonics far below the strongest are left out.
    const auto levels = [](const PoleDragRun& run) {
        const auto slice = SliceSeconds(run.audio.left, run.audio.sampleRate, 0.4, 0.9);
        EXPECT_GT(RmsDecibels(slice), -60.0);
        std::vector<double> db;
        for (int k = 1; k * 110.0 <= 10000.0; ++k)
            db.push_back(10.0 *
                         std::log10(ToneEnergy(slice, run.audio.sampleRate, 110.0 * k) + 1e-30));
        return db;
    };
    const std::vector<double> a = levels(low);
    const std::vector<double> b = levels(high);
    const double loudest =
        std::max(*std::max_element(a.begin(), a.end()), *std::max_element(b.begin(), b.end()));
    double most = -1e9, least = 1e9;
    double gainAt = 0.0, lossAt = 0.0;
    for (size_t k = 1; k + 1 < a.size(); ++k) {
        if (std::min(a[k], b[k]) < loudest - 60.0)
            continue;
        // Three neighbouring harmonics together, against single-harmonic wobble.
        const double d = (b[k - 1] + b[k] + b[k + 1] - a[k - 1] - a[k] - a[k + 1]) / 3.0;
        if (d > most) {
            most = d;
            gainAt = 110.0 * static_cast<double>(k + 1);
        }
        if (d < least) {
            least = d;
            lossAt = 110.0 * static_cast<double>(k + 1);
        }
    }
    EXPECT_GT(most - least, 10.0) << "gain " << most << " dB, loss " << least << " dB";
    EXPECT_NEAR(std::log2(gainAt / lossAt), 1.0, 0.4)
        << gainAt << " Hz against " << lossAt << " Hz";
}
