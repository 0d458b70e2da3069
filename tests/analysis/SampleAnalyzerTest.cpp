// The sample analyser: a chosen sound file analysed in slices, cleaned, analysed again for the
// two-pass sound types, imported into part 0, written and played; the analysis names, and the
// files it refuses without touching the part.
#include "AnalysisFixture.h"
#include "analysis/AnalysisBudget.h"
#include "analysis/FrameArena.h"
#include "analysis/SMSAnalyzer.h"
#include "ctrl/CtrlFixtures.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "common/sys/GlobalData.h"
#include "engine/SpectrumFile.h"
#include "plugin/VSTProgram.h"
#include "support/AudioMeasure.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/HarmonicTone.h"
#include "support/HostRun.h"
#include "support/RefusedSounds.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ODSP;

namespace {
constexpr double kAnalyzerPi = 3.14159265358979323846;
constexpr int kAnalyzerRate = 44100;
constexpr int kAnalyzerSlice = 10;

// Writes a 16-bit WAV of `channels` interleaved channels; frames = samples / channels.
void WritePcm16Wav(const std::string& path, const std::vector<float>& samples, int channels = 1)
{
    analysistest::WriteWav(path, samples, channels, SF_FORMAT_PCM_16);
}

// Writes a 32-bit float WAV, every value as given (not a number and huge values included).
void WriteFloatWav(const std::string& path, const std::vector<float>& samples, int channels = 1)
{
    analysistest::WriteWav(path, samples, channels, SF_FORMAT_FLOAT);
}

// A harmonic tone: eight harmonics of f0 at 1/k amplitude, so the fundamental is the strongest.
std::vector<float> HarmonicTone(double f0, double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kAnalyzerRate));
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        for (int k = 1; k <= 8; ++k)
            v += 0.35 / k *
                 std::sin(2 * kAnalyzerPi * k * f0 * static_cast<double>(i) / kAnalyzerRate);
        out[i] = static_cast<float>(v);
    }
    return out;
}

std::vector<float> Sine(double hz, double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kAnalyzerRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(
            0.5 * std::sin(2 * kAnalyzerPi * hz * static_cast<double>(i) / kAnalyzerRate));
    return out;
}

// Every file below a folder (relative paths) with its size.
std::map<std::string, uintmax_t> FilesBelow(const std::string& root)
{
    std::map<std::string, uintmax_t> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = entry.file_size();
    return files;
}

// Runs slices until the analyser answers false; returns the number of slices that answered true.
int RunPass(CSMSAnalyzer& analyzer, int limit = 100000)
{
    int slices = 0;
    while (slices < limit && analyzer.ProcessSlice())
        ++slices;
    return slices;
}

// The middle frame's first fundamental candidate.
float MiddleFundamental(CSMSAnalyzer& analyzer)
{
    Segment& s = analyzer.GetSegment();
    return s.GetFrame(s.GetFrameCount() / 2).GetFundamental().GetFreq(0);
}

// Track index -> number of frames in which it appears.
std::map<int, int> TrackLengths(CSMSAnalyzer& analyzer)
{
    std::map<int, int> lengths;
    Segment& s = analyzer.GetSegment();
    for (TIndex f = 0; f < s.GetFrameCount(); ++f) {
        SpectralPeakArray& peaks = s.GetFrame(f).GetSpectralPeakArray();
        if (!peaks.HasIndexArray())
            continue;
        for (TIndex p = 0; p < peaks.GetPeakCount(); ++p)
            if (peaks.GetIndexArray()[p] >= 0)
                ++lengths[peaks.GetIndexArray()[p]];
    }
    return lengths;
}

// The analyser on the shared part fixture, with the sound-file fixtures beside the data folder.
class SampleAnalyzer : public analysistest::PartFixture
{
protected:
    std::string Sound(const std::string& name) const { return mSounds + name; }
    std::string Tone() const
    {
        const std::string path = Sound("tone220.wav");
        if (!fs::exists(path))
            WritePcm16Wav(path, HarmonicTone(220.0, 0.5));
        return path;
    }
    std::string UserOrd(const std::string& file) const
    {
        return mFolder.DataFolder() + "Data/User/" + file;
    }

    // Starts the analyser on a file through the scripted dialog.
    bool StartOn(const std::string& path)
    {
        mDialogs.QueueChoice(path);
        return mAnalyzer->Start(kAnalyzerSlice);
    }

    // The whole analysis of a sound type, second pass included; true when it finished.
    bool AnalyseAll(int soundType, const std::string& path)
    {
        mAnalyzer->SetSoundType(soundType);
        if (!StartOn(path))
            return false;
        RunPass(*mAnalyzer);
        if (mAnalyzer->StartSecondPass(kAnalyzerSlice))
            RunPass(*mAnalyzer);
        return mAnalyzer->IsFinished();
    }

    std::unique_ptr<CSMSAnalyzer> mAnalyzer = std::make_unique<CSMSAnalyzer>();
};
} // namespace

// The first slice after a start runs one hop and every later one ten; the slice that reaches the
// end answers false, and so does every later call, with the frames unchanged.
TEST_F(SampleAnalyzer, FirstSliceOneHopThenTenUntilTheEnd)
{
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicI);
    ASSERT_TRUE(StartOn(Tone()));
    ASSERT_EQ(mDialogs.Requests().size(), 1u);
    EXPECT_EQ(mDialogs.Requests()[0].title, "Import wave file...");
    EXPECT_TRUE(mAnalyzer->IsRunning());
    EXPECT_FALSE(mAnalyzer->IsFinished());

    ASSERT_TRUE(mAnalyzer->ProcessSlice());
    EXPECT_EQ(mAnalyzer->GetSliceCounter(), 1);
    int expected = 1;
    while (mAnalyzer->ProcessSlice()) {
        expected += kAnalyzerSlice;
        ASSERT_EQ(mAnalyzer->GetSliceCounter(), expected);
    }
    EXPECT_GT(mAnalyzer->GetSliceCounter(), expected - kAnalyzerSlice);
    EXPECT_LE(mAnalyzer->GetSliceCounter(), expected + kAnalyzerSlice);
    EXPECT_TRUE(mAnalyzer->IsFinished());
    EXPECT_TRUE(mAnalyzer->IsRunning());

    // 0.5 s at hop 256: frames 0 .. 86; seven steps fill the window before the first frame.
    const int frames = mAnalyzer->GetFrameCount();
    EXPECT_EQ(frames, 22050 / 256 + 1);
    EXPECT_EQ(mAnalyzer->GetSliceCounter(), frames + 7);
    for (int again = 0; again < 3; ++again) {
        EXPECT_FALSE(mAnalyzer->ProcessSlice());
        EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
        EXPECT_TRUE(mAnalyzer->IsFinished());
    }
    EXPECT_NEAR(MiddleFundamental(*mAnalyzer), 220.0f, 2.0f);
}

