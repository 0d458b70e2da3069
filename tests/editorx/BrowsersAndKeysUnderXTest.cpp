// The preset column, the analysis-file list and the playing strip through our host under Xvfb,
// with this build's data installed: scripted clicks open and close a folder of spectra, load one
// and play it; choose a preset and tag the current program; press an on-screen key, drag the
// wheels; and the SOURCE page's preset column and playing strip match their committed pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioMeasure.h"
#include "EditorLines.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// Where the layout puts things: the SOURCE tab, the analysis-file list (SPECTRA), the preset
// list and its mode buttons, the category columns, the keyboard and the wheels.
constexpr int kSourceTabX = 256, kSourceTabY = 22;
constexpr int kSpectraLeft = 356, kSpectraX = 420, kSpectraY = 380;
constexpr int kPresetsLeft = 708, kPresetsX = 760, kPresetsY = 76;
constexpr int kTagButtonX = 892, kTagButtonY = 263;
constexpr int kCategoryX = 708 + 20, kCategoryY = 280;
constexpr int kKeyboardX = 72, kKeyboardY = 572;
constexpr int kPitchWheelX = 22, kModWheelX = 52, kWheelY = 601;
constexpr size_t kChunkAttributesAt = 1188; // attribute word 0 in a program chunk

int RowY(int listTop, int row)
{
    return listTop + 16 * row + 8;
}

// Left edge of a white key's lower part, by note, on the keyboard (octaves of 77 pixels from
// note 12).
int KeyX(int note)
{
    static const int kEdges[12] = {0, 7, 11, 20, 22, 33, 40, 44, 52, 55, 65, 66};
    return kKeyboardX + 77 * ((note - 12) / 12) + kEdges[(note - 12) % 12] + 5;
}

std::string Click(int x, int y)
{
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick 1\nidle 2\n";
}

const std::string kSourceTab = Click(kSourceTabX, kSourceTabY);

// One run of our host with the editor open on an installed data folder.
class HostedEditor
{
public:
    HostedEditor()
    {
        mEnvironment = InstalledEditorEnvironment(mScratch);
        mData = mScratch.IsolatedDataFolder();
    }

    const std::string& DataFolder() const { return mData; }
    std::string File(const std::string& name) const { return mScratch.File(name); }

    // Plays the script, then runs the host's other arguments; the window's last picture lands
    // in page.
    HostRunResult Run(const std::string& script, std::vector<std::string> args = {})
    {
        const std::string events = mScratch.File("events.txt");
        std::ofstream(events) << script;
        std::vector<std::string> all = {TESSARAN_PLUGIN_PATH, "--editor",
                                        "--editor-events",    events,
                                        "--editor-snapshot",  mScratch.File("page.bmp")};
        all.insert(all.end(), args.begin(), args.end());
        HostRunResult run = RunVstHost(all, mEnvironment);
        std::string error;
        page = Picture{};
        if (run.exitCode == 0) {
            EXPECT_TRUE(ReadBmpPicture(mScratch.File("page.bmp"), page, error)) << error;
        }
        return run;
    }
    // Renders after the script (with a MIDI note unless it is empty) and answers the audio.
    StereoAudio RunWithNote(const std::string& script, const std::string& note, double seconds)
    {
        const std::string wav = mScratch.File("out.wav");
        std::vector<std::string> args = {"--out", wav, "--length", std::to_string(seconds)};
        if (!note.empty()) {
            args.emplace_back("--notes");
            args.push_back(note);
        }
        const HostRunResult run = Run(script, args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        EXPECT_TRUE(ReadWavFile(wav, audio, error)) << error;
        return audio;
    }

    // Pixels of a list row (text or selection box) brighter than the list's dark field.
    int LitPixelsOfRow(int listLeft, int listTop, int row) const
    {
        int lit = 0;
        for (int y = listTop + 16 * row + 2; y < listTop + 16 * row + 14; ++y)
            for (int x = listLeft + 2; x < listLeft + 220; ++x)
                if (const uint8_t* p = page.At(x, y); p && (p[0] > 120 || p[1] > 120 || p[2] > 120))
                    ++lit;
        return lit;
    }

    Picture page;

private:
    ScratchFolder mScratch;
    std::vector<std::pair<std::string, std::string>> mEnvironment;
    std::string mData;
};

std::vector<float> Automated(const std::vector<EditLine>& lines, int index)
{
    std::vector<float> values;
    for (const EditLine& e : lines)
        if (e.what == "automate" && e.index == index)
            values.push_back(e.value);
    return values;
}

uint32_t AttributeWord(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    uint32_t word = 0;
    if (bytes.size() >= kChunkAttributesAt + 4)
        std::memcpy(&word, bytes.data() + kChunkAttributesAt, 4);
    return word;
}

std::string CurrentProgramLine(const std::string& out)
{
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Current program:", 0) == 0)
            return line;
    return {};
}

} // namespace

