// Analysed segments imported into a part's data set: harmonics taken from tracked peaks with the
// octave-jump correction, the number of harmonics from the reference fundamental, partials linked
// by frequency continuity, the residual, the file written, the program's source name and tuning,
// and the harmonic and wavetable rebuilds read back from their files.
#include "AnalysisFixture.h"
#include "common/sys/GlobalData.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "odsp/Segment.h"
#include "plugin/VSTProgram.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ODSP;

namespace {

// One analysed frame: tracked peaks (frequency Hz, magnitude dB), their track indices when
// given, the fundamental (none when 0) and a residual spectrum of 257 bins all at one value.
struct FrameSpec
{
    std::vector<float> freqs;
    std::vector<float> mags = {}; // -20 dB each when missing
    float fundamental = 200.0f;
    bool indexed = false;
    float residual = -20.0f; // dB, or linear when residualInDb is off
    bool residualInDb = true;
};

Frame MakeFrame(const FrameSpec& spec)
{
    Frame frame;
    frame.AddSpectralPeakArray();
    frame.AddFundamental();
    frame.AddResidualSpec();
    frame.UpdateLayout();

    SpectralPeakArray& peaks = frame.GetSpectralPeakArray();
    if (spec.indexed) {
        peaks.AddIndexArray();
        peaks.UpdateLayout();
    }
    peaks.SetPeakCount(static_cast<TSize>(spec.freqs.size()));
    for (size_t p = 0; p < spec.freqs.size(); ++p) {
        const TIndex i = static_cast<TIndex>(p);
        peaks.GetFreqBuffer()[i] = spec.freqs[p];
        peaks.GetMagBuffer()[i] = p < spec.mags.size() ? spec.mags[p] : -20.0f;
        if (spec.indexed)
            peaks.GetIndexArray()[i] = i;
    }
    if (spec.fundamental != 0.0f)
        frame.GetFundamental().AddElem(spec.fundamental, 0.0f);

    SpectrumConfig config;
    config.SetSize(257);
    config.SetSpectralRange(22050.0f);
    Spectrum residual(config);
    residual.GetScale().SetValue(spec.residualInDb ? EScale::eLog : EScale::eLinear);
    for (TIndex b = 0; b < 257; ++b)
        residual.GetMagBuffer()[b] = spec.residual;
    frame.SetResidualSpec(residual);
    return frame;
}

std::vector<float> Harmonics(float f0, int count, float scale = 1.0f)
{
    std::vector<float> out;
    for (int k = 1; k <= count; ++k)
        out.push_back(f0 * scale * static_cast<float>(k));
    return out;
}

class AnalysisImport : public analysistest::PartFixture
{
protected:
    static std::unique_ptr<Segment> MakeSegment(const std::vector<FrameSpec>& frames)
    {
        auto segment = std::make_unique<Segment>();
        for (const FrameSpec& f : frames)
            segment->AddFrame(MakeFrame(f));
        return segment;
    }

    std::string OrdPath(const char* file) const
    {
        return mFolder.DataFolder() + "Data/User/" + file;
    }

    // Frequency of slot i in frame j, or 0 when the cell is absent. Absent cells are imported
    // at -1; the normalisation then shifts them with every other level, so that they lie near
    // -0.8 after a quiet import, far below any imported peak of these tests.
    static constexpr float kSilentBelow = -0.5f;
    float Heard(int i, int j)
    {
        return Part().GetPartialLevel(i, j) < kSilentBelow ? 0.0f
                                                           : Part().GetPartialFrequency(i, j);
    }
};

} // namespace

