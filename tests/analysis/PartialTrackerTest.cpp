// The own FFT partial tracker (sound type 4): its smoother, pan rule, peak picking, track list
// and its import into a part, on generated WAV files of 8 and 16 bits, mono and stereo.
#include "AnalysisFixture.h"
#include "analysis/AnalysisBudget.h"
#include "analysis/SMSAnalyzer.h"
#include "engine/Engine.h"
#include "engine/MaskingCurves.h"
#include "engine/PIBase.h"
#include "engine/ParamFilter.h"
#include "engine/PartialList.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "common/sys/GlobalData.h"
#include "engine/SpectrumFile.h"
#include "plugin/VSTProgram.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kSampleRate = 44100;

// Six harmonics of f0 at 0.3 / k.
double Harmonic(double f0, size_t i)
{
    double v = 0;
    for (int k = 1; k <= 6; ++k)
        v += 0.3 / k *
             std::sin(2 * std::numbers::pi * k * f0 * static_cast<double>(i) / kSampleRate);
    return v;
}

class PartialTracker : public analysistest::PartFixture
{
protected:
    // Analyses a file as sound type 4 and imports it into part 0; the progress values seen.
    std::vector<float> AnalyseAndImport(const std::string& path)
    {
        std::vector<float> progress;
        mAnalyzer->SetSoundType(CSMSAnalyzer::kPartialTracks);
        mDialogs.QueueChoice(path);
        if (!mAnalyzer->Start(10))
            return progress;
        while (mAnalyzer->ProcessSlice())
            progress.push_back(mAnalyzer->GetProgress());
        progress.push_back(mAnalyzer->GetProgress());
        mAnalyzer->ImportResult(*mPi, 0);
        return progress;
    }

    std::unique_ptr<CSMSAnalyzer> mAnalyzer = std::make_unique<CSMSAnalyzer>();
};
} // namespace

// The smoother's unit-step response follows the three sections with the gains and poles its
// set-up derives from a = 0.99 and T.
TEST(ParamFilter, UnitStepFollowsTheStatedSections)
{
    for (double t : {3.0, 9.0, 30.0}) {
        const double a = 0.99;
        const double p = 1.0 - 2.4 / t;
        const double l1 = std::log(a), l2 = std::log(p), l3 = std::log(p * a),
                     l4 = std::log(p * a * a);
        const double g1 = 1.0 / (2.0 / (l1 + l2) - 1.0 / (2.0 * l1 + l2) - 1.0 / l2);
        const double g3 = -((l2 - l3) / (l4 - l3)) * g1;
        const double g2 = (l4 * (l2 - l3) / ((l4 - l3) * l3) - l2 / l3) * g1;
        CParamFilter filter;
        filter.Setup(a, t);
        double s1 = 0, s2 = 0, s3 = 0;
        for (int n = 0; n < 400; ++n) {
            s1 = p * s1 + 1;
            s2 = p * a * s2 + 1;
            s3 = p * a * a * s3 + 1;
            const float expected = static_cast<float>(g1 * s1 + g2 * s2 + g3 * s3);
            ASSERT_FLOAT_EQ(filter.Step(1.0), expected) << "T " << t << " step " << n;
        }
        // Set-up clears the states: the response starts again.
        const float first = filter.Step(0.0);
        filter.Setup(a, t);
        EXPECT_FLOAT_EQ(filter.Step(1.0), static_cast<float>(g1 + g2 + g3));
        EXPECT_NE(first, static_cast<float>(g1 + g2 + g3));
    }
}

