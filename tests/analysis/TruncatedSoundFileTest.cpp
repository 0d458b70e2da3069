// Sound files whose data ends before their headers say: every sound type refuses them as
// truncated, with one message, and the part, its program and the data folder stay as they were;
// complete files of the same containers, with chunks after their data and in other sample
// formats, are read whole.
#include "AnalysisFixture.h"
#include "analysis/SMSAnalyzer.h"
#include "analysis/SoundFileRefusal.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kCutRate = 44100;
constexpr int kCutFrames = 2 * kCutRate;

// A 440 Hz sine at half scale, the same in every channel.
std::vector<float> CutSine(int frames, int channels)
{
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (size_t i = 0; i < out.size(); ++i) {
        const auto frame = static_cast<double>(i / static_cast<size_t>(channels));
        out[i] =
            static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 440.0 * frame / kCutRate));
    }
    return out;
}

// Two seconds written through the sound-file library; with `text`, a title and a comment the
// library writes after the data (a WAV file's LIST chunk, an AIFF file's NAME and ANNO).
void WriteContainer(const std::string& path, int format, int channels, bool text = false)
{
    SF_INFO info{};
    info.samplerate = kCutRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    const std::vector<float> samples = CutSine(kCutFrames, channels);
    sf_writef_float(file, samples.data(), kCutFrames);
    if (text) {
        sf_set_string(file, SF_STR_TITLE, "a title after the samples");
        sf_set_string(file, SF_STR_COMMENT, "and a comment of odd length");
    }
    ASSERT_EQ(sf_close(file), 0);
}

struct Container
{
    const char* file;
    int format;
    int channels;
    bool pcmWave; // 8- or 16-bit PCM WAV, which the own partial tracker (type 4) reads
};