// Each sound type with an import produces it: the part's data set, its file under the analysis
// name, source name 0 and the tuning; 5 and 6 after a second pass whose fundamentals all lie
// within 0.6 .. 1.6 times the first pass's middle-frame fundamental.
TEST_F(SampleAnalyzer, EachSoundTypeProducesItsImport)
{
    struct Case
    {
        int type;
        bool secondPass;
        bool harmonic;
    } cases[] = {
        {1, false, true}, {2, false, false}, {3, false, false}, {5, true, true}, {6, true, true}};
    const std::string tone = Tone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        fs::remove_all(mFolder.DataFolder() + "Data/User");
        Part().Clear();
        mAnalyzer->SetSoundType(c.type);
        ASSERT_TRUE(StartOn(tone));
        RunPass(*mAnalyzer);
        ASSERT_TRUE(mAnalyzer->IsFinished());
        const float firstF0 = MiddleFundamental(*mAnalyzer);
        EXPECT_NEAR(firstF0, 220.0f, 2.0f);
        const int firstFrames = mAnalyzer->GetFrameCount();

        ASSERT_EQ(mAnalyzer->StartSecondPass(kAnalyzerSlice), c.secondPass);
        if (c.secondPass) {
            EXPECT_FALSE(mAnalyzer->IsFinished());
            EXPECT_EQ(mAnalyzer->GetFrameCount(), 0) << "the second pass starts from no frames";
            const FundFreqDetectConfig& fund = mAnalyzer->GetConfig().GetFundFreqDetect();
            EXPECT_EQ(fund.GetReferenceFundFreq(), firstF0);
            EXPECT_EQ(fund.GetLowestFundFreq(), 0.6f * firstF0);
            EXPECT_EQ(fund.GetHighestFundFreq(), 1.6f * firstF0);
            ASSERT_TRUE(mAnalyzer->ProcessSlice());
            EXPECT_EQ(mAnalyzer->GetSliceCounter(), 1);
            RunPass(*mAnalyzer);
            ASSERT_TRUE(mAnalyzer->IsFinished());
            EXPECT_EQ(mAnalyzer->GetFrameCount(), firstFrames) << "the same audio again";
            Segment& s = mAnalyzer->GetSegment();
            int harmonicFrames = 0;
            for (TIndex f = 0; f < s.GetFrameCount(); ++f) {
                const float f0 = s.GetFrame(f).GetFundamental().GetFreq(0);
                if (f0 <= 0)
                    continue;
                ++harmonicFrames;
                EXPECT_GE(f0, 0.6f * firstF0) << f;
                EXPECT_LE(f0, 1.6f * firstF0) << f;
            }
            EXPECT_GT(harmonicFrames, firstFrames / 2);
        }

        mAnalyzer->ImportResult(*mPi, 0);
        ASSERT_TRUE(Part().HasData());
        EXPECT_STREQ(Part().GetName(), "User\\tone220.wav.ord");
        EXPECT_TRUE(fs::exists(UserOrd("tone220.wav.ord")));
        EXPECT_EQ(SourceName(), "User\\tone220.wav.ord");
        EXPECT_EQ(Part().GetRootKey(), -12) << "220 Hz is A3";
        if (c.harmonic) {
            // Harmonic slot k holds harmonic k.
            const int mid = Part().GetFrameCount() / 2;
            EXPECT_NEAR(Part().GetPartialFrequency(1, mid), 220.0f, 2.2f);
            EXPECT_NEAR(Part().GetPartialFrequency(2, mid), 440.0f, 4.4f);
            EXPECT_NEAR(Part().GetPartialFrequency(3, mid), 660.0f, 6.6f);
        } else {
            EXPECT_GT(Part().GetPartialCount(), 8);
        }
    }
}

// An import whose file cannot be written keeps the new analysis in the part only: with files
// limited to 4 kB (SIGXFSZ ignored, so the write fails with EFBIG) and an older, different
// spectrum of the analysis's name on disk, the older file keeps its bytes, the program keeps the
// source name and tuning it had, a rebuild (type 5) is not read back from the older file, and the
// analyser no longer counts as finished and says why once, naming the file.
TEST_F(SampleAnalyzer, AnImportWhoseFileCannotBeWrittenPointsNoProgramAtIt)
{
    const std::string tone = Tone();
    const std::string ord = UserOrd("tone220.wav.ord");
    for (const int type :
         {CSMSAnalyzer::kHarmonicI, CSMSAnalyzer::kHarmonicII, CSMSAnalyzer::kComplex}) {
        SCOPED_TRACE(type);
        {
            CResynator older;
            older.Allocate(3, 4, 100.0f, 0.01f, "User\\tone220.wav.ord");
            ASSERT_TRUE(WriteSpectrumFile(older, false));
        }
        const std::vector<uint8_t> olderBytes = ReadFileBytes(ord);
        mBank->SetSourceName(0, "Other\\_init.ord");
        mBank->GetParams(0)[kParamSampleKey] = 33.0f;
        mBank->GetParams(0)[kParamSampleFine] = 44.0f;
        RecordingMessageSink messages;
        ASSERT_TRUE(AnalyseAll(type, tone));
        const int frames = mAnalyzer->GetFrameCount();
        {
            const ScopedFileSizeLimit limit(4096);
            ASSERT_TRUE(limit.Applied());
            mAnalyzer->ImportResult(*mPi, 0);
        }
        EXPECT_FALSE(mAnalyzer->IsFinished());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, "Analyze sample");
        EXPECT_EQ(messages.messages[0].text, mAnalyzer->GetRefusal());
        EXPECT_NE(mAnalyzer->GetRefusal().find(ord), std::string::npos) << mAnalyzer->GetRefusal();
        EXPECT_NE(mAnalyzer->GetRefusal().find("File too large"), std::string::npos);

        EXPECT_EQ(ReadFileBytes(ord), olderBytes);
        EXPECT_EQ(FolderNames(UserOrd("")), std::vector<std::string>{"tone220.wav.ord"});
        EXPECT_EQ(SourceName(), "Other\\_init.ord");
        EXPECT_EQ(mBank->GetParams(0)[kParamSampleKey], 33.0f);
        EXPECT_EQ(mBank->GetParams(0)[kParamSampleFine], 44.0f);
        EXPECT_TRUE(Part().HasData());
        EXPECT_EQ(Part().GetFrameCount(), frames) << "the analysis, not the older file";
        EXPECT_EQ(mEngine->PartBusy[0].load(), 0);
    }
}

// Sound type 3 ends without the cleaning: tracks shorter than four frames stay, while the
// cleaned complex analysis of the same sound has none.
TEST_F(SampleAnalyzer, NoiseTypeKeepsShortTracks)
{
    // A tone under noise gives short-lived spurious tracks.
    std::vector<float> sound = HarmonicTone(220.0, 0.4);
    uint32_t seed = 12345;
    for (float& v : sound) {
        seed = seed * 1664525u + 1013904223u;
        v += 0.05f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    const std::string path = Sound("noisy.wav");
    WritePcm16Wav(path, sound);

    auto shortest = [](const std::map<int, int>& lengths) {
        int m = 1 << 30;
        for (const auto& [track, length] : lengths)
            m = std::min(m, length);
        return m;
    };
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kComplex, path));
    const std::map<int, int> cleaned = TrackLengths(*mAnalyzer);
    ASSERT_FALSE(cleaned.empty());
    EXPECT_GE(shortest(cleaned), 4);

    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kNoise, path));
    EXPECT_EQ(mAnalyzer->GetConfig().GetNoiseAnalysis(), 1);
    const std::map<int, int> raw = TrackLengths(*mAnalyzer);
    EXPECT_LT(shortest(raw), 4);
    EXPECT_GT(raw.size(), cleaned.size());
}