// The pan of a bin: 0 for mono; 1 or 0 when the left magnitude is not positive; else half the
// log ratio, limited to -1 .. 1.
TEST(PartialTrackerPan, LogRatioTable)
{
    CSMSAnalyzer analyzer;
    analyzer.SetHQFile(false, kSampleRate, 1.0);
    EXPECT_EQ(analyzer.LogRatio(1.0, 5.0), 0.0f);
    analyzer.SetHQFile(true, kSampleRate, 1.0);
    struct Case
    {
        double a, b;
        float pan;
    };
    const Case cases[] = {
        {0.0, 1.0, 1.0f},           {0.0, 0.0, 0.0f},           {-1.0, 0.0, 0.0f},
        {1.0, 1.0, 0.0f},           {1.0, std::exp(1.0), 0.5f}, {1.0, std::exp(-1.0), -0.5f},
        {1.0, std::exp(2.0), 1.0f}, {1.0, 100.0, 1.0f},         {100.0, 1.0, -1.0f},
        {1.0, 0.0, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(analyzer.LogRatio(c.a, c.b), c.pan, 1e-6) << c.a << " " << c.b;
}

// A block whose peak is below 0.01 has no content and starts no track; a louder sine gives one
// track at its frequency within a small fraction of a bin.
TEST(PartialTrackerPeaks, QuietBlockHasNoPeaksAndASineIsFound)
{
    CSMSAnalyzer analyzer;
    analyzer.InitWindow(4096);
    analyzer.SetHQFile(false, kSampleRate, 1.0);
    const double hz = 1000.3;
    for (int amplitude = 0; amplitude < 2; ++amplitude) {
        const double level = amplitude == 0 ? 0.0099 : 0.5;
        for (int i = 0; i < 4096; ++i)
            analyzer.HQLeft()[i] = level * std::sin(2 * std::numbers::pi * hz * i / kSampleRate);
        const bool content = analyzer.AnalyseFrame();
        if (amplitude == 0) {
            EXPECT_FALSE(content);
            EXPECT_EQ(analyzer.Tracks().TrackCount(), 0);
            continue;
        }
        ASSERT_TRUE(content);
        analyzer.PickPeaks();
    }
    ASSERT_GE(analyzer.Tracks().TrackCount(), 1);
    const CPartialList* loudest = analyzer.Tracks().NextAmp();
    EXPECT_NEAR(loudest->lastFreq, hz, 0.1 * kSampleRate / 4096.0);
    EXPECT_GT(analyzer.Tracks().Rms(0), 0.0f);
}

// The masking table rises and its curves meet 0.316 where both frequencies agree.
TEST(MaskingCurves, TableAndCurves)
{
    for (int i = 1; i < MaskingCurves::kBreakpoints; ++i)
        EXPECT_GT(MaskingCurves::kFrequency[static_cast<size_t>(i)],
                  MaskingCurves::kFrequency[static_cast<size_t>(i - 1)]);
    EXPECT_FLOAT_EQ(MaskingCurves::kUpwardSlope[12], 16.35f);
    EXPECT_FLOAT_EQ(MaskingCurves::kDownwardSlope[10], 9.14f);
    EXPECT_FLOAT_EQ(MaskingCurves::Downward(1000.0f, 1000.0f), 0.316f);
    EXPECT_FLOAT_EQ(MaskingCurves::Upward(40000.0f, 40000.0f), 1.0f);
    EXPECT_NEAR(MaskingCurves::Downward(1000.0f, 2000.0f), 0.316f * std::exp(-9.14f), 1e-7);
    EXPECT_NEAR(MaskingCurves::Upward(1000.0f, 500.0f), 0.316f * std::exp(0.5f * 9.27f), 1e-3);
}

// Tracks sit in three orders (frequency up, amplitude down, creation); a deletion unlinks from
// all three; series read 0 (pan 0.5) where nothing was written and ignore frames past the end.
TEST(PartialList, OrdersSeriesAndDeletion)
{
    CPartialList head;
    head.Reset();
    CPartialList* a = head.NewTrack(500.0f, 0.1f, 0.0f);
    CPartialList* b = head.NewTrack(100.0f, 0.3f, 0.0f);
    CPartialList* c = head.NewTrack(300.0f, 0.2f, 0.0f);
    EXPECT_EQ(head.NextFreq(), b);
    EXPECT_EQ(b->NextFreq(), c);
    EXPECT_EQ(c->NextFreq(), a);
    EXPECT_EQ(head.NextAmp(), b);
    EXPECT_EQ(b->NextAmp(), c);
    EXPECT_EQ(head.NextNew(), a);
    EXPECT_EQ(a->NextNew(), b);
    head.Delete(b);
    EXPECT_EQ(head.NextFreq(), c);
    EXPECT_EQ(head.NextAmp(), c);
    EXPECT_EQ(a->NextNew(), c);
    EXPECT_EQ(head.TrackCount(), 2);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kPan, 77777), 0.5f);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kAmp, 77777), 0.0f);
    a->Write(CPartialList::kAmp, CPartialList::kMaxFrames - 1, 2.0f);
    a->Write(CPartialList::kAmp, CPartialList::kMaxFrames, 3.0f);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kAmp, CPartialList::kMaxFrames - 1), 2.0f);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kAmp, CPartialList::kMaxFrames), 0.0f);
    EXPECT_FALSE(head.OutOfMemory());
    CPartialList* d = head.NewTrack(50.0f, 0.9f, 0.0f);
    EXPECT_EQ(c->NextNew(), d);
}