TEST(BrowsersUnderX, AnalysisFolderOpensClosesAndItsSpectrumSounds)
{
    // The analysis-data folder holds one folder with a spectrum of a 130.81 Hz tone and a text
    // file. A click opens the folder (its two entries show under it), a second click closes it.
    // Clicking the spectrum loads it into the part: a C3 then sounds at 130.81 Hz. Clicking the
    // text file changes nothing: the part stays silent, as it is before any click (no spectrum
    // the program names is in the folder).
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const fs::path data = fs::path(editor.DataFolder()) / "Data";
    const fs::path tone = fs::path(editor.File("tone.ord"));
    fs::copy_file(data / "Other" / "Bright.ord", tone);
    fs::remove_all(data);
    fs::create_directories(data / "Fixture");
    fs::copy_file(tone, data / "Fixture" / "tone.ord");
    std::ofstream(data / "Fixture" / "notes.txt") << "not a spectrum\n";
    // The list shows a folder's entries by name: "Fixture" (open: "notes.txt", "tone.ord"),
    // then the "User" folder the plug-in makes for its own analyses.
    const int textRow = 1;
    const int toneRow = 2;
    const std::string openFolder = kSourceTab + Click(kSpectraX, RowY(kSpectraY, 0));

    const auto level = [](const StereoAudio& audio) {
        return RmsDecibels(SliceSeconds(audio.left, audio.sampleRate, 0.4, 0.5));
    };
    const StereoAudio before = editor.RunWithNote(kSourceTab, "48:0.1:1.0", 1.2);
    EXPECT_LT(level(before), -90.0);

    const StereoAudio loaded = editor.RunWithNote(
        openFolder + Click(kSpectraX, RowY(kSpectraY, toneRow)), "48:0.1:1.0", 1.2);
    for (int row = 0; row < 4; ++row)
        EXPECT_GT(editor.LitPixelsOfRow(kSpectraLeft, kSpectraY, row), 20) << row;
    EXPECT_EQ(editor.LitPixelsOfRow(kSpectraLeft, kSpectraY, 4), 0);
    EXPECT_GT(level(loaded), -50.0);
    EXPECT_NEAR(DominantFrequency(SliceSeconds(loaded.left, loaded.sampleRate, 0.4, 0.5),
                                  loaded.sampleRate),
                130.81, 1.5);

    const StereoAudio text = editor.RunWithNote(
        openFolder + Click(kSpectraX, RowY(kSpectraY, textRow)), "48:0.1:1.0", 1.2);
    EXPECT_LT(level(text), -90.0);

    ASSERT_EQ(editor.Run(openFolder + Click(kSpectraX, RowY(kSpectraY, 0))).exitCode, 0);
    EXPECT_GT(editor.LitPixelsOfRow(kSpectraLeft, kSpectraY, 1), 20); // "User"
    EXPECT_EQ(editor.LitPixelsOfRow(kSpectraLeft, kSpectraY, 2), 0);
}