// The analysis name of a chosen path: the text after its last separator, at most its last 31
// characters, as "User\%s.ord".
TEST(SampleAnalyzerName, NameTable)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/media/u/voice.wav", "User\\voice.wav.ord"},
        {"C:\\Samples\\voice.wav", "User\\voice.wav.ord"},
        {"D:voice.wav", "User\\voice.wav.ord"},
        {"dir/sub\\a:b.wav", "User\\b.wav.ord"},
        {"voice.wav", "User\\voice.wav.ord"},
        {"", "User\\.ord"},
        {"/x/a_very_long_sample_name_recorded_in_2024_take_03.wav",
         "User\\me_recorded_in_2024_take_03.wav.ord"},
        {"exactly_thirty_one_characters.w", "User\\exactly_thirty_one_characters.w.ord"},
        {"no_separator_but_far_more_than_thirty_one_characters.aif",
         "User\\_than_thirty_one_characters.aif.ord"},
    };
    for (const auto& c : cases) {
        char name[CSMSAnalyzer::kAnalysisNameSize];
        std::memset(name, 'x', sizeof name);
        CSMSAnalyzer::MakeAnalysisName(c.path, name);
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

// A long file name keeps its tail and extension through the whole chain: the data set's name,
// the file written and the program's source name, which finds the file again.
TEST_F(SampleAnalyzer, LongFileNameReachesFileAndProgram)
{
    const std::string file = "a_very_long_sample_name_recorded_in_2024_take_03.wav";
    const std::string path = Sound(file);
    WritePcm16Wav(path, Sine(330.0, 0.2));
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kHarmonicI, path));
    mAnalyzer->ImportResult(*mPi, 0);
    const std::string name = "User\\" + file.substr(file.size() - 31) + ".ord";
    EXPECT_EQ(mAnalyzer->GetAnalysisName(), name);
    EXPECT_EQ(Part().GetName(), name);
    EXPECT_EQ(SourceName(), name);
    EXPECT_TRUE(fs::exists(UserOrd(file.substr(file.size() - 31) + ".ord")));
    CResynator back;
    EXPECT_TRUE(LoadSpectrumFile(back, SourceName().c_str()));
    EXPECT_EQ(back.GetFrameCount(), Part().GetFrameCount());
}

// A cancelled dialog answers false and keeps the frames of the earlier analysis; running and
// finished are cleared, so nothing is imported.
TEST_F(SampleAnalyzer, CancelKeepsTheEarlierFrames)
{
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kHarmonicI, Tone()));
    const int frames = mAnalyzer->GetFrameCount();
    const int peaks = mAnalyzer->GetFramePeakCount(frames / 2);
    ASSERT_GT(peaks, 0);

    mDialogs.QueueCancel();
    EXPECT_FALSE(mAnalyzer->Start(kAnalyzerSlice));
    EXPECT_EQ(mAnalyzer->GetRefusal(), "") << "a cancel is no refusal";
    EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
    EXPECT_EQ(mAnalyzer->GetFramePeakCount(frames / 2), peaks);
    EXPECT_FALSE(mAnalyzer->IsRunning());
    EXPECT_FALSE(mAnalyzer->IsFinished());
    EXPECT_FALSE(mAnalyzer->ProcessSlice());
    mAnalyzer->ImportResult(*mPi, 0);
    EXPECT_FALSE(Part().HasData());
    EXPECT_TRUE(FilesBelow(mFolder.DataFolder() + "Data/User").empty());
}

// Files that cannot be analysed answer false, say once why (naming the file) and keep the reason,
// and leave the part, its program, its files and the earlier frames untouched.
TEST_F(SampleAnalyzer, BadFilesAreRefusedAndChangeNothing)
{
    // A sine first, imported: the part, program and file that must survive.
    const std::string sine = Sound("sine.wav");
    WritePcm16Wav(sine, Sine(440.0, 0.3));
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kHarmonicI, sine));
    mAnalyzer->ImportResult(*mPi, 0);
    ASSERT_TRUE(Part().HasData());
    const int frames = mAnalyzer->GetFrameCount();
    const int partFrames = Part().GetFrameCount();
    const float reference = Part().GetReference();
    const std::string source = SourceName();
    const auto files = FilesBelow(mFolder.DataFolder());

    const std::string empty = Sound("empty.wav");
    WritePcm16Wav(empty, {});
    const std::string text = Sound("notes.wav");
    std::ofstream(text) << "This is a text file, not a sound.\n";
    const std::string missing = Sound("missing.wav");
    const std::string folderPath = mSounds;
    // Sounds with no readable non-zero sample: silence, not a number throughout, values far
    // beyond any full scale.
    const std::string silence = Sound("silence.wav");
    WritePcm16Wav(silence, std::vector<float>(8820, 0.0f));
    const std::string floatSilence = Sound("float-silence.wav");
    WriteFloatWav(floatSilence, std::vector<float>(8820, 0.0f));
    const std::string nan = Sound("nan.wav");
    WriteFloatWav(nan, std::vector<float>(8820, std::nanf("")));
    const std::string huge = Sound("huge.wav");
    std::vector<float> hugeSamples(8820, 3e38f);
    for (size_t i = 1; i < hugeSamples.size(); i += 2)
        hugeSamples[i] = -3e38f;
    WriteFloatWav(huge, hugeSamples);

    RecordingMessageSink sink;
    for (const std::string& bad :
         {empty, text, missing, folderPath, silence, floatSilence, nan, huge}) {
        SCOPED_TRACE(bad);
        for (int type : {1, 2, 4, 5}) {
            mAnalyzer->SetSoundType(type);
            sink.messages.clear();
            EXPECT_FALSE(StartOn(bad));
            ASSERT_EQ(sink.messages.size(), 1u) << type;
            EXPECT_EQ(sink.messages[0].text, mAnalyzer->GetRefusal());
            EXPECT_EQ(sink.messages[0].caption, "Analyze sample");
            const std::string name = fs::path(bad).filename().string();
            EXPECT_NE(mAnalyzer->GetRefusal().find(name + " cannot be analysed"), std::string::npos)
                << type << ": " << mAnalyzer->GetRefusal();
            EXPECT_FALSE(mAnalyzer->IsRunning());
            EXPECT_FALSE(mAnalyzer->ProcessSlice());
            mAnalyzer->ImportResult(*mPi, 0);
            EXPECT_EQ(Part().GetFrameCount(), partFrames);
            EXPECT_EQ(Part().GetReference(), reference);
            EXPECT_EQ(SourceName(), source);
            EXPECT_EQ(FilesBelow(mFolder.DataFolder()), files);
            EXPECT_STREQ(mAnalyzer->GetAnalysisName(), "User\\sine.wav.ord");
            EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
        }
    }
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

