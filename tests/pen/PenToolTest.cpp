// The pen tools on a data set: set and add brushes on levels, residual and pan, the band and the
// whole-range brush, tapered stroke ends and shared frames, the steep stroke's wider band, time
// and cross ramps, codes and positions that edit nothing, and the undo snapshot per load.
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLevel = CResynator::kLayerPartials;
constexpr int kResidual = CResynator::kLayerResidual;
constexpr int kPan = CResynator::kLayerPan;

// Frames of 0.1 s; slot k at 100 x k Hz; every level and residual bin at `level`, pans 0.
std::unique_ptr<CResynator> Grid(int frames, int partials, float level = -0.9f,
                                 const char* name = "User\\Pen.ord")
{
    auto d = std::make_unique<CResynator>();
    d->Allocate(frames, partials, 100.0f, 0.1f, name);
    for (int k = 1; k < partials; ++k)
        d->InitPartial(k);
    for (int f = 0; f < frames; ++f) {
        for (int k = 1; k < partials; ++k)
            d->SetPartialPoint(100.0f * k, level * 100.0f, 0.0f, k, f);
        for (int b = 0; b < 256; ++b)
            d->SetResidualValue(static_cast<float>(std::pow(10.0, 5.0 * level)), b, f);
    }
    d->SetHasData(true);
    return d;
}

// Frequency of residual bin b at 44000 Hz and a 512-point transform.
float BinHz(int b)
{
    return b * 44000.0f / 512.0f;
}

struct Pen
{
    int layer = kLevel;
    int tool = CResynator::kToolBandBrush;
    PenToolSettings settings;
    PenToolFlags flags;
    Pen& Radii(float time, float frequency)
    {
        settings.timeRadius = time;
        settings.frequencyRadius = frequency;
        return *this;
    }
    Pen& Amount(float a)
    {
        settings.amount = a;
        return *this;
    }
    Pen& Add(bool on)
    {
        flags.flag[1] = on ? 1 : 0;
        return *this;
    }
};

// Pen-down at the first point, a move to each further point, pen-up at the last one.
void Stroke(CResynator& d, const Pen& p, const std::vector<std::pair<float, float>>& points)
{
    d.BeginStroke(p.layer, p.tool, points.front().first, points.front().second, p.settings,
                  p.flags);
    for (std::size_t i = 1; i < points.size(); ++i)
        d.ContinueStroke(p.layer, p.tool, points[i].first, points[i].second, p.settings, p.flags);
    d.EndStroke(p.layer, p.tool, points.back().first, points.back().second, p.settings, p.flags);
}

// Every cell of every layer, to compare before and after.
std::vector<float> Cells(const CResynator& d)
{
    std::vector<float> all;
    for (int f = 0; f < d.GetFrameCount(); ++f) {
        for (const float* row : {d.GetLevelRow(f), d.GetPitchRow(f), d.GetPanRow(f)})
            if (row)
                all.insert(all.end(), row, row + d.GetPartialCount());
        if (const float* r = d.GetResidualRow(f))
            all.insert(all.end(), r, r + d.GetFFTSize() / 2);
    }
    return all;
}

// The value a layer shows for slot (levels, pan) or bin (residual) in a frame.
float Value(CResynator& d, int layer, int cell, int frame)
{
    if (layer == kResidual)
        return d.GetResidualLevel(cell, frame);
    if (layer == kPan)
        return d.GetPartialPan(cell, frame);
    return d.GetPartialLevel(cell, frame);
}

void SetValue(CResynator& d, int layer, int cell, int frame, float v)
{
    const float amplitude = static_cast<float>(std::pow(10.0, 5.0 * v));
    if (layer == kResidual)
        d.SetResidualValue(amplitude, cell, frame);
    else if (layer == kPan)
        d.SetPartialPan(v, cell, frame);
    else
        d.SetPartialLevel(amplitude, cell, frame);
}

class PenTool : public ::testing::Test
{
protected:
    TempDataFolder mFolder; // the first pen-down writes an undo snapshot
};

} // namespace