// A steady 200 Hz tone: harmonic k from tracked peak k of every frame, levels keeping the peaks'
// dB differences, a frame short of peaks filled with the running mean frequency and silence, the
// residual in linear magnitudes with its edge bins at 1e-7, and the file, source name and tuning.
TEST_F(AnalysisImport, HarmonicImportOfASteadyTone)
{
    std::vector<FrameSpec> frames(5);
    for (FrameSpec& f : frames) {
        f.freqs = Harmonics(200.0f, 6);
        f.mags = {-20, -26, -32, -38, -44, -50};
    }
    frames[3].freqs.resize(3); // harmonics 4..6 missing in frame 3
    frames[4].residual = 0.5f;
    frames[4].residualInDb = false;
    mBank->GetParams(0)[52] = 0.0f;
    auto segment = MakeSegment(frames);

    mPi->ImportAnalysis(1, *segment, 0, 256.0f / 44100.0f, "User\\voice.wav.ord");

    CResynator& set = Part();
    EXPECT_TRUE(set.HasData());
    EXPECT_FALSE(set.IsHarmonic());
    EXPECT_STREQ(set.GetName(), "User\\voice.wav.ord");
    EXPECT_EQ(set.GetFrameCount(), 5);
    EXPECT_EQ(set.GetPartialCount(), 111); // 44100 / 400 = 110 harmonics
    EXPECT_FLOAT_EQ(set.GetReference(), 200.0f);
    EXPECT_FLOAT_EQ(set.GetFrameDuration(), 256.0f / 44100.0f);
    // The silence floor after normalisation: slot 100 is never filled.
    const float silence = set.GetPartialLevel(100, 0);
    EXPECT_LT(silence, kSilentBelow);
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        const int present = j == 3 ? 3 : 6;
        for (int i = 1; i <= 6; ++i) {
            if (i <= present) {
                EXPECT_NEAR(set.GetPartialFrequency(i, j), 200.0f * i, 0.01f * i) << i;
                EXPECT_NEAR(set.GetPartialLevel(i, j) - set.GetPartialLevel(1, j), -0.06 * (i - 1),
                            1e-5)
                    << i;
            } else {
                // The mean of the three frames before: 200 i Hz, silent.
                EXPECT_NEAR(set.GetPartialFrequency(i, j), 200.0f * i, 0.01f * i) << i;
                EXPECT_EQ(set.GetPartialLevel(i, j), silence) << i;
            }
        }
        for (int i : {7, 50, 110})
            EXPECT_EQ(set.GetPartialLevel(i, j), silence) << i;
        EXPECT_LE(set.GetPartialLevel(1, j), 0.0f);
        EXPECT_GT(set.GetPartialLevel(1, j), -1.0f);
        // -20 dB becomes 0.1; the linear frame keeps its 0.5.
        const float inside = j == 4 ? 0.5f : 0.1f;
        EXPECT_NEAR(set.GetResidualValue(1, j), inside, 1e-6f);
        EXPECT_NEAR(set.GetResidualValue(254, j), inside, 1e-6f);
        EXPECT_EQ(set.GetResidualValue(0, j), 1e-7f);
        EXPECT_EQ(set.GetResidualValue(255, j), 1e-7f);
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(set.GetBaseFrequencies()[i], 200.0f * i, 0.01f * i) << i;

    EXPECT_TRUE(fs::exists(OrdPath("voice.wav.ord")));
    EXPECT_EQ(SourceName(), "User\\voice.wav.ord");
    EXPECT_EQ(mBank->GetParams(0)[52], float(set.GetRootKey() + 60));
    EXPECT_EQ(mBank->GetParams(0)[53], float(set.GetFineTune() + 50));
    EXPECT_EQ(mEngine->PartBusy[0].load(), 0);

    // The file holds what the part holds.
    auto back = std::make_unique<CResynator>();
    ASSERT_TRUE(LoadSpectrumFile(*back, "User\\voice.wav.ord"));
    EXPECT_EQ(back->GetPartialCount(), 111);
    EXPECT_NEAR(back->GetPartialFrequency(4, 2), 800.0f, 0.1f);
}

// The middle frame's first fundamental candidate sets the reference and the number of harmonics
// (sample rate / 2 f0, at most 511); below 10 Hz or missing it is 100 Hz.
TEST_F(AnalysisImport, HarmonicCountFollowsTheMiddleFundamental)
{
    struct Case
    {
        float fundamental; // of the middle frame
        float reference;
        int partials;
    };
    const Case cases[] = {
        {100.0f, 100.0f, 221}, {0.0f, 100.0f, 221}, {9.9f, 100.0f, 221},     {-5.0f, 100.0f, 221},
        {43.0f, 43.0f, 512},   {44.0f, 44.0f, 502}, {30000.0f, 30000.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fundamental);
        std::vector<FrameSpec> frames(3);
        for (FrameSpec& f : frames)
            f.freqs = Harmonics(c.reference, 520);
        frames[0].fundamental = 123.0f; // only the middle frame counts
        frames[1].fundamental = c.fundamental;
        auto segment = MakeSegment(frames);
        mPi->ImportAnalysis(1, *segment, 0, 0.01f, "User\\count.ord");
        EXPECT_EQ(Part().GetPartialCount(), c.partials);
        EXPECT_FLOAT_EQ(Part().GetReference(), c.reference);
        const int filled = std::min(c.partials - 1, 510);
        if (filled > 0) {
            EXPECT_NEAR(Heard(filled, 1), c.reference * filled, 1e-3f * c.reference * filled);
        }
        // The residual is imported even without harmonics.
        EXPECT_NEAR(Part().GetResidualValue(100, 2), 0.1f, 1e-6f);
    }
}