// A sound whose samples, bare frames and least data sets alone pass the memory budget is refused
// from its header, before its samples are read, with one message that names it; the last
// analysis, its name, the part and the data folder stay as they were. For every sound type (the
// rebuilding ones count two data sets, the noise type no cleaning) the longest sound its budget
// allows still starts and a second more is refused; a ten-minute sound at 44.1 kHz starts.
TEST_F(SampleAnalyzer, SoundPastTheMemoryBudgetIsRefusedFromItsHeader)
{
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kHarmonicI, Tone()));
    mAnalyzer->ImportResult(*mPi, 0);
    ASSERT_TRUE(Part().HasData());
    const int partFrames = Part().GetFrameCount();
    const auto files = FilesBelow(mFolder.DataFolder());

    RecordingMessageSink sink;
    const std::string over = Sound("over.wav");
    const std::string fits = Sound("fits.wav");
    std::set<std::int64_t> lengths;
    for (int type : {1, 2, 3, 5, 6}) {
        SCOPED_TRACE(type);
        const double longest =
            CAnalysisBudget::LongestSeconds(kAnalyzerRate, 256, CSMSAnalyzer::LaterStagesOf(type));
        ASSERT_GT(longest, 600.0);
        const auto fitting = static_cast<std::int64_t>(longest * kAnalyzerRate);
        const int frames = mAnalyzer->GetFrameCount();
        const TSize samples = mAnalyzer->GetSegment().GetAudio().GetSize();
        const std::string name = mAnalyzer->GetAnalysisName();
        ASSERT_TRUE(
            WriteLongPcm16WavFile(over, fitting + kAnalyzerRate, kAnalyzerRate, Sine(440.0, 0.1)));
        sink.messages.clear();
        mAnalyzer->SetSoundType(type);
        EXPECT_FALSE(StartOn(over));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].caption, "Analyze sample");
        EXPECT_EQ(sink.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_NE(sink.messages[0].text.find("over.wav is too long to analyse"), std::string::npos)
            << sink.messages[0].text;
        EXPECT_NE(sink.messages[0].text.find("512 MB"), std::string::npos);
        EXPECT_FALSE(mAnalyzer->IsRunning());
        EXPECT_FALSE(mAnalyzer->ProcessSlice());
        EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
        EXPECT_EQ(mAnalyzer->GetSegment().GetAudio().GetSize(), samples);
        EXPECT_EQ(mAnalyzer->GetAnalysisName(), name);
        mAnalyzer->ImportResult(*mPi, 0);
        EXPECT_EQ(Part().GetFrameCount(), partFrames);
        EXPECT_EQ(FilesBelow(mFolder.DataFolder()), files);

        // Types that count the same stages allow the same length: it is read once.
        if (!lengths.insert(fitting).second)
            continue;
        ASSERT_TRUE(WriteLongPcm16WavFile(fits, fitting, kAnalyzerRate, Sine(440.0, 0.1)));
        sink.messages.clear();
        EXPECT_TRUE(StartOn(fits));
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(mAnalyzer->GetSegment().GetAudio().GetSize(), static_cast<TSize>(fitting));
        EXPECT_TRUE(mAnalyzer->ProcessSlice());
    }
    fs::remove(over);
    fs::remove(fits);

    const std::string ten = Sound("ten-minutes.wav");
    ASSERT_TRUE(WriteLongPcm16WavFile(ten, std::int64_t{600} * kAnalyzerRate, kAnalyzerRate,
                                      Sine(440.0, 0.1)));
    sink.messages.clear();
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicII);
    EXPECT_TRUE(StartOn(ten));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(mAnalyzer->ProcessSlice());
    fs::remove(ten);
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

namespace {
// A tone of sixty harmonics at 150 Hz for `toneSeconds`, then silence to `seconds`.
std::vector<float> RichTone(double toneSeconds, double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kAnalyzerRate));
    const auto toneEnd = static_cast<size_t>(toneSeconds * kAnalyzerRate);
    for (size_t i = 0; i < toneEnd && i < out.size(); ++i) {
        double v = 0;
        for (int k = 1; k <= 60; ++k)
            v += 0.3 / k *
                 std::sin(2 * kAnalyzerPi * k * 150.0 * static_cast<double>(i) / kAnalyzerRate);
        out[i] = static_cast<float>(v);
    }
    return out;
}
} // namespace

// What the stored frames take, measured on a rich tone: no frame takes less than the bare frame
// the header's refusal counts (on the silence after the tone), so that refusal never turns away
// a sound that would fit; the running total counts every frame; the free tracking's frames, with
// the least their cleaning and import take, keep a ten-minute sound at 44.1 kHz within the budget
// (the harmonic tracking's 512 slots a frame do not, and stop at once below).
TEST_F(SampleAnalyzer, StoredFramesAreCountedAndATenMinuteComplexSoundFits)
{
    const std::string path = Sound("rich.wav");
    WritePcm16Wav(path, RichTone(1.5, 2.0));
    for (int type : {CSMSAnalyzer::kHarmonicII, CSMSAnalyzer::kComplex}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(AnalyseAll(type, path));
        Segment& segment = mAnalyzer->GetSegment();
        const TSize frames = segment.GetFrameCount();
        ASSERT_GT(frames, 300);
        std::uint64_t sum = 0;
        std::uint64_t least = ~std::uint64_t{0};
        for (TIndex f = 0; f < frames; ++f) {
            const std::uint64_t bytes = CAnalysisBudget::FrameBytes(segment.GetFrame(f));
            sum += bytes;
            least = std::min(least, bytes);
        }
        EXPECT_GE(least, CAnalysisBudget::kBareFrameBytes);
        // The cleaning after the running total only removes peaks.
        EXPECT_GE(mAnalyzer->GetFrameBytes(), sum);
        EXPECT_LE(mAnalyzer->GetFrameBytes(), sum * 2);
        if (type == CSMSAnalyzer::kComplex) {
            const std::uint64_t perFrame = mAnalyzer->GetFrameBytes() / frames;
            const std::uint64_t tenMinutes = std::uint64_t{600} * kAnalyzerRate;
            const std::uint64_t frames = tenMinutes / 256 + 2;
            const std::uint64_t total =
                CAnalysisBudget::kFixedBytes + 4 * tenMinutes + frames * perFrame +
                CAnalysisBudget::LeastLaterBytes(frames, CSMSAnalyzer::LaterStagesOf(type));
            EXPECT_TRUE(CAnalysisBudget::Fits(total)) << perFrame << " bytes a frame";
        }
    }
}