// The head's packed table holds every track's latest point in creation order, as the track's
// own fields hold it, through additions of matched and missed points, a deletion from the
// middle, tracks made after it and a reset.
TEST(PartialList, LatestPointsFollowTheTracksInCreationOrder)
{
    CPartialList head;
    head.Reset();
    const auto expectTable = [&head](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<CPartialList::Latest>& table = head.LatestPoints();
        std::size_t i = 0;
        for (const CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew(), ++i) {
            ASSERT_LT(i, table.size());
            EXPECT_EQ(table[i].track, t) << i;
            EXPECT_EQ(table[i].freq, t->lastFreq) << i;
            EXPECT_EQ(table[i].amp, t->lastAmp) << i;
            EXPECT_EQ(table[i].frame, t->lastFrame) << i;
        }
        EXPECT_EQ(i, table.size());
    };
    std::vector<CPartialList*> tracks;
    for (int frame = 0; frame < 6; ++frame) {
        head.SetCurrentFrame(frame);
        for (std::size_t k = 0; k < tracks.size(); ++k)
            if ((k + static_cast<std::size_t>(frame)) % 3 != 0)
                tracks[k]->AddPoint(100.0f * static_cast<float>(k + 1) + static_cast<float>(frame),
                                    0.1f * static_cast<float>(frame + 1), 0.0f, k % 2 == 0);
        tracks.push_back(head.NewTrack(1000.0f + static_cast<float>(frame), 0.5f, 0.0f));
    }
    expectTable("after six frames");
    head.Delete(tracks[2]);
    head.Delete(tracks[0]);
    expectTable("after deleting the first and a middle track");
    head.SetCurrentFrame(6);
    tracks[4]->AddPoint(77.0f, 0.25f, 0.0f, true);
    head.NewTrack(55.0f, 0.125f, 0.0f);
    expectTable("after a point and a track more");
    head.Reset();
    EXPECT_TRUE(head.LatestPoints().empty());
    head.NewTrack(10.0f, 1.0f, 0.0f);
    expectTable("after a reset");
}

// The head counts what its tracks and the slabs of their series chunks take as they are made
// and freed: the first chunk (the head's RMS) takes a slab, a track its record, and later chunks
// nothing until the slab's chunks are used up; a deleted track gives its record back and a
// reset empties the count. Chunks cut from a slab read as nothing written (pans 0.5).
TEST(PartialList, BytesFollowTracksAndSlabs)
{
    constexpr std::uint64_t slab = CPartialList::kSlabBytes;
    constexpr std::uint64_t track = sizeof(CPartialList);
    CPartialList head;
    head.Reset();
    EXPECT_EQ(head.Bytes(), 0u);
    head.SetRms(0, 0.5f);
    EXPECT_EQ(head.Bytes(), slab);
    CPartialList* a = head.NewTrack(500.0f, 0.1f, 0.0f);
    EXPECT_EQ(head.Bytes(), slab + track);
    a->Write(CPartialList::kAmp, CPartialList::kChunkSize, 1.0f);
    a->Write(CPartialList::kAmp, CPartialList::kMaxFrames, 1.0f);
    EXPECT_EQ(head.Bytes(), slab + track);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kPan, 1), 0.5f);
    EXPECT_FLOAT_EQ(a->Read(CPartialList::kAmp, CPartialList::kChunkSize + 1), 0.0f);
    // Three chunks so far (the head's, the track's first and its second); tracks that fill the
    // slab take one chunk each, and one more opens a second slab.
    const int fill = CPartialList::kSlabChunks - 3;
    std::vector<CPartialList*> more;
    for (int i = 0; i < fill; ++i)
        more.push_back(head.NewTrack(600.0f + i, 0.1f, 0.0f));
    EXPECT_EQ(head.Bytes(), slab + (fill + 1) * track);
    more.push_back(head.NewTrack(599.0f, 0.1f, 0.0f));
    EXPECT_EQ(head.Bytes(), 2 * slab + (fill + 2) * track);
    EXPECT_FLOAT_EQ(more.back()->Read(CPartialList::kFreq, 0), 599.0f);
    EXPECT_FLOAT_EQ(more.back()->Read(CPartialList::kPan, 0), 0.0f);
    EXPECT_FLOAT_EQ(more.back()->Read(CPartialList::kAmp, 1), 0.0f);
    head.Delete(a);
    EXPECT_EQ(head.Bytes(), 2 * slab + (fill + 1) * track);
    EXPECT_FLOAT_EQ(head.Rms(0), 0.5f);
    head.Reset();
    EXPECT_EQ(head.Bytes(), 0u);
}