// Octave jumps of the tracked fundamental: a middle frame whose first peak lies far below (or
// above) the last accepted frequency while the next frame agrees with it is read from peak 2i
// (or, for even i only, from peak i / 2). First and last frames are never corrected.
TEST_F(AnalysisImport, OctaveJumpsAreCorrected)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> frames;   // first peaks of each frame
        std::vector<std::vector<float>> expected; // harmonics 1..4 per frame, 0 absent
    };
    const std::vector<float> tone = Harmonics(200.0f, 12);
    const std::vector<float> low = Harmonics(40.0f, 12);   // tracked a far lower pitch
    const std::vector<float> high = Harmonics(400.0f, 12); // tracked the octave above
    const Case cases[] = {
        {"low middle frame",
         {tone, low, tone},
         {{200, 400, 600, 800}, {80, 160, 240, 320}, {200, 400, 600, 800}}},
        {"high middle frame",
         {tone, high, tone},
         {{200, 400, 600, 800}, {0, 400, 0, 800}, {200, 400, 600, 800}}},
        {"next frame disagrees",
         {tone, high, high},
         {{200, 400, 600, 800}, {400, 800, 1200, 1600}, {400, 800, 1200, 1600}}},
        {"two frames", {tone, low}, {{200, 400, 600, 800}, {40, 80, 120, 160}}},
        {"one frame", {low}, {{40, 80, 120, 160}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FrameSpec> frames;
        for (const auto& f : c.frames)
            frames.push_back(FrameSpec{f});
        auto segment = MakeSegment(frames);
        mPi->ImportAnalysis(1, *segment, 0, 0.01f, "User\\octave.ord");
        for (size_t j = 0; j < c.expected.size(); ++j)
            for (int i = 1; i <= 4; ++i)
                EXPECT_NEAR(Heard(i, int(j)), c.expected[j][size_t(i - 1)], 0.2f)
                    << "frame " << j << " harmonic " << i;
    }
}

// Types 5 and 6 rebuild the import (strictly harmonic, wavetable), write the rebuild and play it
// as read back; type 1 writes the plain import; any other type writes nothing. A name that would
// leave the data folder writes nothing and the part keeps the plain import, which no program is
// pointed at: the source name stays as it was.
TEST_F(AnalysisImport, SoundTypesChooseWhatIsWrittenAndPlayed)
{
    struct Case
    {
        int type;
        const char* name;
        const char* file; // the file the name stands for, below the Data folder
        bool written;
    };
    const Case cases[] = {
        {1, "User\\t1.ord", "User/t1.ord", true},     {5, "User\\t5.ord", "User/t5.ord", true},
        {6, "User\\t6.ord", "User/t6.ord", true},     {3, "User\\t3.ord", "User/t3.ord", false},
        {5, "..\\..\\t5.ord", "../../t5.ord", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FrameSpec> frames(4);
        for (size_t j = 0; j < frames.size(); ++j)
            frames[j].freqs = Harmonics(200.0f + 2.0f * j, 8);
        frames[2].freqs[3] *= 1.03f; // one inharmonic peak
        auto segment = MakeSegment(frames);
        const std::string before = SourceName();
        std::string failure;
        mPi->ImportAnalysis(c.type, *segment, 0, 0.01f, c.name, nullptr, &failure);
        EXPECT_TRUE(Part().HasData());
        EXPECT_STREQ(Part().GetName(), c.name);
        // A type that writes nothing is no failed write (the analyser never imports one so).
        const bool failed = !c.written && c.type != 3;
        EXPECT_EQ(SourceName(), failed ? before : std::string(c.name));
        EXPECT_EQ(failure.empty(), !failed) << failure;
        EXPECT_EQ(mEngine->PartBusy[0].load(), 0);
        const std::string path = mFolder.DataFolder() + "Data/" + c.file;
        EXPECT_EQ(fs::exists(path), c.written);
        if (!c.written) {
            // The plain import stays: 44100 / 400 gives 110 harmonics.
            EXPECT_EQ(Part().GetPartialCount(), 111);
            EXPECT_NEAR(Part().GetPartialFrequency(4, 2), 4 * 204.0f * 1.03f, 0.5f);
            continue;
        }
        auto back = std::make_unique<CResynator>();
        ASSERT_TRUE(LoadSpectrumFile(*back, c.name));
        ASSERT_EQ(back->GetPartialCount(), Part().GetPartialCount());
        ASSERT_EQ(back->GetFrameCount(), Part().GetFrameCount());
        // Types 5 and 6 play the file's content exactly; type 1 keeps the import, which the
        // file stores quantised.
        const double levelTolerance = c.type == 1 ? 1.0 / 255 : 0.0;
        const double pitchTolerance = c.type == 1 ? 1e-3 : 0.0;
        int differing = 0;
        for (int j = 0; j < back->GetFrameCount(); ++j)
            for (int i = 1; i < back->GetPartialCount(); ++i)
                differing += std::fabs(back->GetPartialLevel(i, j) - Part().GetPartialLevel(i, j)) >
                                 levelTolerance ||
                             std::fabs(back->GetPartialPitch(i, j) - Part().GetPartialPitch(i, j)) >
                                 pitchTolerance;
        EXPECT_EQ(differing, 0);
        // The plain import keeps the inharmonic peak; the rebuilds put it on the grid.
        const float fourth = Part().GetPartialFrequency(4, 2);
        if (c.type == 1)
            EXPECT_NEAR(fourth, 4 * 204.0f * 1.03f, 0.5f);
        else
            EXPECT_GT(std::fabs(fourth - 4 * 204.0f * 1.03f), 5.0f);
    }
}

// Peaks linked into partials by frequency: a close peak continues its track, a peak between two
// tracks starts one in between (so it lies between them in partial order), a peak above all
// tracks starts one at the top; peaks below 20 Hz are ignored; the last track in identifier
// order is not taken; a track that ends is held silent to the last frame.
TEST_F(AnalysisImport, ComplexImportLinksPeaksByFrequency)
{
    std::vector<FrameSpec> frames(4);
    frames[0].freqs = {15.0f, 100.0f, 300.0f, 500.0f};
    frames[1].freqs = {102.0f, 200.0f, 305.0f, 498.0f};
    frames[2].freqs = {10.0f, 104.0f, 203.0f, 700.0f};
    frames[3].freqs = {106.0f, 206.0f, 702.0f};
    frames[1].mags = {-10.0f, -30.0f, -10.0f, -10.0f};
    for (FrameSpec& f : frames)
        f.indexed = true;
    mBank->GetParams(0)[53] = 0.0f;
    auto segment = MakeSegment(frames);

    mPi->ImportComplexAnalysis(*segment, 0, 0.02f, "User\\bell.wav.ord");

    CResynator& set = Part();
    // Tracks in identifier order: 100, 200 (inserted between), 300, 500, 700 (on top): five
    // tracks, partials 1..4.
    EXPECT_EQ(set.GetPartialCount(), 5);
    EXPECT_EQ(set.GetFrameCount(), 4);
    EXPECT_FLOAT_EQ(set.GetReference(), 200.0f);
    // Partials 1..4 (column 0 unused), 0 where silent.
    const float expected[4][5] = {
        {0, 100, 0, 300, 500},
        {0, 102, 200, 305, 498},
        {0, 104, 203, 0, 0},
        {0, 106, 206, 0, 0},
    };
    for (int j = 0; j < 4; ++j)
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(Heard(i, j), expected[j][i], 0.01f) << "frame " << j << " partial " << i;
    // A partial's pitch before it starts is its first point's; after its end it holds the last.
    EXPECT_NEAR(set.GetPartialFrequency(2, 0), 200.0f, 0.01f);
    EXPECT_NEAR(set.GetPartialFrequency(3, 3), 305.0f, 0.01f);
    EXPECT_NEAR(set.GetPartialLevel(2, 1) - set.GetPartialLevel(1, 1), -0.2, 1e-5);
    EXPECT_NEAR(set.GetBaseFrequencies()[1], 103.0f, 1e-3f);
    EXPECT_NEAR(set.GetBaseFrequencies()[4], 499.0f, 1e-3f);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(set.GetResidualValue(0, j), 1e-7f);
        EXPECT_NEAR(set.GetResidualValue(128, j), 0.1f, 1e-6f);
    }
    EXPECT_TRUE(set.HasData());
    EXPECT_TRUE(fs::exists(OrdPath("bell.wav.ord")));
    EXPECT_EQ(SourceName(), "User\\bell.wav.ord");
    EXPECT_EQ(mBank->GetParams(0)[52], float(set.GetRootKey() + 60));
    EXPECT_EQ(mBank->GetParams(0)[53], float(set.GetFineTune() + 50));
    EXPECT_EQ(mEngine->PartBusy[0].load(), 0);
}

// The number of tracks bounds the partials: one track fills none (the residual still comes),
// more than 511 tracks give 511 partials of which 510 are filled, peaks without track indices
// give no tracks.
TEST_F(AnalysisImport, ComplexImportTrackCounts)
{
    struct Case
    {
        const char* name;
        int peaks;
        bool indexed;
        int partials;
        int filled;
    };
    const Case cases[] = {
        {"one track", 1, true, 1, 0},
        {"three tracks", 3, true, 3, 2},
        {"600 tracks", 600, true, 511, 510},
        {"no track indices", 5, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FrameSpec> frames(2);
        for (FrameSpec& f : frames) {
            f.freqs = Harmonics(30.0f, c.peaks);
            f.indexed = c.indexed;
        }
        auto segment = MakeSegment(frames);
        mPi->ImportComplexAnalysis(*segment, 0, 0.02f, "User\\count.ord");
        EXPECT_EQ(Part().GetPartialCount(), c.partials);
        for (int i = 1; i <= c.filled; ++i)
            ASSERT_NEAR(Heard(i, 1), 30.0f * i, 1e-3f * i) << i;
        EXPECT_NEAR(Part().GetResidualValue(50, 1), 0.1f, 1e-6f);
        EXPECT_TRUE(Part().HasData());
    }
}

// An import whose memory would pass its allowance is refused before it changes anything: the
// part's data set, the program's source name and tuning and the files stay, and the busy flag is
// released. Its need covers the part's new layers, the scratch set of the rebuilds and the complex
// import's lists (refused while it links when even the least data set would not fit); at
// exactly what an unlimited import of the same segment reported, it imports.
TEST_F(AnalysisImport, ImportPastItsAllowanceChangesNothing)
{
    const struct
    {
        int type;  // 2: the complex import
        bool tiny; // an allowance of one byte rather than the need less one
    } cases[] = {{1, false}, {5, false}, {6, false}, {2, false}, {2, true}};
    std::vector<FrameSpec> frames(40);
    for (size_t j = 0; j < frames.size(); ++j) {
        frames[j].freqs = Harmonics(200.0f + 0.5f * static_cast<float>(j), 8);
        frames[j].indexed = true;
    }
    auto segment = MakeSegment(frames);
    const auto import = [&](int type, const char* name, CPIBase::ImportMemory& memory) {
        if (type == 2)
            mPi->ImportComplexAnalysis(*segment, 0, 0.01f, name, &memory);
        else
            mPi->ImportAnalysis(type, *segment, 0, 0.01f, name, &memory);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.tiny ? ", tiny" : ""));
        CPIBase::ImportMemory unlimited;
        import(c.type, "User\\first.ord", unlimited);
        ASSERT_FALSE(unlimited.refused);
        ASSERT_TRUE(Part().HasData());
        const int partials = Part().GetPartialCount();
        const int sets = c.type == 5 || c.type == 6 ? 2 : 1;
        EXPECT_GE(unlimited.bytes, sets * CResynator::LayerBytes(40, partials));
        const auto firstBytes = fs::file_size(OrdPath("first.ord"));
        const float key = mBank->GetParams(0)[52];
        const float level = Part().GetPartialLevel(2, 7);

        CPIBase::ImportMemory refused;
        refused.allowance = c.tiny ? 1 : unlimited.bytes - 1;
        import(c.type, "User\\second.ord", refused);
        EXPECT_TRUE(refused.refused);
        EXPECT_GT(refused.bytes, refused.allowance);
        if (!c.tiny) {
            EXPECT_EQ(refused.bytes, unlimited.bytes);
        }
        EXPECT_STREQ(Part().GetName(), "User\\first.ord");
        EXPECT_EQ(Part().GetPartialCount(), partials);
        EXPECT_EQ(Part().GetPartialLevel(2, 7), level);
        EXPECT_EQ(SourceName(), "User\\first.ord");
        EXPECT_EQ(mBank->GetParams(0)[52], key);
        EXPECT_FALSE(fs::exists(OrdPath("second.ord")));
        EXPECT_EQ(fs::file_size(OrdPath("first.ord")), firstBytes);
        EXPECT_EQ(mEngine->PartBusy[0].load(), 0);

        CPIBase::ImportMemory exact;
        exact.allowance = unlimited.bytes;
        import(c.type, "User\\second.ord", exact);
        EXPECT_FALSE(exact.refused);
        EXPECT_EQ(exact.bytes, unlimited.bytes);
        EXPECT_EQ(SourceName(), "User\\second.ord");
        EXPECT_TRUE(fs::exists(OrdPath("second.ord")));
        fs::remove(OrdPath("second.ord"));
    }
}