// The stored frames' arena hands out aligned pieces that never overlap, one larger than a block
// included, and after a recycle the same memory again, from the blocks it already holds.
TEST(FrameArena, PiecesAreAlignedApartAndReusedAfterARecycle)
{
    CFrameArena arena;
    EXPECT_EQ(arena.Take(0), nullptr);
    const std::size_t sizes[] = {
        1, 100, 4096, 2048 * 3, CFrameArena::kBlockBytes - 64, CFrameArena::kBlockBytes + 1, 7};
    std::vector<std::pair<unsigned char*, std::size_t>> pieces;
    for (const std::size_t size : sizes) {
        auto* piece = static_cast<unsigned char*>(arena.Take(size));
        ASSERT_NE(piece, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % 64, 0u) << size;
        std::memset(piece, static_cast<int>(pieces.size()) + 1, size);
        pieces.emplace_back(piece, size);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto [piece, size] = pieces[i];
        EXPECT_EQ(piece[0], i + 1);
        EXPECT_EQ(piece[size - 1], i + 1);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_TRUE(piece >= pieces[j].first + pieces[j].second ||
                        pieces[j].first >= piece + size)
                << i << " overlaps " << j;
    }
    const std::uint64_t held = arena.Bytes();
    EXPECT_GE(held, 2 * CFrameArena::kBlockBytes);
    arena.Recycle();
    EXPECT_EQ(arena.Take(100), pieces[0].first);
    EXPECT_EQ(arena.Bytes(), held);
    // A trim gives back the blocks after the one pieces are cut from; the pieces stay.
    std::memset(pieces[0].first, 0x5a, 100);
    arena.Trim();
    EXPECT_LT(arena.Bytes(), held);
    EXPECT_GT(arena.Bytes(), 0u);
    EXPECT_EQ(pieces[0].first[99], 0x5a);
    EXPECT_NE(arena.Take(64), nullptr);
    arena.Recycle();
    arena.Trim();
    EXPECT_EQ(arena.Bytes(), 0u);
    arena.Release();
    EXPECT_EQ(arena.Bytes(), 0u);
}

namespace {
// White noise at half scale from a fixed generator: every frame full of peaks, most of them
// short tracks.
std::vector<float> BudgetNoise(double seconds)
{
    std::vector<float> out(static_cast<size_t>(seconds * kAnalyzerRate));
    std::uint32_t state = 4711;
    for (float& x : out) {
        state = state * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

// Eleven harmonics of 110 Hz: a plain tone whose harmonic import takes two hundred partials.
std::vector<float> ElevenPartialTone(double seconds)
{
    return ::HarmonicTone(110.0, 11, 0.3, seconds, kAnalyzerRate);
}

// The length "M min SS s" a message names, in seconds; -1 when it names none.
int NamedSeconds(const std::string& text)
{
    const auto at = text.find(" min ");
    if (at == std::string::npos || at == 0)
        return -1;
    auto begin = at;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1])))
        --begin;
    if (begin == at || at + 7 > text.size())
        return -1;
    return std::stoi(text.substr(begin, at - begin)) * 60 + std::stoi(text.substr(at + 5, 2));
}
} // namespace

// No stored frame takes more than the budget's full frame of its peaks, whatever the sound
// (noise, a tone, silence) and the tracking (harmonic slots, free peaks), and no frame keeps more
// peaks than the tracking allows: what the refusal promises counts every frame that large.
TEST_F(SampleAnalyzer, NoStoredFrameTakesMoreThanAFullFrame)
{
    std::vector<float> mixed = BudgetNoise(0.5);
    const std::vector<float> tone = ElevenPartialTone(0.5);
    mixed.insert(mixed.end(), tone.begin(), tone.end());
    mixed.resize(mixed.size() + kAnalyzerRate / 4, 0.0f);
    const std::string path = Sound("mixed.wav");
    WritePcm16Wav(path, mixed);
    for (int type : {CSMSAnalyzer::kHarmonicII, CSMSAnalyzer::kComplex}) {
        SCOPED_TRACE(type);
        mAnalyzer->SetSoundType(type);
        ASSERT_TRUE(StartOn(path));
        const SinTrackingConfig& tracking = mAnalyzer->GetConfig().GetSinTracking();
        const int most = tracking.GetIsHarmonic()
                             ? tracking.GetnMaxSines()
                             : std::min<int>(tracking.GetnMaxSines(),
                                             mAnalyzer->GetConfig().GetPeakDetect().GetMaxPeaks());
        // Each frame as the pass stores it, before the cleaning removes peaks.
        TIndex checked = 0;
        int fullest = 0;
        while (mAnalyzer->ProcessSlice()) {
            Segment& segment = mAnalyzer->GetSegment();
            for (; checked < segment.GetFrameCount(); ++checked) {
                const Frame& frame = segment.GetFrame(checked);
                const int peaks = frame.GetSpectralPeakArray().GetPeakCount();
                const std::uint64_t bytes = CAnalysisBudget::FrameBytes(frame);
                EXPECT_LE(peaks, most) << checked;
                EXPECT_LE(bytes, CAnalysisBudget::MostFrameBytes(peaks))
                    << "frame " << checked << " of " << peaks << " peaks";
                fullest = std::max(fullest, peaks);
            }
        }
        ASSERT_TRUE(mAnalyzer->IsFinished());
        EXPECT_GT(checked, 150);
        // The noise fills the frames: the full frame counted is the one the sound has.
        EXPECT_GE(fullest, most * 9 / 10);
    }
}

// A sound refused from its header as too long names a length that is sure to be analysed: a
// sound of that length with the same content (noise, whose frames are full at every hop, or a
// plain tone), under the same budget, goes through its passes and its import without a stop or
// a message. Where not even a second is sure to fit, no length is named. The budget is lowered
// so that the lengths named are seconds, not minutes.
TEST_F(SampleAnalyzer, TooLongRefusalNamesALengthThatAnalyses)
{
    const std::uint64_t budget = CAnalysisBudget::kFixedBytes + (std::uint64_t{40} << 20);
    const struct
    {
        int type;
        bool noise;
    } cases[] = {
        {CSMSAnalyzer::kHarmonicII, true}, {CSMSAnalyzer::kHarmonicII, false},
        {CSMSAnalyzer::kHarmonicI, false}, {CSMSAnalyzer::kComplex, true},
        {CSMSAnalyzer::kNoise, true},      {CSMSAnalyzer::kWavetable, true},
    };
    RecordingMessageSink sink;
    const std::string over = Sound("over.wav");
    const std::string named = Sound("named.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.noise ? ", noise" : ", tone"));
        const std::vector<float> content = c.noise ? BudgetNoise(1.0) : ElevenPartialTone(1.0);
        mAnalyzer->SetMemoryBudget(budget);
        mAnalyzer->SetSoundType(c.type);
        ASSERT_TRUE(
            WriteLongPcm16WavFile(over, std::int64_t{300} * kAnalyzerRate, kAnalyzerRate, content));
        sink.messages.clear();
        ASSERT_FALSE(StartOn(over));
        ASSERT_EQ(sink.messages.size(), 1u);
        const std::string& refusal = sink.messages[0].text;
        ASSERT_NE(refusal.find("over.wav is too long to analyse"), std::string::npos) << refusal;
        const int seconds = NamedSeconds(refusal);
        ASSERT_GE(seconds, 1) << refusal;

        // That many seconds of the same content, the noise from the same generator.
        const std::vector<float> sound =
            c.noise ? BudgetNoise(seconds) : ElevenPartialTone(seconds);
        WritePcm16Wav(named, sound);
        sink.messages.clear();
        if (!AnalyseAll(c.type, named)) {
            ADD_FAILURE() << "a sound of " << seconds << " s: " << mAnalyzer->GetRefusal();
            continue;
        }
        mAnalyzer->ImportResult(*mPi, 0);
        EXPECT_TRUE(sink.messages.empty()) << sink.messages[0].text;
        EXPECT_EQ(mAnalyzer->GetRefusal(), "");
        EXPECT_EQ(SourceName(), "User\\named.wav.ord");
        EXPECT_LE(mAnalyzer->GetPeakBytes(), budget);
        mBank->SetSourceName(0, "");
    }

    // So small a budget that no sound is sure to fit: the refusal names no length.
    mAnalyzer->SetMemoryBudget(CAnalysisBudget::kFixedBytes + (std::uint64_t{64} << 10));
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicII);
    sink.messages.clear();
    EXPECT_FALSE(StartOn(over));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("over.wav is too long to analyse"), std::string::npos);
    EXPECT_EQ(NamedSeconds(sink.messages[0].text), -1) << sink.messages[0].text;
    EXPECT_EQ(sink.messages[0].text.find("can be analysed"), std::string::npos)
        << sink.messages[0].text;
    fs::remove(over);
    fs::remove(named);
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

