// The editor as a musician reads it, through our host under Xvfb with this build's data: each
// page and an open effect dialog in the default and the inverted colour scheme match their
// committed pictures, every value field's text stands out from its field by the WCAG AA ratio,
// and a running analysis shows its header, its progress and its time labels apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "common/sys/GlobalData.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIResource.h"
#include "platform/Registry.h"
#include "support/HostRun.h"
#include "support/PictureSnapshot.h"
#include "support/WavWriter.h"
#include "support/XvfbServer.h"

namespace {

constexpr int32_t kInvertedScheme = 100; // every byte shown as 255 minus itself

// Where the layout puts the page tabs, the effects' EDIT buttons and the main menu.
std::string ClickScript(int x, int y)
{
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick 1\nidle 2\n";
}
const std::string kSourcePageTab = ClickScript(256, 22);
const std::string kOutputTab = ClickScript(420, 22);
const std::string kEditDrive = ClickScript(136, 103);
const std::string kEditDelay = ClickScript(308, 103);
const std::string kEditModFx = ClickScript(480, 103);
const std::string kEditReverb = ClickScript(652, 103);
// The main menu opens on "Load bank..."; three steps down (separators are skipped) is
// "Waverecorder".
const std::string kRecorder =
    ClickScript(887, 22) + "key Down\nkey Down\nkey Down\nkey Return\nidle 2\n";

// One view of the editor: the script that shows it, the page, the open dialog (0 none) and the
// part of the window its committed picture holds (none for the dialogs whose fields are only
// measured). The preset column and the playing strip have pictures of their own
// (BrowsersAndKeysUnderXTest).
struct View
{
    const char* name;
    std::string script;
    int32_t page;
    int32_t dialog;
    GUIRect crop;
};

void PrintTo(const View& view, std::ostream* out)
{
    *out << view.name;
}

const View kViews[] = {
    {"source", kSourcePageTab, 0, 0, {0, 0, 704, 560}},
    {"voice", "idle 2\n", 1, 0, {0, 0, 704, 560}},
    {"output", kOutputTab, 2, 0, {0, 0, 704, 560}},
    {"delay-dialog", kOutputTab + kEditDelay, 2, 7, {160, 160, 604, 290}},
    {"drive-dialog", kOutputTab + kEditDrive, 2, 6, {}},
    {"modfx-dialog", kOutputTab + kEditModFx, 2, 8, {}},
    {"reverb-dialog", kOutputTab + kEditReverb, 2, 11, {}},
    {"recorder-dialog", kRecorder, 1, 100, {}},
};

// The host's environment with this build's data installed and, for a scheme other than 0, the
// settings naming it (the editor starts in the scheme the settings hold).
std::vector<std::pair<std::string, std::string>> Environment(const ScratchFolder& scratch,
                                                             int32_t scheme)
{
    auto environment = InstalledEditorEnvironment(scratch);
    for (const auto& [name, value] : environment) {
        if (name == "XDG_CONFIG_HOME" && scheme != 0) {
            const char* before = std::getenv("XDG_CONFIG_HOME");
            const std::string saved = before != nullptr ? before : "";
            setenv("XDG_CONFIG_HOME", value.c_str(), 1);
            platform::RegistryKey key = platform::RegistryKey::Open(CGlobalData::kRegistryKeyPath);
            key.SetNumber("UIColorEffect", uint32_t(scheme));
            EXPECT_TRUE(key.Flush());
            if (before != nullptr)
                setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
            else
                unsetenv("XDG_CONFIG_HOME");
        }
    }
    return environment;
}

// What the window shows after the script, in the scheme; false with the host's message.
bool EditorPicture(const std::string& script, int32_t scheme, Picture& picture, std::string& error,
                   std::vector<std::pair<std::string, std::string>> extraEnvironment = {})
{
    ScratchFolder scratch;
    auto environment = Environment(scratch, scheme);
    for (auto& entry : extraEnvironment)
        environment.push_back(entry);
    const std::string events = scratch.File("events.txt");
    std::ofstream(events) << script;
    const std::string bmp = scratch.File("page.bmp");
    const HostRunResult run = RunVstHost(
        {TESSARAN_PLUGIN_PATH, "--editor", "--editor-events", events, "--editor-snapshot", bmp},
        environment);
    if (run.exitCode != 0) {
        error = run.err;
        return false;
    }
    return ReadBmpPicture(bmp, picture, error);
}

Picture Inverted(Picture p)
{
    for (uint8_t& b : p.bgr)
        b = uint8_t(255 - b);
    return p;
}

// Relative luminance of a pixel (blue, green, red bytes) and the contrast ratio of two, as WCAG
// defines them.
double Luminance(const uint8_t* bgr)
{
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(bgr[2]) + 0.7152 * linear(bgr[1]) + 0.0722 * linear(bgr[0]);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The value fields of the built layout (the controls that write a value as text into their
// field, with the page mask and dialog they show on) and the dialogs' frames.
std::vector<GUILayoutRecord> ValueFieldsAndFrames()
{
    std::vector<GUILayoutRecord> fields;
    GUIResource reader;
    if (!reader.OpenForReading(std::string(TESSARAN_DATA_BUILD_DIR) + "/" +
                               GUIResource::kFileName) ||
        !reader.ReadHeader())
        return fields;
    {
        CGLBitmapCache cache;
        if (reader.ReadBitmaps(cache) != GUIResource::EBitmapResult::kComplete)
            return fields;
    }
    GUILayoutRecord r;
    while (reader.ReadRecord(r))
        for (const char* tag : {"SLCT", "EDTS", "TEXT", "INFO", "SBPM", "SPIN", "EDIT", "DLOG"})
            if (std::memcmp(r.tag, tag, 4) == 0)
                fields.push_back(r);
    return fields;
}

// How well a field's text reads: its inside (the edge and the shade under it left out), the
// background the most common colour there, and the contrast of the text's pixels against it.
// Answers the ratio that the fourth-best text pixel reaches, so one stray pixel proves nothing.
double FieldContrast(const Picture& page, const GUILayoutRecord& field)
{
    std::map<uint32_t, int> counts;
    std::vector<const uint8_t*> pixels;
    for (int32_t y = field.y + 2; y < field.y + field.height - 1; ++y)
        for (int32_t x = field.x + 2; x < field.x + field.width - 2; ++x)
            if (const uint8_t* p = page.At(x, y)) {
                pixels.push_back(p);
                ++counts[uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16];
            }
    if (counts.empty())
        return 0.0;
    const uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    const uint8_t bg[3] = {uint8_t(background), uint8_t(background >> 8),
                           uint8_t(background >> 16)};
    const double lb = Luminance(bg);
    std::vector<double> ratios;
    for (const uint8_t* p : pixels)
        ratios.push_back(Contrast(Luminance(p), lb));
    std::sort(ratios.rbegin(), ratios.rend());
    return ratios.size() >= 4 ? ratios[3] : 1.0;
}

// The view in the scheme matches its committed picture, if it has one (in the inverted scheme,
// that picture with every byte inverted, as the scheme shows it), and each of its value fields
// writes text at a contrast of at least 4.5:1 against its field.
void ExpectViewReads(const View& view, int32_t scheme, const std::vector<GUILayoutRecord>& fields)
{
    Picture page;
    std::string error;
    ASSERT_TRUE(EditorPicture(view.script, scheme, page, error)) << error;
    ASSERT_EQ(page.width, 960);
    ASSERT_EQ(page.height, 650);

    const std::string golden = std::string("tests/editorx/golden/") + view.name + ".bmp";
    if (view.crop.right <= view.crop.left) {
        // Only its fields are measured.
    } else if (scheme == 0) {
        EXPECT_TRUE(MatchesGolden(page.Crop(view.crop), golden, {8, 0.002}));
    } else {
        Picture expected;
        ASSERT_TRUE(
            ReadBmpPicture(std::string(TESSARAN_SOURCE_DIR) + "/" + golden, expected, error))
            << error;
        EXPECT_TRUE(PicturesMatch(page.Crop(view.crop), Inverted(expected), {8, 0.002}));
    }

    int measured = 0;
    for (const GUILayoutRecord& f : fields) {
        if (std::memcmp(f.tag, "DLOG", 4) == 0) {
            // The dialog is open: its frame's edge (96, 104, 116 in our artwork) is where the
            // layout puts it.
            if (f.dialogId == view.dialog && view.dialog != 0) {
                const uint8_t* edge = page.At(f.x, f.y + f.height / 2);
                ASSERT_NE(edge, nullptr);
                const int red = scheme == 0 ? edge[2] : 255 - edge[2];
                EXPECT_NEAR(red, 96, 8) << "dialog " << view.dialog << " not open";
            }
            continue;
        }
        const bool shown = view.dialog == 0 ? f.dialogId == 0 && (f.pageMask & (1u << view.page))
                                            : f.dialogId == view.dialog;
        if (!shown)
            continue;
        ++measured;
        EXPECT_GE(FieldContrast(page, f), 4.5) << std::string(f.tag, 4) << " " << f.group << "/"
                                               << f.index << " at " << f.x << "," << f.y;
    }
    EXPECT_GE(measured, 1);
}

class ReadableEditor : public ::testing::TestWithParam<View>
{ };

TEST_P(ReadableEditor, ViewMatchesItsPictureAndEveryValueReads)
{
    // The view reads in the default and in the inverted scheme: two runs of the host, on the one
    // X server the test program starts.
    TESSARAN_REQUIRE_XVFB();
    const std::vector<GUILayoutRecord> fields = ValueFieldsAndFrames();
    for (const int32_t scheme : {0, kInvertedScheme}) {
        SCOPED_TRACE(scheme == 0 ? "default scheme" : "inverted scheme");
        ExpectViewReads(GetParam(), scheme, fields);
    }
}

std::string ViewName(const ::testing::TestParamInfo<ReadableEditor::ParamType>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Views, ReadableEditor, ::testing::ValuesIn(kViews), ViewName);

// A tone of eight harmonics, 16-bit mono.
void WriteTone(const std::string& path, double f0, double seconds)
{
    constexpr int kRate = 44100;
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += 0.3 / k * std::sin(2.0 * std::numbers::pi * k * f0 * double(i) / kRate);
        samples[i] = float(std::clamp(v, -1.0, 1.0));
    }
    ASSERT_TRUE(WritePcm16WavFile(path, samples, kRate));
}

TEST(ReadableAnalysis, RunningAnalysisShowsHeaderProgressAndTimeLabelsApart)
{
    // "Analyze sample..." on the SOURCE page with a stand-in file chooser that answers with a
    // three-second tone; twelve idle ticks after the view began to analyse (it shows its progress
    // line), it still analyses: its header, the line "Analyzing sample... NN% completed" and the
    // time labels under the display (none drawn over another) match the committed picture of the
    // view. The frames found so far and the percentage are left out of the comparison.
    TESSARAN_REQUIRE_XVFB();
    ScratchFolder scratch;
    const std::string tone = scratch.File("tone.wav");
    WriteTone(tone, 220.0, 3.0);

    const std::string golden = "tests/editorx/golden/analysing.bmp";
    const std::string goldenFile = std::string(TESSARAN_SOURCE_DIR) + "/" + golden;
    const char* write = std::getenv("TESSARAN_WRITE_GOLDEN");
    const bool rewrite = write != nullptr && *write == '1';
    // Where the view lies in the window, and the progress line's words inside the view.
    const GUIRect viewRect{4, 46, 700, 352};
    const GUIRect progressWords{0, 18, 104, 32};
    // The chooser answers at an idle tick of its own timing (it runs beside the editor): the host
    // waits until the view shows the progress line's words as the committed picture has them,
    // however long the chooser takes. A picture being rewritten waits three seconds instead.
    std::string waitForAnalysis = "wait 3000\n";
    std::string error;
    if (!rewrite) {
        Picture expected;
        ASSERT_TRUE(ReadBmpPicture(goldenFile, expected, error)) << error;
        const std::string progress = scratch.File("progress.bmp");
        ASSERT_TRUE(WriteBmpPicture(progress, expected.Crop(progressWords), error)) << error;
        waitForAnalysis = "waitfor " + std::to_string(viewRect.left) + " " +
                          std::to_string(viewRect.top + progressWords.top) + " " + progress +
                          " 60000\n";
    }

    // The view's menu opens on "Zoom out"; six steps down is "Analyze sample...".
    const std::string script = kSourcePageTab + "move 306 198\nclick 3\nidle 2\n" +
                               "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n" +
                               "key Return\n" + waitForAnalysis + "idle 12\n";
    Picture page;
    ASSERT_TRUE(EditorPicture(script, 0, page, error, {AnsweringChooserPath(scratch, tone)}))
        << error;
    ASSERT_EQ(page.width, 960);
    const Picture view = page.Crop(viewRect);
    if (rewrite) {
        ASSERT_TRUE(MatchesGolden(view, golden));
    }
    Picture expected;
    ASSERT_TRUE(ReadBmpPicture(goldenFile, expected, error)) << error;
    // Inside the view: the header's first line, the second line's words before the figure, the
    // time labels under the display and the frequency labels beside it.
    const GUIRect parts[] = {
        {0, 0, 696, 18}, progressWords, {0, 280, 696, 306}, {640, 18, 696, 280}};
    for (const GUIRect& part : parts)
        EXPECT_TRUE(PicturesMatch(view.Crop(part), expected.Crop(part), {8, 0.002}))
            << "view rows " << part.top << ".." << part.bottom << ", columns " << part.left << ".."
            << part.right << " (the picture: " << golden << ")";
}

} // namespace