// Nothing to import or nowhere to put it changes nothing: a segment without frames, a part out
// of range or one the engine does not play (it holds part 0 only, the only part with a busy
// flag).
TEST_F(AnalysisImport, EmptySegmentOrBadPartChangesNothing)
{
    mBank->SetSourceName(0, "User\\old.ord");
    mBank->GetParams(0)[52] = 61.0f;
    auto empty = std::make_unique<Segment>();
    std::vector<FrameSpec> frames(2);
    for (FrameSpec& f : frames)
        f.freqs = Harmonics(200.0f, 4);
    auto segment = MakeSegment(frames);

    mPi->ImportAnalysis(1, *empty, 0, 0.01f, "User\\a.ord");
    mPi->ImportComplexAnalysis(*empty, 0, 0.01f, "User\\b.ord");
    for (int part : {-1, 1, 3, 4, 1000}) {
        mPi->ImportAnalysis(1, *segment, part, 0.01f, "User\\c.ord");
        mPi->ImportComplexAnalysis(*segment, part, 0.01f, "User\\d.ord");
    }
    EXPECT_FALSE(Part().HasData());
    EXPECT_EQ(SourceName(), "User\\old.ord");
    EXPECT_EQ(mBank->GetParams(0)[52], 61.0f);
    EXPECT_FALSE(fs::exists(mFolder.DataFolder() + "Data/User/a.ord"));
    EXPECT_FALSE(fs::exists(mFolder.DataFolder() + "Data/User/c.ord"));
    EXPECT_EQ(mEngine->PartBusy[0].load(), 0);
}