// A ten-minute sound at 44.1 kHz whose harmonic frames would pass the budget stops within its
// first slices, at 0 min 00 s, with one message, instead of minutes into its analysis.
TEST_F(SampleAnalyzer, TenMinuteHarmonicSoundPastTheBudgetStopsAtOnce)
{
    const std::string path = Sound("ten-minutes.wav");
    ASSERT_TRUE(WriteLongPcm16WavFile(path, std::int64_t{600} * kAnalyzerRate, kAnalyzerRate,
                                      RichTone(2.0, 2.0)));
    RecordingMessageSink sink;
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicII);
    ASSERT_TRUE(StartOn(path));
    EXPECT_TRUE(sink.messages.empty());
    const int slices = RunPass(*mAnalyzer, 50);
    EXPECT_LT(slices, 20);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("ten-minutes.wav was stopped at 0 min 00 s"),
              std::string::npos)
        << sink.messages[0].text;
    EXPECT_FALSE(mAnalyzer->IsFinished());
    EXPECT_EQ(mAnalyzer->GetFrameCount(), 0);
    EXPECT_FALSE(mAnalyzer->StartSecondPass(kAnalyzerSlice));
    EXPECT_EQ(sink.messages.size(), 1u);
}

// An analysis that would pass its memory budget stops with one message at the stage that would
// pass it: its first pass, its second pass (the budget lowered after the first), or its import
// (harmonic, complex and rebuilt), which the passes' frames, their cleaning and the least data
// set left room for. Its frames are dropped, nothing is imported or written, and the part keeps
// its sound. At the budget the whole analysis counted, the same sound is analysed and imported.
TEST_F(SampleAnalyzer, AnalysisPastTheBudgetStopsAtItsStageAndKeepsThePart)
{
    enum Stage
    {
        kFirstPass,
        kSecondPass,
        kImport
    };
    const struct
    {
        Stage stage;
        int type;
    } cases[] = {
        {kFirstPass, CSMSAnalyzer::kHarmonicII}, {kSecondPass, CSMSAnalyzer::kHarmonicII},
        {kImport, CSMSAnalyzer::kHarmonicI},     {kImport, CSMSAnalyzer::kComplex},
        {kImport, CSMSAnalyzer::kHarmonicII},
    };
    const std::int64_t samples = kAnalyzerRate / 2;
    // The same sound under another name: its analysis counts the same bytes.
    const std::string other = Sound("other.wav");
    WritePcm16Wav(other, HarmonicTone(220.0, 0.5));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", type " << c.type);
        mAnalyzer->SetMemoryBudget(CAnalysisBudget::kBytes);
        ASSERT_TRUE(AnalyseAll(c.type, Tone()));
        const std::uint64_t passes = mAnalyzer->GetPeakBytes();
        mAnalyzer->ImportResult(*mPi, 0);
        const std::uint64_t whole = mAnalyzer->GetPeakBytes();
        ASSERT_TRUE(Part().HasData());
        ASSERT_GT(whole, passes);
        const int partFrames = Part().GetFrameCount();
        const std::string source = SourceName();
        const auto files = FilesBelow(mFolder.DataFolder());

        RecordingMessageSink sink;
        const std::uint64_t least =
            CAnalysisBudget::LeastBytes(samples, 256, CSMSAnalyzer::LaterStagesOf(c.type)) + 1024;
        mAnalyzer->SetMemoryBudget(c.stage == kFirstPass ? least : whole - 1);
        mAnalyzer->SetSoundType(c.type);
        ASSERT_TRUE(StartOn(other));
        RunPass(*mAnalyzer);
        if (c.stage == kSecondPass) {
            ASSERT_TRUE(mAnalyzer->IsFinished());
            mAnalyzer->SetMemoryBudget(least);
        }
        if (mAnalyzer->StartSecondPass(kAnalyzerSlice))
            RunPass(*mAnalyzer);
        EXPECT_EQ(mAnalyzer->IsFinished(), c.stage == kImport);
        mAnalyzer->ImportResult(*mPi, 0);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].caption, "Analyze sample");
        EXPECT_EQ(sink.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_NE(sink.messages[0].text.find(
                      c.stage == kImport ? "The analysis of other.wav was stopped at its end"
                                         : "The analysis of other.wav was stopped at 0 min 00 s"),
                  std::string::npos)
            << sink.messages[0].text;
        EXPECT_EQ(mAnalyzer->GetRefusal(), sink.messages[0].text);
        EXPECT_FALSE(mAnalyzer->IsRunning());
        EXPECT_FALSE(mAnalyzer->IsFinished());
        EXPECT_EQ(mAnalyzer->GetFrameCount(), 0);
        EXPECT_FALSE(mAnalyzer->ProcessSlice());
        mAnalyzer->ImportResult(*mPi, 0);
        EXPECT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(Part().GetFrameCount(), partFrames);
        EXPECT_EQ(SourceName(), source);
        EXPECT_EQ(FilesBelow(mFolder.DataFolder()), files);

        sink.messages.clear();
        mAnalyzer->SetMemoryBudget(whole);
        ASSERT_TRUE(AnalyseAll(c.type, other));
        mAnalyzer->ImportResult(*mPi, 0);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(mAnalyzer->GetPeakBytes(), whole);
        EXPECT_NE(SourceName().find("other.wav.ord"), std::string::npos) << SourceName();
    }
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