// A list without pans (a mono sound's) reads pan 0 where a point was written and 0.5 elsewhere,
// ignores pans written to it, and fits half as many chunks again in a slab; a list that already
// holds series keeps the form it has.
TEST(PartialList, WithoutPansReadsZeroWhereWrittenAndTakesLess)
{
    CPartialList head;
    head.Reset();
    head.SetKeepsPans(false);
    EXPECT_FALSE(head.KeepsPans());
    head.SetCurrentFrame(5);
    CPartialList* a = head.NewTrack(440.0f, 0.25f, 0.7f);
    head.SetCurrentFrame(6);
    a->AddPoint(441.0f, 0.5f, -0.3f, false);
    a->Write(CPartialList::kPan, 6, 0.9f);
    a->Write(CPartialList::kFreq, 8, 443.0f);
    struct Case
    {
        int frame;
        float freq, amp, pan;
    } cases[] = {{5, 440.0f, 0.25f, 0.0f}, {6, 441.0f, 0.5f, 0.0f}, {7, 0.0f, 0.0f, 0.5f},
                 {8, 443.0f, 0.0f, 0.0f},  {4, 0.0f, 0.0f, 0.5f},   {2000, 0.0f, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(a->Read(CPartialList::kFreq, c.frame), c.freq) << c.frame;
        EXPECT_FLOAT_EQ(a->Read(CPartialList::kAmp, c.frame), c.amp) << c.frame;
        EXPECT_FLOAT_EQ(a->Read(CPartialList::kPan, c.frame), c.pan) << c.frame;
    }
    head.SetKeepsPans(true);
    EXPECT_FALSE(head.KeepsPans());

    // One chunk is the track's; tracks that fill the slab take one each, one more a new slab.
    const std::uint64_t slab = CPartialList::kSlabBytes;
    const std::uint64_t track = sizeof(CPartialList);
    for (int i = 1; i < CPartialList::kSlabChunksWithoutPans; ++i)
        head.NewTrack(600.0f + i, 0.1f, 0.0f);
    EXPECT_EQ(head.Bytes(), slab + CPartialList::kSlabChunksWithoutPans * track);
    head.NewTrack(599.0f, 0.1f, 0.0f);
    EXPECT_EQ(head.Bytes(), 2 * slab + (CPartialList::kSlabChunksWithoutPans + 1) * track);
    EXPECT_GT(CPartialList::kSlabChunksWithoutPans, CPartialList::kSlabChunks * 3 / 2 - 1);

    head.Reset();
    EXPECT_FALSE(head.KeepsPans());
    head.SetKeepsPans(true);
    EXPECT_TRUE(head.KeepsPans());
}

// The import on a hand-made list: short tracks go, gaps under 40 frames are filled, longer ones
// stay empty, and the data set starts at the first frame from 1 on whose RMS exceeds 1e-4; the
// title keeps its last plain component only.
TEST_F(PartialTracker, ImportPrunesFillsGapsAndFindsTheStart)
{
    CPartialList head;
    head.Reset();
    const int last = 150;
    CPartialList* a = nullptr;
    CPartialList* c = nullptr;
    for (int i = 0; i <= last; ++i) {
        head.SetCurrentFrame(i);
        head.SetRms(i, i >= 15 ? 0.01f : 0.0f);
        const bool aHere = i < 30 || (i >= 50 && i < 60) || i >= 100; // gaps of 20 and 40 frames
        if (aHere) {
            if (a == nullptr)
                a = head.NewTrack(440.0f, 0.5f, 0.0f);
            else
                a->AddPoint(440.0f, 0.5f, 0.0f, true);
        }
        if (i < 10) {
            if (i == 0)
                head.NewTrack(660.0f, 0.5f, 0.0f); // only 10 matched points
            else
                head.NextNew()->NextNew()->AddPoint(660.0f, 0.5f, 0.0f, true);
        }
        if (i >= 20 && i < 45) {
            if (c == nullptr)
                c = head.NewTrack(880.0f, 0.25f, 0.0f);
            else
                c->AddPoint(880.0f, 0.25f, 0.0f, true);
        }
    }
    mPi->ImportPartialTracks(head, 0, false, 3.0f, false, 256.0f / kSampleRate,
                             "../../x\\evil.wav");
    CResynator& r = Part();
    ASSERT_TRUE(r.HasData());
    EXPECT_STREQ(r.GetName(), "evil.wav.ord");
    EXPECT_TRUE(fs::exists(mFolder.DataFolder() + "Data/evil.wav.ord"));
    EXPECT_FALSE(fs::exists(mFolder.DataFolder() + "Data/Data"));
    EXPECT_EQ(SourceName(), "evil.wav.ord");
    EXPECT_EQ(head.TrackCount(), 2);
    EXPECT_EQ(r.GetPartialCount(), 3);
    // Frame 15 is the first loud one: d = 14, the data set holds frames 15 .. 150.
    EXPECT_EQ(r.GetFrameCount(), last - 14);
    const int at = -15;
    const float steady = r.GetPartialLevel(1, at + 20);
    const float filled = r.GetPartialLevel(1, at + 40);
    const float empty = r.GetPartialLevel(1, at + 80);
    EXPECT_NEAR(filled, steady, std::fabs(steady) * 0.05 + 0.01);
    EXPECT_LT(empty, steady - 0.5);
    EXPECT_NEAR(r.GetPartialFrequency(1, at + 40), 440.0f, 1.0f);
    const float* values = mBank->GetParams(0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[kParamSampleKey], static_cast<float>(r.GetRootKey() + 60));
}

// A harmonic tone of 8 or 16 bits, mono or stereo, gives tracks at its harmonics within a
// fraction of a bin, a progress that rises to about 100 and a spectrum file in the data folder's
// "Data" folder that reads back.
TEST_F(PartialTracker, HarmonicToneGivesTracksAtItsHarmonics)
{
    struct Case
    {
        int format;
        int channels;
        const char* name;
    };
    const Case cases[] = {
        {SF_FORMAT_PCM_16, 1, "tone16m.wav"},
        {SF_FORMAT_PCM_U8, 1, "tone8m.wav"},
        {SF_FORMAT_PCM_16, 2, "tone16s.wav"},
        {SF_FORMAT_PCM_U8, 2, "tone8s.wav"},
    };
    const double f0 = 220.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> samples;
        for (size_t i = 0; i < static_cast<size_t>(kSampleRate); ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                samples.push_back(static_cast<float>(Harmonic(f0, i)));
        const std::string path = mSounds + c.name;
        analysistest::WriteWav(path, samples, c.channels, c.format);
        mAnalyzer = std::make_unique<CSMSAnalyzer>();
        const std::vector<float> progress = AnalyseAndImport(path);
        ASSERT_GT(progress.size(), 3u);
        for (size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_NEAR(progress.back(), 100.0f, 1.0f);

        CResynator& r = Part();
        ASSERT_TRUE(r.HasData());
        const std::string name = std::string(c.name) + ".ord";
        EXPECT_EQ(SourceName(), name);
        EXPECT_TRUE(fs::exists(mFolder.DataFolder() + "Data/" + name));
        CResynator back;
        ASSERT_TRUE(LoadSpectrumFile(back, name.c_str()));
        EXPECT_EQ(back.GetFrameCount(), r.GetFrameCount());
        EXPECT_EQ(back.GetPartialCount(), r.GetPartialCount());

        const int mid = r.GetFrameCount() / 2;
        const double bin = static_cast<double>(kSampleRate) / 4096.0;
        for (int k = 1; k <= 6; ++k) {
            double nearest = 1e9;
            for (int j = 1; j < r.GetPartialCount(); ++j)
                nearest = std::min(nearest, std::fabs(r.GetPartialFrequency(j, mid) - k * f0));
            EXPECT_LT(nearest, 0.25 * bin) << "harmonic " << k;
        }
    }
}

// Tracks that would pass the memory budget stop the analysis with one message, and so does an
// import whose data set would pass what the tracks leave: the tracks are dropped, nothing is
// imported or written and the part keeps its sound; at the budget the whole analysis counted,
// the same file is analysed and imported.
TEST_F(PartialTracker, PastTheBudgetTheTracksOrTheImportStopAndKeepThePart)
{
    std::vector<float> samples;
    for (size_t i = 0; i < static_cast<size_t>(kSampleRate); ++i)
        samples.push_back(static_cast<float>(Harmonic(220.0, i)));
    const std::string path = mSounds + "tone.wav";
    analysistest::WriteWav(path, samples, 1, SF_FORMAT_PCM_16);
    AnalyseAndImport(path);
    ASSERT_TRUE(Part().HasData());
    const int frames = Part().GetFrameCount();
    const std::uint64_t whole = mAnalyzer->Tracks().Bytes();
    ASSERT_GT(whole, 0u);
    const std::uint64_t peak = mAnalyzer->GetPeakBytes();
    ASSERT_GT(peak, CAnalysisBudget::kFixedBytes + whole);

    const std::string other = mSounds + "other.wav";
    analysistest::WriteWav(other, samples, 1, SF_FORMAT_PCM_16);
    const struct
    {
        std::uint64_t budget;
        const char* text;
    } cases[] = {
        {CAnalysisBudget::kFixedBytes + whole / 2, "other.wav was stopped at 0 min 00 s"},
        {peak - 1, "other.wav was stopped at its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingMessageSink sink;
        mAnalyzer->SetMemoryBudget(c.budget);
        AnalyseAndImport(other);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].caption, "Analyze sample");
        EXPECT_NE(sink.messages[0].text.find(c.text), std::string::npos) << sink.messages[0].text;
        EXPECT_EQ(mAnalyzer->GetRefusal(), sink.messages[0].text);
        EXPECT_FALSE(mAnalyzer->IsFinished());
        EXPECT_FALSE(mAnalyzer->IsRunning());
        EXPECT_EQ(mAnalyzer->Tracks().TrackCount(), 0);
        EXPECT_EQ(mAnalyzer->Tracks().Bytes(), 0u);
        EXPECT_EQ(Part().GetFrameCount(), frames);
        EXPECT_EQ(SourceName(), "tone.wav.ord");
        EXPECT_FALSE(fs::exists(mFolder.DataFolder() + "Data/other.wav.ord"));
    }

    RecordingMessageSink sink;
    mAnalyzer->SetMemoryBudget(peak);
    AnalyseAndImport(other);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(mAnalyzer->GetPeakBytes(), peak);
    EXPECT_EQ(SourceName(), "other.wav.ord");
}

// A stereo tone panned hard left gives partials with their pan at the left end.
TEST_F(PartialTracker, HardLeftStereoGivesLeftPans)
{
    std::vector<float> samples;
    for (size_t i = 0; i < static_cast<size_t>(kSampleRate); ++i) {
        samples.push_back(static_cast<float>(Harmonic(330.0, i)));
        samples.push_back(0.0f);
    }
    const std::string path = mSounds + "left.wav";
    analysistest::WriteWav(path, samples, 2, SF_FORMAT_PCM_16);
    AnalyseAndImport(path);
    CResynator& r = Part();
    ASSERT_TRUE(r.HasData());
    ASSERT_GT(r.GetPartialCount(), 3);
    const int mid = r.GetFrameCount() / 2;
    for (int j = 1; j < std::min(r.GetPartialCount(), 4); ++j)
        EXPECT_NEAR(r.GetPartialPan(j, mid), -1.0f, 0.02) << "partial " << j;
}

// A harmonic tone's data set takes the tone's fundamental as its reference, at low, middle and
// high fundamentals.
TEST_F(PartialTracker, HarmonicToneGivesItsFundamental)
{
    for (double f0 : {110.0, 220.0, 440.0}) {
        SCOPED_TRACE(f0);
        std::vector<float> samples;
        for (size_t i = 0; i < static_cast<size_t>(kSampleRate); ++i)
            samples.push_back(static_cast<float>(Harmonic(f0, i)));
        const std::string path = mSounds + "f0.wav";
        analysistest::WriteWav(path, samples, 1, SF_FORMAT_PCM_16);
        mAnalyzer = std::make_unique<CSMSAnalyzer>();
        AnalyseAndImport(path);
        CResynator& r = Part();
        ASSERT_TRUE(r.HasData());
        EXPECT_NEAR(r.GetFundamental(), f0, 0.03 * f0);
    }
}