const Container kContainers[] = {
    {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true},
    {"big-endian.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, false},
    {"stereo-u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true},
    {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false},
    {"ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, false},
    {"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, false},
    {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, false},
    {"little-endian.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1, false},
    {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, false},
    {"pcm16.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, false},
    {"pcm16.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, false},
    {"pcm16.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, false},
    {"little-endian.au", SF_FORMAT_AU | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 1, false},
    {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, false},
};

// Every file below a folder (relative paths) with its size.
std::map<std::string, uintmax_t> FilesOf(const std::string& root)
{
    std::map<std::string, uintmax_t> files;
    if (fs::exists(root))
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), root).string()] = entry.file_size();
    return files;
}

class TruncatedSoundFile : public analysistest::PartFixture
{
protected:
    bool StartOn(const std::string& path, int soundType)
    {
        mAnalyzer->SetSoundType(soundType);
        mDialogs.QueueChoice(path);
        return mAnalyzer->Start(10);
    }

    std::unique_ptr<CSMSAnalyzer> mAnalyzer = std::make_unique<CSMSAnalyzer>();
};
} // namespace

// Each sound type refuses a file that ends before its header says, in every container whose
// header says how long its data is (and FLAC, whose frames end early): one message, the file
// named with the truncated refusal's words; nothing runs, and the part, its program, the data
// folder and the last analysis's frames are those of the sound analysed before. The first file
// is the WAV of the report: 1,000 of the 88,200 samples its header announces.
TEST_F(TruncatedSoundFile, RefusedAsTruncatedByEverySoundType)
{
    const std::string tone = mSounds + "tone.wav";
    WriteContainer(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    ASSERT_TRUE(StartOn(tone, CSMSAnalyzer::kHarmonicI));
    while (mAnalyzer->ProcessSlice()) { }
    mAnalyzer->ImportResult(*mPi, 0);
    ASSERT_TRUE(Part().HasData());
    const int partFrames = Part().GetFrameCount();
    const std::string partName = Part().GetName();
    const std::string source = SourceName();
    const int frames = mAnalyzer->GetFrameCount();
    const auto files = FilesOf(mFolder.DataFolder());

    struct Cut
    {
        std::string path;
        bool pcmWave;
    };
    std::vector<Cut> cuts;
    const std::string reported = mSounds + "reported.wav";
    ASSERT_TRUE(WriteLongPcm16WavFile(reported, 88200, kCutRate, CutSine(1000, 1)));
    fs::resize_file(reported, 44 + 2 * 1000);
    cuts.push_back({reported, true});
    for (const Container& c : kContainers) {
        const std::string path = mSounds + "cut-" + c.file;
        WriteContainer(path, c.format, c.channels);
        fs::resize_file(path, fs::file_size(path) / 3);
        cuts.push_back({path, c.pcmWave});
    }

    RecordingMessageSink sink;
    for (const Cut& cut : cuts) {
        const std::string name = fs::path(cut.path).filename().string();
        for (int type : {1, 2, 3, 4, 5, 6}) {
            // The own partial tracker reads PCM WAV files only: it refuses the others as such.
            if (type == CSMSAnalyzer::kPartialTracks && !cut.pcmWave)
                continue;
            SCOPED_TRACE(testing::Message() << name << ", type " << type);
            sink.messages.clear();
            EXPECT_FALSE(StartOn(cut.path, type));
            EXPECT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(mAnalyzer->GetRefusal(), CSoundFileRefusal::Truncated(name));
            if (!sink.messages.empty()) {
                EXPECT_EQ(sink.messages[0].text, mAnalyzer->GetRefusal());
            }
            EXPECT_FALSE(mAnalyzer->IsRunning());
            EXPECT_FALSE(mAnalyzer->ProcessSlice());
            mAnalyzer->ImportResult(*mPi, 0);
            EXPECT_EQ(Part().GetFrameCount(), partFrames);
            EXPECT_EQ(Part().GetName(), partName);
            EXPECT_EQ(SourceName(), source);
            EXPECT_EQ(FilesOf(mFolder.DataFolder()), files);
            if (type != CSMSAnalyzer::kPartialTracks) {
                EXPECT_EQ(mAnalyzer->GetFrameCount(), frames);
            }
        }
    }
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

// The same containers whole, and files whose chunks the check must walk past or leave alone, are
// read in full without a message: text chunks after the data, an odd-length chunk before it, a
// WAV of a stream whose data length was left open, Ogg Vorbis and CAF.
TEST_F(TruncatedSoundFile, CompleteFilesAreReadWhole)
{
    struct Whole
    {
        std::string path;
        int frames;
    };
    std::vector<Whole> wholes;
    for (const Container& c : kContainers) {
        wholes.push_back({mSounds + c.file, kCutFrames});
        WriteContainer(wholes.back().path, c.format, c.channels);
    }
    for (const auto& [file, format] : {std::pair{"text.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                       std::pair{"text.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                                       std::pair{"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                       std::pair{"pcm16.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16}}) {
        wholes.push_back({mSounds + file, kCutFrames});
        WriteContainer(wholes.back().path, format, 1, true);
    }
    // Byte by byte: a chunk of three bytes and its pad byte before the data, a LIST chunk after
    // it; and a stream's data length left as all ones.
    const std::vector<float> sine = CutSine(kCutRate, 1);
    const auto writeWav = [&](const std::string& path, std::uint32_t dataLength, bool chunks) {
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        const auto u16 = [&](std::uint16_t v) {
            out.put(static_cast<char>(v & 0xff));
            out.put(static_cast<char>(v >> 8));
        };
        const std::uint32_t bytes = 2 * static_cast<std::uint32_t>(sine.size());
        out.write("RIFF", 4);
        u32(4 + 24 + (chunks ? 12 + 12 : 0) + 8 + bytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(kCutRate);
        u32(2 * kCutRate);
        u16(2);
        u16(16);
        if (chunks) {
            out.write("junk", 4);
            u32(3);
            out.write("abc\0", 4);
        }
        out.write("data", 4);
        u32(dataLength);
        for (const float x : sine)
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767.0f))));
        if (chunks) {
            out.write("LIST", 4);
            u32(4);
            out.write("INFO", 4);
        }
    };
    wholes.push_back({mSounds + "chunks.wav", kCutRate});
    writeWav(wholes.back().path, 2 * kCutRate, true);
    wholes.push_back({mSounds + "stream.wav", kCutRate});
    writeWav(wholes.back().path, 0xffffffffu, false);

    RecordingMessageSink sink;
    for (const Whole& whole : wholes) {
        SCOPED_TRACE(whole.path);
        sink.messages.clear();
        ASSERT_TRUE(StartOn(whole.path, CSMSAnalyzer::kHarmonicII)) << mAnalyzer->GetRefusal();
        EXPECT_TRUE(sink.messages.empty());
        // The compressed formats end on a whole block of their own.
        const int read = mAnalyzer->GetSegment().GetAudio().GetSize();
        EXPECT_GE(read, whole.frames);
        EXPECT_LT(read, whole.frames + 4096);
    }
    EXPECT_EQ(mDialogs.Pending(), 0u);
}

// Files whose headers leave the length of their data open, as writers of streams leave them
// (they cannot go back to fill in the header when the stream ends), hold their data to the end
// of the file: every sound type analyses each as the same sound written with its lengths filled
// in. The WAV rows are also the own partial tracker's (type 4); the other containers it refuses
// as not PCM WAV either way.
TEST_F(TruncatedSoundFile, OpenLengthsAreAnalysedToTheEndOfTheFile)
{
    // Bytes set to all ones: `count` bytes, `offset` bytes after the first `tag` in the file.
    struct OpenField
    {
        const char* tag;
        int offset;
        int count;
    };
    struct OpenLength
    {
        const char* file;
        int format;
        bool pcmWave;
        std::vector<OpenField> fields;
    };
    const OpenLength openLengths[] = {
        {"riff-and-data.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         true,
         {{"RIFF", 4, 4}, {"data", 4, 4}}},
        {"data-only.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, {{"data", 4, 4}}},
        // The data chunk's 64-bit size follows its 16-byte identifier, which starts "data".
        {"data.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, false, {{"data", 16, 8}}},
        {"form-and-ssnd.aiff",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         false,
         {{"FORM", 4, 4}, {"SSND", 4, 4}}},
        {"data.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, false, {{".snd", 8, 4}}},
    };

    // What the part holds after a whole analysis (the second pass included) of the file, and the
    // frames the analysis read (none for type 4, which reads the file in windows).
    struct Analysed
    {
        std::string refusal;
        int framesRead = 0;
        int frames = 0;
        int partials = 0;
        int cents = 0;
        std::vector<float> levels;
        std::vector<float> frequencies;
    };
    const auto analyse = [&](int type, const std::string& path) {
        Analysed out;
        auto analyzer = std::make_unique<CSMSAnalyzer>();
        analyzer->SetSoundType(type);
        mDialogs.QueueChoice(path);
        if (!analyzer->Start(10)) {
            out.refusal = analyzer->GetRefusal();
            return out;
        }
        while (analyzer->ProcessSlice()) { }
        if (analyzer->StartSecondPass(10))
            while (analyzer->ProcessSlice()) { }
        analyzer->ImportResult(*mPi, 0);
        if (type != CSMSAnalyzer::kPartialTracks)
            out.framesRead = analyzer->GetSegment().GetAudio().GetSize();
        CResynator& part = Part();
        out.frames = part.GetFrameCount();
        out.partials = part.GetPartialCount();
        out.cents = 100 * part.GetRootKey() + part.GetFineTune();
        for (int slot = 1; slot < out.partials; ++slot)
            for (int f = 0; f < out.frames; ++f) {
                out.levels.push_back(part.GetPartialLevel(slot, f));
                out.frequencies.push_back(part.GetPartialFrequency(slot, f));
            }
        return out;
    };

    RecordingMessageSink sink;
    for (const OpenLength& open : openLengths) {
        const std::string filled = mSounds + "filled-" + open.file;
        const std::string opened = mSounds + "open-" + open.file;
        WriteContainer(filled, open.format, 1);
        std::vector<uint8_t> bytes = ReadFileBytes(filled);
        for (const OpenField& field : open.fields) {
            const auto tag = std::search(bytes.begin(), bytes.end(), field.tag, field.tag + 4);
            const auto at = static_cast<size_t>(tag - bytes.begin() + field.offset);
            ASSERT_LE(at + static_cast<size_t>(field.count), bytes.size()) << field.tag;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), field.count, 0xff);
        }
        ASSERT_TRUE(WriteFileBytes(opened, bytes));

        for (int type : {1, 2, 3, 4, 5, 6}) {
            if (type == CSMSAnalyzer::kPartialTracks && !open.pcmWave)
                continue;
            SCOPED_TRACE(testing::Message() << open.file << ", type " << type);
            sink.messages.clear();
            const Analysed expected = analyse(type, filled);
            ASSERT_EQ(expected.refusal, "");
            const Analysed got = analyse(type, opened);
            EXPECT_TRUE(sink.messages.empty());
            EXPECT_EQ(got.refusal, "");
            if (!got.refusal.empty())
                continue;
            if (type != CSMSAnalyzer::kPartialTracks) {
                EXPECT_EQ(got.framesRead, kCutFrames);
            }
            ASSERT_GT(expected.frames, 0);
            EXPECT_EQ(got.frames, expected.frames);
            EXPECT_EQ(got.partials, expected.partials);
            EXPECT_EQ(got.cents, expected.cents);
            EXPECT_EQ(got.levels, expected.levels);
            EXPECT_EQ(got.frequencies, expected.frequencies);
        }
    }
    EXPECT_EQ(mDialogs.Pending(), 0u);
}