// A harmonic import's need is known from the middle frame of the pass before it (its fundamental
// gives the partials): when the frames and that need would pass the budget, the pass stops at
// its middle, not at its end or the import's. Here a 2.2 s tone, stopped at 1.1 s of the only
// pass of type 1 and of the second pass of type 5.
TEST_F(SampleAnalyzer, HarmonicImportPastTheBudgetStopsThePassAtItsMiddle)
{
    const std::string path = Sound("long.wav");
    WritePcm16Wav(path, HarmonicTone(220.0, 2.2));
    const std::string other = Sound("long-other.wav");
    WritePcm16Wav(other, HarmonicTone(220.0, 2.2));
    for (int type : {CSMSAnalyzer::kHarmonicI, CSMSAnalyzer::kHarmonicII}) {
        SCOPED_TRACE(type);
        mAnalyzer->SetMemoryBudget(CAnalysisBudget::kBytes);
        ASSERT_TRUE(AnalyseAll(type, path));
        const std::uint64_t passes = mAnalyzer->GetPeakBytes();
        mAnalyzer->ImportResult(*mPi, 0);
        const std::uint64_t whole = mAnalyzer->GetPeakBytes();
        ASSERT_GT(whole, passes);
        const std::string source = SourceName();

        RecordingMessageSink sink;
        // Room for the passes and half the import.
        mAnalyzer->SetMemoryBudget((passes + whole) / 2);
        EXPECT_FALSE(AnalyseAll(type, other));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_NE(sink.messages[0].text.find("long-other.wav was stopped at 0 min 01 s"),
                  std::string::npos)
            << sink.messages[0].text;
        EXPECT_EQ(mAnalyzer->GetFrameCount(), 0);
        mAnalyzer->ImportResult(*mPi, 0);
        EXPECT_EQ(SourceName(), source);
    }
}

TEST_F(SampleAnalyzer, DamagedSamplesReadAsSilenceAndTheFirstOfManyChannels)
{
    // A tone with one sample in a hundred not a number or huge is analysed as the clean tone
    // with those samples silent; a file of six channels is analysed from its first.
    const std::vector<float> tone = HarmonicTone(220.0, 0.5);
    std::vector<float> holes = tone;
    for (size_t i = 0; i < holes.size(); i += 100)
        holes[i] = 0.0f;
    std::vector<float> damaged = tone;
    for (size_t i = 0; i < damaged.size(); i += 100)
        damaged[i] = i % 200 == 0 ? std::nanf("") : -3e38f;
    std::vector<float> six(tone.size() * 6);
    for (size_t i = 0; i < tone.size(); ++i)
        for (size_t c = 0; c < 6; ++c)
            six[i * 6 + c] = c == 0 ? tone[i] : (c % 2 == 0 ? 0.5f : -0.5f);
    WriteFloatWav(Sound("holes.wav"), holes);
    WriteFloatWav(Sound("damaged.wav"), damaged);
    WriteFloatWav(Sound("tone.wav"), tone);
    WriteFloatWav(Sound("six.wav"), six, 6);

    for (int type : {1, 2, 5}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(AnalyseAll(type, Sound("holes.wav")));
        const int frames = mAnalyzer->GetFrameCount();
        const auto holeTracks = TrackLengths(*mAnalyzer);
        const float holeFundamental = MiddleFundamental(*mAnalyzer);
        EXPECT_NEAR(holeFundamental, 220.0f, 3.0f);

        ASSERT_TRUE(AnalyseAll(type, Sound("damaged.wav")));
        EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
        EXPECT_EQ(TrackLengths(*mAnalyzer), holeTracks);
        EXPECT_EQ(MiddleFundamental(*mAnalyzer), holeFundamental);

        ASSERT_TRUE(AnalyseAll(type, Sound("tone.wav")));
        const auto toneTracks = TrackLengths(*mAnalyzer);
        const float toneFundamental = MiddleFundamental(*mAnalyzer);
        ASSERT_TRUE(AnalyseAll(type, Sound("six.wav")));
        EXPECT_EQ(TrackLengths(*mAnalyzer), toneTracks);
        EXPECT_EQ(MiddleFundamental(*mAnalyzer), toneFundamental);
    }
}

// The import before the analysis has finished changes nothing: not the part, not the program,
// no file; the same for a sound type without an import.
TEST_F(SampleAnalyzer, ImportBeforeTheEndChangesNothing)
{
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicI);
    ASSERT_TRUE(StartOn(Tone()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mAnalyzer->ProcessSlice());
    const std::string source = SourceName();
    mAnalyzer->ImportResult(*mPi, 0);
    EXPECT_FALSE(Part().HasData());
    EXPECT_EQ(SourceName(), source);
    EXPECT_TRUE(FilesBelow(mFolder.DataFolder() + "Data/User").empty());

    // Type 5 between its passes: the second pass clears the finished flag.
    ASSERT_TRUE(AnalyseAll(CSMSAnalyzer::kHarmonicI, Tone()));
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicII);
    ASSERT_TRUE(mAnalyzer->StartSecondPass(kAnalyzerSlice));
    mAnalyzer->ProcessSlice();
    mAnalyzer->ImportResult(*mPi, 0);
    EXPECT_FALSE(Part().HasData());

    // A sound type outside 1 .. 6 is analysed with the free settings and imports nothing.
    ASSERT_TRUE(AnalyseAll(9, Tone()));
    EXPECT_EQ(mAnalyzer->GetConfig().GetSinTracking().GetnMaxSines(), 2500);
    mAnalyzer->ImportResult(*mPi, 0);
    EXPECT_FALSE(Part().HasData());
    EXPECT_TRUE(FilesBelow(mFolder.DataFolder() + "Data/User").empty());

    // The own partial tracker's type with its dialog cancelled does not start.
    mAnalyzer->SetSoundType(CSMSAnalyzer::kPartialTracks);
    mDialogs.QueueCancel();
    EXPECT_FALSE(mAnalyzer->Start(kAnalyzerSlice));
    EXPECT_FALSE(mAnalyzer->ProcessSlice());
    EXPECT_EQ(mAnalyzer->GetProgress(), 0.0f);
}

// The window-size types, made odd only at the next start; the peak accessors answer null and 0
// outside the frames.
TEST_F(SampleAnalyzer, WindowSizesAndAccessors)
{
    const int table[][2] = {{1, 256},  {2, 512},  {3, 1024}, {4, 2048},
                            {5, 4096}, {6, 8192}, {0, 4096}, {7, 4096}};
    for (const auto& row : table) {
        mAnalyzer->SetWindowSize(row[0]);
        EXPECT_EQ(mAnalyzer->GetWindowSizeType(), row[0]);
        EXPECT_EQ(mAnalyzer->GetSinWindowSize(), row[1]);
    }
    mAnalyzer->SetWindowSize(3);
    mAnalyzer->SetSoundType(CSMSAnalyzer::kHarmonicI);
    ASSERT_TRUE(StartOn(Tone()));
    EXPECT_EQ(mAnalyzer->GetSinWindowSize(), 1025);
    EXPECT_EQ(mAnalyzer->GetConfig().GetSinWindowSize(), 1025);
    EXPECT_EQ(mAnalyzer->GetConfig().GetResWindowSize(), 513);
    EXPECT_EQ(mAnalyzer->GetConfig().GetHopSize(), 256);
    EXPECT_EQ(mAnalyzer->GetConfig().GetPeakDetect().GetMagThreshold(), -100.0f);
    EXPECT_EQ(mAnalyzer->GetConfig().GetPeakDetect().GetMaxFreq(), 20000.0f);
    EXPECT_EQ(mAnalyzer->GetConfig().GetSinTracking().GetnMaxSines(), 512);
    RunPass(*mAnalyzer);

    const int n = mAnalyzer->GetFrameCount();
    ASSERT_GT(n, 0);
    EXPECT_NE(mAnalyzer->GetFramePeakFreqs(n - 1), nullptr);
    for (int bad : {n, n + 1, -1}) {
        EXPECT_EQ(mAnalyzer->GetFramePeakFreqs(bad), nullptr) << bad;
        EXPECT_EQ(mAnalyzer->GetFramePeakMags(bad), nullptr) << bad;
        EXPECT_EQ(mAnalyzer->GetFramePeakCount(bad), 0) << bad;
    }
    const int mid = n / 2;
    ASSERT_GT(mAnalyzer->GetFramePeakCount(mid), 2);
    EXPECT_NEAR(mAnalyzer->GetFramePeakFreqs(mid)[0], 220.0f, 3.0f);
    EXPECT_NEAR(mAnalyzer->GetFramePeakFreqs(mid)[1], 440.0f, 6.0f);
    EXPECT_GT(mAnalyzer->GetFramePeakMags(mid)[0], mAnalyzer->GetFramePeakMags(mid)[1]);
}