TEST_F(PenTool, BrushesSetAndAddOnEveryLayer)
{
    // A stroke from 0.25 s to 0.55 s at the centre cell's frequency: frames 3 to 5 are interior
    // and get the full weight at the centre; neighbours 100 Hz (or one bin) away lie outside the
    // 50 Hz band, and frames beyond the time radius are not touched.
    struct Case
    {
        int layer;
        bool add;
        float amount, before, after;
    };
    const Case cases[] = {
        {kLevel, false, 0.2f, -0.9f, -0.8f},     {kLevel, false, 0.2f, -0.3f, -0.3f},
        {kLevel, false, -0.5f, -0.2f, -0.5f},    {kLevel, false, -0.5f, -0.7f, -0.7f},
        {kLevel, true, 0.2f, -0.9f, -0.7f},      {kLevel, true, 0.2f, -0.1f, 0.0f},
        {kLevel, true, -0.5f, -0.7f, -1.0f},     {kResidual, false, 0.2f, -0.9f, -0.8f},
        {kResidual, false, -0.5f, -0.2f, -0.5f}, {kResidual, true, -0.3f, -0.2f, -0.5f},
        {kResidual, true, 0.5f, -0.2f, 0.0f},    {kPan, false, 0.5f, 0.0f, 0.5f},
        {kPan, false, 0.5f, 0.8f, 0.8f},         {kPan, false, -0.4f, 0.0f, -0.4f},
        {kPan, false, -0.4f, -0.9f, -0.9f},      {kPan, true, 0.3f, 0.9f, 1.0f},
        {kPan, true, -0.3f, -0.9f, -1.0f},       {kPan, true, -0.3f, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << (c.add ? " add " : " set ")
                                        << c.amount << " from " << c.before);
        auto d = Grid(10, 8);
        const int centre = c.layer == kResidual ? 10 : 3;
        const float hz = c.layer == kResidual ? BinHz(10) : 300.0f;
        for (int f = 0; f < 10; ++f)
            SetValue(*d, c.layer, centre, f, c.before);
        const float neighbour = Value(*d, c.layer, centre + 1, 4);

        Pen pen;
        pen.layer = c.layer;
        pen.Radii(0.08f, 50.0f).Amount(c.amount).Add(c.add);
        Stroke(*d, pen, {{0.25f, hz}, {0.55f, hz}});

        for (int f = 3; f <= 5; ++f)
            EXPECT_NEAR(Value(*d, c.layer, centre, f), c.after, 1e-5) << f;
        EXPECT_NEAR(Value(*d, c.layer, centre - 1, 4), neighbour, 1e-6);
        EXPECT_NEAR(Value(*d, c.layer, centre + 1, 4), neighbour, 1e-6);
        for (int f : {0, 7, 8, 9})
            EXPECT_NEAR(Value(*d, c.layer, centre, f), c.before, 1e-5) << f;
    }
}

TEST_F(PenTool, TheWholeRangeBrushPaintsOutsideTheBand)
{
    // With a 50 Hz radius every slot lies a whole number of periods of the cosine away from the
    // pen, so the whole-range brush gives them all the full weight; the band brush only the one.
    for (int tool : {CResynator::kToolBandBrush, CResynator::kToolWideBrush}) {
        auto d = Grid(10, 8);
        Pen pen;
        pen.tool = tool;
        pen.Radii(0.08f, 50.0f).Amount(0.2f);
        Stroke(*d, pen, {{0.25f, 300.0f}, {0.55f, 300.0f}});
        for (int k = 1; k < 8; ++k)
            EXPECT_NEAR(d->GetPartialLevel(k, 4),
                        tool == CResynator::kToolWideBrush || k == 3 ? -0.8f : -0.9f, 1e-5)
                << "tool " << tool << " slot " << k;
    }
}