// Frames missing their peaks, fundamental or residual are imported as silence and a zero
// residual instead of being read past their ends.
TEST_F(AnalysisImport, FramesWithoutRecordsImportAsSilence)
{
    auto segment = std::make_unique<Segment>();
    segment->AddFrame(MakeFrame(FrameSpec{Harmonics(200.0f, 4)}));
    segment->AddFrame(Frame()); // no peaks, fundamental or residual at all
    segment->AddFrame(MakeFrame(FrameSpec{{}, {}, 0.0f})); // no peaks, no fundamental
    segment->AddFrame(MakeFrame(FrameSpec{Harmonics(200.0f, 4)}));
    mPi->ImportAnalysis(1, *segment, 0, 0.01f, "User\\gaps.ord");
    EXPECT_FLOAT_EQ(Part().GetReference(), 100.0f); // the middle frame (2) has no fundamental
    EXPECT_EQ(Heard(1, 1), 0.0f);
    EXPECT_EQ(Heard(1, 2), 0.0f);
    EXPECT_NEAR(Heard(2, 3), 400.0f, 0.05f);
    EXPECT_EQ(Part().GetResidualValue(10, 1), 0.0f);
    EXPECT_EQ(Part().GetResidualValue(255, 1), 1e-7f);

    mPi->ImportComplexAnalysis(*segment, 0, 0.01f, "User\\gaps.ord");
    EXPECT_TRUE(Part().HasData());
    EXPECT_EQ(mEngine->PartBusy[0].load(), 0);
}

// The view's save: the data set's file and its name as the current program's source name of the
// given slot; a slot outside 0..3 does nothing.
TEST_F(AnalysisImport, StoreResynthesisWritesFileAndSourceName)
{
    auto set = std::make_unique<CResynator>();
    set->Allocate(3, 8, 220.0f, 0.01f, "User\\saved.ord");
    set->SetHasData(true);
    struct Case
    {
        int slot;
        bool stored;
    };
    for (const Case c : {Case{2, true}, Case{0, true}, Case{4, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.slot);
        fs::remove(OrdPath("saved.ord"));
        for (int s = 0; s < 4; ++s)
            mBank->SetSourceName(s, "");
        mPi->StoreResynthesis(*set, c.slot, 0);
        EXPECT_EQ(fs::exists(OrdPath("saved.ord")), c.stored);
        for (int s = 0; s < 4; ++s) {
            char text[CVSTProgram::kSourceSize] = {};
            mBank->GetSourceName(s, text);
            EXPECT_EQ(std::string(text), c.stored && s == c.slot ? "User\\saved.ord" : "") << s;
        }
    }
}