TEST(BrowsersUnderX, ChoosingAPresetAppliesItAndTheHostReadsItsName)
{
    // A click on a row of the factory presets (sorted by name) loads it into the current
    // program; the host reads the program's new name.
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const std::pair<int, const char*> rows[] = {{0, "Bright Lead"}, {3, "Deep Bass"}};
    for (const auto& [row, name] : rows) {
        const HostRunResult run = editor.Run(Click(kPresetsX, RowY(kPresetsY, row)), {"--info"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(CurrentProgramLine(run.out), std::string("Current program: 0 \"") + name + "\"");
    }
}

TEST(BrowsersUnderX, CategoryButtonsFilterAndInTagModeTagTheProgramsFile)
{
    // In browse mode the "Bass" button of the "Category" column leaves the two bass presets in
    // the list. In tag mode ("TAG") the "Bass" and "Favourites" buttons set bits 1 and 17 of the
    // current program's first attribute word, which the program file then stores.
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const std::string bass = Click(kCategoryX, kCategoryY + 15 + 13 * 1 + 6);
    const std::string favourites = Click(kCategoryX, kCategoryY + 15 + 13 * 17 + 6);
    ASSERT_EQ(editor.Run(bass).exitCode, 0);
    EXPECT_GT(editor.LitPixelsOfRow(kPresetsLeft, kPresetsY, 1), 20);
    EXPECT_EQ(editor.LitPixelsOfRow(kPresetsLeft, kPresetsY, 2), 0);

    const std::string plain = editor.File("plain.fxp");
    const std::string tagged = editor.File("tagged.fxp");
    ASSERT_EQ(editor.Run("idle 2\n", {"--save-program-chunk", plain}).exitCode, 0);
    const HostRunResult run = editor.Run(Click(kTagButtonX, kTagButtonY) + bass + favourites,
                                         {"--save-program-chunk", tagged});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(AttributeWord(tagged), AttributeWord(plain) ^ 0x20002u);
    // Tagging leaves the list as it was.
    EXPECT_GT(editor.LitPixelsOfRow(kPresetsLeft, kPresetsY, 9), 20);
}

TEST(PlayingStripUnderX, AKeyPressPlaysUntilItsRelease)
{
    // A press on C4 of the on-screen keyboard starts a note: the render sounds and the key is
    // drawn down (unlike its neighbour D4). With the release, the note has ended before the
    // render and the key is drawn up again.
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const std::string press = "move " + std::to_string(KeyX(60)) + " " +
                              std::to_string(kKeyboardY + 50) + "\npress 1\nidle 2\n";
    const auto keyPixel = [&](int note) {
        const uint8_t* p = editor.page.At(KeyX(note), kKeyboardY + 50);
        return p ? (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) : 0u;
    };

    const StereoAudio held = editor.RunWithNote(press, "", 1.0);
    EXPECT_GT(RmsDecibels(SliceSeconds(held.left, held.sampleRate, 0.3, 0.5)), -50.0);
    EXPECT_NE(keyPixel(60), keyPixel(62));

    const StereoAudio released = editor.RunWithNote(press + "release 1\nidle 2\n", "", 1.0);
    EXPECT_LT(RmsDecibels(SliceSeconds(released.left, released.sampleRate, 0.3, 0.5)), -90.0);
    EXPECT_EQ(keyPixel(60), keyPixel(62));
}

TEST(PlayingStripUnderX, AKeyHeldOverMidiShowsPressed)
{
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const HostRunResult run = editor.Run(
        "idle 2\n", {"--out", editor.File("out.wav"), "--notes", "64:0:5", "--length", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto at = [&](int note) {
        const uint8_t* p = editor.page.At(KeyX(note), kKeyboardY + 50);
        return p ? (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) : 0u;
    };
    EXPECT_NE(at(64), at(65));
    EXPECT_EQ(at(62), at(65));
}

TEST(PlayingStripUnderX, PitchWheelBendsThenSpringsBackModWheelStays)
{
    // Dragging the pitch wheel 40 pixels up automates part parameter 31 (the bend) up by
    // 40 / 128 and its release writes the centre 0.5 inside the same gesture; the modulation
    // wheel (part parameter 30) keeps the value it was dragged to.
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    const auto drag = [](int x) {
        return "move " + std::to_string(x) + " " + std::to_string(kWheelY) + "\npress 1\nmove " +
               std::to_string(x) + " " + std::to_string(kWheelY - 40) + "\nrelease 1\nidle 2\n";
    };
    const HostRunResult run = editor.Run(drag(kPitchWheelX) + drag(kModWheelX));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<EditLine> lines = EditorLines(run.out);
    const std::vector<float> bend = Automated(lines, 31);
    ASSERT_EQ(bend.size(), 2u) << run.out;
    EXPECT_FLOAT_EQ(bend[0], 0.5f + 40.0f / 128.0f);
    EXPECT_FLOAT_EQ(bend[1], 0.5f);
    // begin-edit 31, two automations, end-edit 31, in that order.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].what, "begin-edit");
    EXPECT_EQ(lines[0].index, 31);
    EXPECT_EQ(lines[3].what, "end-edit");
    EXPECT_EQ(lines[3].index, 31);

    const std::vector<float> modulation = Automated(lines, 30);
    ASSERT_EQ(modulation.size(), 1u) << run.out;
    EXPECT_GT(modulation[0], 0.0f);
}

TEST(SourcePageUnderX, PresetColumnAndPlayingStripMatchTheirPictures)
{
    // The SOURCE page with the factory presets listed, the category columns and the playing
    // strip (wheels and keyboard), compared with the committed pictures.
    TESSARAN_REQUIRE_XVFB();
    HostedEditor editor;
    ASSERT_EQ(editor.Run(kSourceTab).exitCode, 0);
    ASSERT_EQ(editor.page.width, 960);
    EXPECT_TRUE(MatchesGolden(editor.page.Crop({704, 50, 956, 556}),
                              "tests/editorx/golden/source-presets.bmp", {8, 0.002}));
    EXPECT_TRUE(MatchesGolden(editor.page.Crop({4, 560, 740, 646}),
                              "tests/editorx/golden/playing-strip.bmp", {8, 0.002}));
}