TEST_F(PenTool, EachFrameOfAStrokeIsDrawnOnceAndTheEndsAreTapered)
{
    // Add mode, 0.1 per pass at full weight, so a frame drawn twice would show -0.7. With no time
    // radius the segments meet at shared frames, which belong to one segment only, and the radius
    // 0 gives no taper (and no 0 / 0).
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, float>> points;
        int first, last;
    };
    const Case cases[] = {
        {"forward in two moves", {{0.05f, 300.0f}, {0.25f, 300.0f}, {0.45f, 300.0f}}, 0, 4},
        {"backward in two moves", {{0.45f, 300.0f}, {0.25f, 300.0f}, {0.05f, 300.0f}}, 0, 4},
        {"forward in four moves",
         {{0.05f, 300.0f}, {0.15f, 300.0f}, {0.35f, 300.0f}, {0.55f, 300.0f}, {0.65f, 300.0f}},
         0,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Grid(10, 8);
        Pen pen;
        pen.Radii(0.0f, 50.0f).Amount(0.1f).Add(true);
        Stroke(*d, pen, c.points);
        for (int f = 0; f < 10; ++f)
            EXPECT_NEAR(d->GetPartialLevel(3, f), f >= c.first && f <= c.last ? -0.8f : -0.9f, 1e-5)
                << "frame " << f;
        for (float v : Cells(*d))
            ASSERT_TRUE(std::isfinite(v));
    }

    // With a time radius of 0.15 s the first move also draws the frames before its interior,
    // fading in; the second move draws only its interior frames, so no frame gets more than one
    // full pass.
    {
        auto d = Grid(12, 8);
        Pen pen;
        pen.Radii(0.15f, 50.0f).Amount(0.1f).Add(true);
        Stroke(*d, pen, {{0.33f, 300.0f}, {0.53f, 300.0f}, {0.73f, 300.0f}});
        for (int f = 0; f < 12; ++f)
            EXPECT_LE(d->GetPartialLevel(3, f), -0.8f + 1e-6f) << f;
        for (int f = 4; f <= 7; ++f)
            EXPECT_NEAR(d->GetPartialLevel(3, f), -0.8f, 1e-5) << f;
        for (int f : {2, 3}) {
            EXPECT_GT(d->GetPartialLevel(3, f), -0.9f + 1e-3f) << f;
            EXPECT_LT(d->GetPartialLevel(3, f), -0.8f - 1e-3f) << f;
        }
        for (int f : {0, 1, 8, 9, 10, 11})
            EXPECT_NEAR(d->GetPartialLevel(3, f), -0.9f, 1e-4) << f;
    }

    // A pen-down and pen-up at 0.25 s without a move: one pass at pen-up draws only the frames
    // after the pen's frame, within 0.22 s and fading out (half weight at frame 3, none at 4).
    auto d = Grid(10, 8);
    Pen pen;
    pen.Radii(0.22f, 50.0f).Amount(0.2f).Add(true);
    Stroke(*d, pen, {{0.25f, 300.0f}});
    for (int f : {0, 1, 2, 5, 6})
        EXPECT_NEAR(d->GetPartialLevel(3, f), -0.9f, 1e-6) << f;
    EXPECT_NEAR(d->GetPartialLevel(3, 3), -0.8f, 1e-4);
    EXPECT_NEAR(d->GetPartialLevel(3, 4), -0.9f, 1e-4);
}

TEST_F(PenTool, ASteepStrokeWidensTheBandToTwoFrequencySteps)
{
    // From (0.05 s, 1050 Hz) the stroke climbs 300 Hz per frame; with a 100 Hz radius the band at
    // frame 0 is 1050 +- 600 Hz (slots 5 to 16, each 50 Hz off a cosine node: half weight). A
    // flat stroke keeps the radius: slots 10 and 11 only.
    struct Case
    {
        float endHz;
        int lowSlot, highSlot; // painted at frame 0
    };
    for (const Case c : {Case{2250.0f, 5, 16}, Case{1050.0f, 10, 11}}) {
        SCOPED_TRACE(c.endHz);
        auto d = Grid(8, 32, -1.0f);
        Pen pen;
        pen.Radii(0.0f, 100.0f).Amount(0.2f);
        Stroke(*d, pen, {{0.05f, 1050.0f}, {0.45f, c.endHz}});
        for (int k = 1; k < 32; ++k)
            EXPECT_NEAR(d->GetPartialLevel(k, 0), k >= c.lowSlot && k <= c.highSlot ? -0.9f : -1.0f,
                        1e-4)
                << "slot " << k;
    }
}