// The analysis of a 220 Hz tone in the plug-in's own data folder: the written file is read back,
// and the plug-in, loaded by our host with that file as its program's source, plays key 69 +
// the stored root key at the tone's pitch.
class SampleAnalyzerInHost : public ctrltest::PluginInDataFolder
{ };

TEST_F(SampleAnalyzerInHost, AnalysedToneIsWrittenReadBackAndPlayed)
{
    ScriptedFileDialogs dialogs;
    const std::string tone = mFolder.Root() + "/tone220.wav";
    WritePcm16Wav(tone, HarmonicTone(220.0, 1.0));

    CSMSAnalyzer analyzer; // the default sound type 5, window type 5
    dialogs.QueueChoice(tone);
    ASSERT_TRUE(analyzer.Start(kAnalyzerSlice));
    RunPass(analyzer);
    ASSERT_TRUE(analyzer.StartSecondPass(kAnalyzerSlice));
    RunPass(analyzer);
    analyzer.ImportResult(Synth().GetParameterInterface(), 0);

    const std::string file = mFolder.DataFolder() + "Data/User/tone220.wav.ord";
    ASSERT_TRUE(fs::exists(file));
    CResynator back;
    ASSERT_TRUE(LoadSpectrumFile(back, "User\\tone220.wav.ord"));
    EXPECT_EQ(back.GetFrameCount(), DataSet().GetFrameCount());
    EXPECT_EQ(back.GetRootKey(), -12);
    const int rootKey = back.GetRootKey();

    // Away to another source and back: the part is read from the file alone.
    const std::vector<uint8_t> chunk = mHost.GetChunk(true);
    EXPECT_EQ(ctrltest::ChunkSource(chunk), "User\\tone220.wav.ord");
    EXPECT_EQ(ctrltest::ChunkParam(chunk, kParamSampleKey), static_cast<float>(rootKey + 60));
    ApplyProgram("User\\Missing.ord", 0.0f, 0.0f);
    EXPECT_FALSE(DataSet().HasData());
    mHost.SetChunk(chunk, true);
    ASSERT_TRUE(DataSet().HasData());
    EXPECT_EQ(DataSet().GetFrameCount(), back.GetFrameCount());

    const int key = 69 + rootKey;
    mHost.SendMidiNow(0x90, static_cast<uint8_t>(key), 100);
    std::vector<float> left, right;
    mHost.Render(kAnalyzerRate, {512}, left, right);
    const auto slice = SliceSeconds(left, kAnalyzerRate, 0.3, 0.5);
    EXPECT_GT(RmsDecibels(slice), -60.0);
    EXPECT_NEAR(DominantFrequency(slice, kAnalyzerRate), 220.0, 2.2);
}

// The tool drives the analyser without the editor: the sound file in, the part's file out in
// the data folder (and copied where asked); a file it cannot analyse writes nothing.
TEST(SampleAnalyzerTool, WritesThePartsFile)
{
    ScratchFolder scratch;
    const auto env = scratch.IsolatedEnvironment();
    const std::string tone = scratch.File("tone220.wav");
    WritePcm16Wav(tone, HarmonicTone(220.0, 0.4));
    const std::string tool = std::string(TESSARAN_BUILD_DIR) + "/tool_analyse_sample";
    const std::string copy = scratch.File("copy.ord");
    const HostRunResult run = RunProgram({tool, "--type", "1", tone, copy}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string dataHome;
    for (const auto& [name, value] : env)
        if (name == "XDG_DATA_HOME")
            dataHome = value;
    const std::string written =
        dataHome + "/Ombrel Software Synthesizer/TESSARAN/Data/User/tone220.wav.ord";
    ASSERT_TRUE(fs::exists(written)) << run.out;
    EXPECT_NE(run.out.find("root key -12"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(fs::file_size(copy), fs::file_size(written));

    const std::string text = scratch.File("text.wav");
    std::ofstream(text) << "not a sound";
    const HostRunResult bad = RunProgram({tool, text}, env);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(
        fs::exists(dataHome + "/Ombrel Software Synthesizer/TESSARAN/Data/User/text.wav.ord"));
    EXPECT_EQ(RunProgram({tool}, env).exitCode, 2);
}

// The tool says why it cannot analyse a file, once, as the editor's view says it: for each kind
// of file the analyser refuses or stops on, with the default sound type, and for the partial
// tracker (type 4), which reads only plain PCM WAV files.
TEST(SampleAnalyzerTool, SaysWhyAFileCannotBeAnalysed)
{
    ScratchFolder scratch;
    const auto env = scratch.IsolatedEnvironment();
    const std::string tool = std::string(TESSARAN_BUILD_DIR) + "/tool_analyse_sample";
    const std::string sounds = scratch.File("sounds");
    fs::create_directories(sounds);
    std::vector<RefusedSound> cases = WriteRefusedSounds(sounds);
    // The partial tracker's own refusals: not a PCM WAV file, a WAV whose data ends before its
    // header says.
    const std::string cut = sounds + "/cut.wav";
    WritePcm16Wav(cut, Sine(440.0, 0.5));
    fs::resize_file(cut, fs::file_size(cut) / 2);
    const std::vector<RefusedSound> tracker = {
        {"type 4, not a wave", sounds + "/nan.wav", "nan.wav",
         "reads only WAV files of 8- or 16-bit PCM"},
        {"type 4, truncated", cut, "cut.wav", "it is truncated"},
    };
    for (const bool ownTracker : {false, true})
        for (const RefusedSound& sound : ownTracker ? tracker : cases) {
            SCOPED_TRACE(sound.kind);
            std::vector<std::string> args = {tool};
            if (ownTracker)
                args.insert(args.end(), {"--type", "4"});
            args.push_back(sound.path);
            const HostRunResult run = RunProgram(args, env);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err.rfind("tool_analyse_sample: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(sound.name), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(sound.says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "said once: " << run.err;
        }
}