TEST_F(PenTool, RampsAlongTimeFollowTheLineBetweenTheRunsEnds)
{
    // One slot (or bin) over frames 0 to 4; the band covers every cell. Amount -1 lays the run on
    // the line from its first value growing by (last - first) / 5 per cell; amount 1 doubles each
    // cell's distance from that line. Frames 5 to 7 are outside the stroke.
    struct Case
    {
        const char* what;
        int tool, layer;
        float amount;
        std::vector<float> before, after;
    };
    const Case cases[] = {
        {"pitch, onto the line",
         CResynator::kToolTimeRamp,
         kLevel,
         -1.0f,
         {100, 150, 130, 170, 200},
         {100, 120, 140, 160, 180}},
        {"pitch, away from the line",
         CResynator::kToolTimeRamp,
         kLevel,
         1.0f,
         {100, 150, 130, 170, 200},
         {100, 180, 120, 180, 220}},
        {"residual",
         CResynator::kToolTimeRamp,
         kResidual,
         -1.0f,
         {-0.9f, -0.2f, -0.5f, -0.7f, -0.4f},
         {-0.9f, -0.8f, -0.7f, -0.6f, -0.5f}},
        {"residual clamped at 0",
         CResynator::kToolTimeRamp,
         kResidual,
         1.0f,
         {-0.5f, -0.1f, -0.5f, -0.5f, -0.5f},
         {-0.5f, 0.0f, -0.5f, -0.5f, -0.5f}},
        {"pan",
         CResynator::kToolTimeRamp,
         kPan,
         -1.0f,
         {0.0f, 0.5f, -0.5f, 0.2f, 0.4f},
         {0.0f, 0.08f, 0.16f, 0.24f, 0.32f}},
        {"pan clamped",
         CResynator::kToolTimeRamp,
         kPan,
         1.0f,
         {0.0f, 0.9f, -0.8f, 0.0f, 0.0f},
         {0.0f, 1.0f, -1.0f, 0.0f, 0.0f}},
        {"levels across time",
         CResynator::kToolCrossRamp,
         kLevel,
         -1.0f,
         {-0.9f, -0.2f, -0.5f, -0.7f, -0.4f},
         {-0.9f, -0.8f, -0.7f, -0.6f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Grid(8, 2);
        const bool pitch = c.tool == CResynator::kToolTimeRamp && c.layer == kLevel;
        const int cell = c.layer == kResidual ? 3 : 1;
        const float hz = c.layer == kResidual ? BinHz(3) : 150.0f;
        for (int f = 0; f < 8; ++f) {
            const float v = f < 5 ? c.before[f] : (pitch ? 300.0f : -0.3f);
            if (pitch)
                d->SetPartialFrequency(v, 1, f);
            else
                SetValue(*d, c.layer, cell, f, v);
        }
        Pen pen;
        pen.tool = c.tool;
        pen.layer = c.layer;
        pen.Radii(0.0f, pitch ? 1000.0f : 60.0f).Amount(c.amount);
        Stroke(*d, pen, {{0.05f, hz}, {0.45f, hz}});
        for (int f = 0; f < 8; ++f) {
            const float want = f < 5 ? c.after[f] : (pitch ? 300.0f : -0.3f);
            const float got = pitch ? d->GetPartialFrequency(1, f) : Value(*d, c.layer, cell, f);
            EXPECT_NEAR(got, want, pitch ? 0.01f : 1e-5f) << "frame " << f;
        }
    }
}

TEST_F(PenTool, CrossRampsAlongFrequencyWorkFrameByFrame)
{
    // One frame (2) across the cells in the band: slots 1 to 4 for pan (band 250 +- 1000 Hz),
    // bins 8 to 12 for the residual (bin 10 +- 200 Hz). The frames around it keep their values.
    struct Case
    {
        const char* what;
        int layer, firstCell;
        float hz, radius, amount;
        std::vector<float> before, after;
    };
    const Case cases[] = {
        {"pan onto the line",
         kPan,
         1,
         250.0f,
         1000.0f,
         -1.0f,
         {0.0f, 0.9f, -0.3f, 0.4f},
         {0.0f, 0.1f, 0.2f, 0.3f}},
        {"pan away from it, clamped",
         kPan,
         1,
         250.0f,
         1000.0f,
         1.0f,
         {0.0f, 0.9f, -0.3f, 0.4f},
         {0.0f, 1.0f, -0.8f, 0.5f}},
        {"residual onto the line",
         kResidual,
         8,
         BinHz(10),
         200.0f,
         -1.0f,
         {-0.5f, -0.2f, -0.9f, -0.4f, -0.3f},
         {-0.5f, -0.46f, -0.42f, -0.38f, -0.34f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Grid(6, 5, -0.9f);
        const int n = static_cast<int>(c.before.size());
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < n; ++i)
                SetValue(*d, c.layer, c.firstCell + i, f, c.before[i]);
        Pen pen;
        pen.tool = CResynator::kToolCrossRamp;
        pen.layer = c.layer;
        pen.Radii(0.0f, c.radius).Amount(c.amount);
        Stroke(*d, pen, {{0.25f, c.hz}, {0.26f, c.hz}});
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(Value(*d, c.layer, c.firstCell + i, f),
                            f == 2 ? c.after[i] : c.before[i], 1e-5)
                    << "frame " << f << " cell " << c.firstCell + i;
        if (c.layer == kResidual) {
            for (int b : {7, 13})
                EXPECT_NEAR(d->GetResidualLevel(b, 2), -0.9f, 1e-5) << b;
        }
    }
}

TEST_F(PenTool, UnknownCodesRepeatedPositionsAndEmptyDataSetsEditNothing)
{
    struct Case
    {
        const char* what;
        int layer, tool;
        std::vector<std::pair<float, float>> moves; // after the pen-down at (0.25 s, 300 Hz)
    };
    const Case cases[] = {
        {"layer 0", 0, 1, {{0.45f, 300.0f}}},
        {"layer 1", 1, 2, {{0.45f, 300.0f}}},
        {"layer 5", 5, 1, {{0.45f, 300.0f}}},
        {"layer -1", -1, 3, {{0.45f, 300.0f}}},
        {"tool 0", kLevel, 0, {{0.45f, 300.0f}}},
        {"tool 5", kPan, 5, {{0.45f, 300.0f}}},
        {"a repeated position", kLevel, 1, {{0.25f, 300.0f}, {0.25f, 300.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Grid(10, 8);
        const std::vector<float> before = Cells(*d);
        Pen pen;
        pen.layer = c.layer;
        pen.tool = c.tool;
        pen.Amount(0.5f).Radii(0.0f, 500.0f);
        d->BeginStroke(c.layer, c.tool, 0.25f, 300.0f, pen.settings, pen.flags);
        for (const auto& [t, hz] : c.moves)
            d->ContinueStroke(c.layer, c.tool, t, hz, pen.settings, pen.flags);
        EXPECT_EQ(Cells(*d), before);
        // A move to the pen's own position does not even count as a move.
        if (c.moves.front() == std::make_pair(0.25f, 300.0f)) {
            EXPECT_EQ(d->GetStroke().phase, 0);
        }
    }

    // A data set without frames (fresh, or cleared) takes whole strokes of every tool quietly.
    for (bool clear : {false, true}) {
        CResynator empty;
        if (clear)
            empty.Clear();
        for (int tool = 1; tool <= 4; ++tool)
            for (int layer = 2; layer <= 4; ++layer) {
                Pen pen;
                pen.tool = tool;
                pen.layer = layer;
                Stroke(empty, pen, {{0.0f, 100.0f}, {1.0f, 2000.0f}});
            }
        EXPECT_FALSE(empty.HasData());
        EXPECT_EQ(empty.GetLevelRow(0), nullptr);
    }
}

namespace {

bool Exists(const std::string& path)
{
    return fs::exists(fs::path(path));
}

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(PenTool, TheFirstStrokeAfterALoadWritesOneSnapshot)
{
    // The snapshot "Undo\User\Pen.ord00" is the body as it was before the stroke; later strokes
    // write nothing; loading another file deletes it and starts the ring again.
    const std::string undo = mFolder.DataFolder() + "Undo/User/";
    auto d = Grid(6, 8, -0.9f, "User\\Pen.ord");
    WriteSpectrumFile(*d, false);
    auto other = Grid(4, 8, -0.5f, "User\\Other.ord");
    WriteSpectrumFile(*other, false);
    ReadSpectrumFile(*d, "User\\Pen.ord");
    ASSERT_TRUE(d->HasData());

    std::vector<std::uint8_t> body;
    d->WriteBody(body);
    Pen pen;
    pen.Amount(0.5f);
    Stroke(*d, pen, {{0.1f, 300.0f}, {0.4f, 300.0f}});
    ASSERT_TRUE(Exists(undo + "Pen.ord00"));
    EXPECT_EQ(ReadAll(undo + "Pen.ord00"), body);

    Stroke(*d, pen, {{0.2f, 500.0f}, {0.3f, 500.0f}});
    Stroke(*d, pen, {{0.3f, 600.0f}, {0.5f, 600.0f}});
    EXPECT_FALSE(Exists(undo + "Pen.ord01"));
    EXPECT_EQ(d->GetUndoNext(), 1);
    EXPECT_EQ(d->GetUndoOldest(), 0);

    ReadSpectrumFile(*d, "User\\Other.ord");
    EXPECT_FALSE(Exists(undo + "Pen.ord00"));
    EXPECT_EQ(d->GetUndoNext(), 0);
    Stroke(*d, pen, {{0.1f, 300.0f}, {0.2f, 300.0f}});
    EXPECT_TRUE(Exists(undo + "Other.ord00"));
    // Clearing the data set removes its snapshots too.
    d->Clear();
    EXPECT_FALSE(Exists(undo + "Other.ord00"));
}

TEST_F(PenTool, SnapshotsOfNamesOutsideTheDataFolderAreNeitherWrittenNorDeleted)
{
    // The same file planted where each hostile name would lead: a snapshot must not be written
    // there, and clearing the data set (which deletes its snapshots) must leave it alone.
    const std::string root = mFolder.Root();
    struct Case
    {
        std::string name;
        std::string wouldBe; // the file the name would reach with index 00
    };
    const Case cases[] = {
        {"..\\..\\..\\Escape", mFolder.DataHome() + "/Escape00"},
        {"..\\Escape", mFolder.DataFolder() + "Escape00"},
        {root + "/Absolute", root + "/Absolute00"},
        {"C:\\Drive", mFolder.DataFolder() + "Undo/C:/Drive00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Grid(4, 4, -0.9f, c.name.c_str());
        Pen pen;
        Stroke(*d, pen, {{0.1f, 200.0f}, {0.2f, 200.0f}});
        EXPECT_FALSE(Exists(c.wouldBe));
        EXPECT_EQ(d->GetUndoNext(), 1); // the ring advances all the same

        fs::create_directories(fs::path(c.wouldBe).parent_path());
        std::ofstream(c.wouldBe) << "keep";
        d->Clear();
        EXPECT_TRUE(Exists(c.wouldBe));
        fs::remove(c.wouldBe);
    }
}

TEST_F(PenTool, ClearingRemovesEverySnapshotOfItsNameAndNothingElse)
{
    // The snapshots of "User\Pad.ord" are Pad.ord00 to Pad.ord99 below Undo/User; clearing the data
    // set removes those that exist, wherever in the ring they are, and leaves files whose names
    // only look alike.
    const std::string undo = mFolder.DataFolder() + "Undo/User/";
    fs::create_directories(undo);
    const char* gone[] = {"Pad.ord00", "Pad.ord42", "Pad.ord99"};
    const char* kept[] = {"Pad.ord5",   "Pad.ord123", "Pad.ordxy",
                          "Pads.ord00", "pad.ord00",  "Other.ord00"};
    for (const char* n : gone)
        std::ofstream(undo + n) << "snapshot";
    for (const char* n : kept)
        std::ofstream(undo + n) << "keep";
    auto d = Grid(4, 4, -0.9f, "User\\Pad.ord");
    d->Clear();
    for (const char* n : gone)
        EXPECT_FALSE(Exists(undo + n)) << n;
    for (const char* n : kept)
        EXPECT_TRUE(Exists(undo + n)) << n;
}

TEST_F(PenTool, ClearingAgainRemovesSnapshotsWrittenSinceTheLastClear)
{
    // A data set cleared once and then drawn on has a snapshot again, which the next clear
    // removes; so does a clear of another data set of the same name, whichever of them wrote it.
    const std::string undo = mFolder.DataFolder() + "Undo/User/";
    auto d = Grid(4, 4, -0.9f, "User\\Twice.ord");
    auto e = Grid(4, 4, -0.9f, "User\\Twice.ord");
    d->Clear();
    e->Clear();
    Pen pen;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto again = Grid(4, 4, -0.9f, "User\\Twice.ord");
        Stroke(*again, pen, {{0.1f, 200.0f}, {0.2f, 200.0f}});
        ASSERT_TRUE(Exists(undo + "Twice.ord00"));
        (round == 0 ? d : e)->Clear();
        EXPECT_FALSE(Exists(undo + "Twice.ord00"));
        again->ResetUndo(); // its own ring starts over; its destruction removes nothing more
    }
}
