// Reading wave files in sliding windows: accepted and refused files, the windows and their
// samples, and the RIFF chunk reader underneath.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/sys/RiffReader.h"
#include "common/sys/WaveFile.h"
#include "support/HostRun.h"
#include "WaveTestFiles.h"

using namespace wavetest;

namespace {

// One slot of a window as the tests see it; a mono file's sample shows up in both fields.
struct Frame
{
    double left;
    double right;
};

class WaveRead : public ::testing::Test
{
protected:
    // Writes the bytes into the scratch folder and returns the path; a failed write is recorded as
    // a test failure, but the path is still returned, so the case goes on and fails later at
    // opening.
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        const std::string path = mDir.File(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // Opens the file and collects every window ReadBlock gives.
    std::vector<std::vector<Frame>> ReadAll(const std::string& path, int window, int hop,
                                            bool* stereoOut = nullptr, int* rateOut = nullptr)
    {
        // Filled with -7, a value no sample conversion here produces, so a slot the reader leaves
        // unwritten shows up instead of passing as zero padding.
        std::vector<double> left(window, -7.0);
        std::vector<double> right(window, -7.0);
        bool stereo = false;
        int rate = 0;
        CWaveFile file;
        // Open returns 0 on success; after a refusal the loop below still runs, and ReadBlock
        // gives nothing.
        EXPECT_EQ(file.Open(path.c_str(), window, hop, left, right, stereo, rate), 0);
        std::vector<std::vector<Frame>> windows;
        // ReadBlock refills the same left and right arrays handed to Open, so each window is
        // copied out before the next call overwrites it.
        while (file.ReadBlock()) {
            std::vector<Frame> w;
            for (int i = 0; i < window; ++i)
                w.push_back({left[i], right[i]});
            windows.push_back(w);
            // Stops a reader that never reports the end from hanging the test; the window-count
            // assertions then fail.
            if (windows.size() > 100000)
                break;
        }
        file.Close();
        if (stereoOut)
            *stereoOut = stereo;
        if (rateOut)
            *rateOut = rate;
        return windows;
    }

    ScratchFolder mDir;
};

} // namespace

// Refused files give the reader's code from OpenRiff and "refused" (1) from Open; files that
// only look odd (padding, trailing chunks, a RIFF size past the end) are read.
TEST_F(WaveRead, AcceptsAndRefusesFilesWithTheirCodes)
{
    const Bytes someData = Samples16({1, 2, 3, 4});
    // Builds a RIFF WAVE file from the given fmt body followed by the four-sample data chunk, so
    // these cases differ only in their fmt chunk; storedSize is passed on to PutChunk for that
    // chunk.
    auto withFmt = [&](const Bytes& fmtBody, int64_t storedSize = -1) {
        Bytes c;
        PutChunk(c, "fmt ", fmtBody, storedSize);
        PutChunk(c, "data", someData);
        return Riff(c);
    };
    // A fmt body cut to 14 bytes, under the 16 a PCM format needs, is reported as kWaveNotWave.
    Bytes fmt14 = FmtBody(1, 2, 44100, 16);
    fmt14.resize(14);
    // Format 3 with an 18-byte body whose extra-size field is 0 passes OpenRiff but is refused by
    // Open; with the bare 16-byte body the same format gives kWaveBadFormat instead.
    Bytes floatFmt18 = FmtBody(3, 2, 44100, 32);
    Put16(floatFmt18, 0);
    Bytes extensibleTooShort = FmtBody(0xFFFE, 2, 44100, 16);
    Put16(extensibleTooShort, 22); // claims 22 extra bytes, the chunk holds none
    // No data chunk at all: OpenRiff still returns 0, and only Open refuses.
    Bytes noData;
    PutChunk(noData, "fmt ", FmtBody(1, 2, 44100, 16));
    PutChunk(noData, "junk", Bytes{1, 2, 3});
    Bytes noFmt;
    PutChunk(noFmt, "data", someData);
    // The data chunk claims 4000 bytes while the file holds only 8 of them; OpenRiff accepts this,
    // and Open refuses it.
    Bytes dataPastEnd;
    PutChunk(dataPastEnd, "fmt ", FmtBody(1, 2, 44100, 16));
    PutChunk(dataPastEnd, "data", someData, 4000);
    // The fmt header is there, its 16 bytes are not.
    Bytes cutFmtInner;
    // Only the header and 4 of the 16 announced bytes are written, which is reported as
    // kWaveBadFormat, not kWaveNotWave.
    PutTag(cutFmtInner, "fmt ");
    Put32(cutFmtInner, 16);
    cutFmtInner.insert(cutFmtInner.end(), {1, 0, 2, 0});
    const Bytes cutFmt = Riff(cutFmtInner);
    // Each odd-sized chunk (LIST with 5 bytes, "abc " with 1) is followed by a pad byte, and
    // further chunks come after data; the reader must step over the pads to find fmt and data, and
    // the file is accepted.
    Bytes padded;
    PutChunk(padded, "LIST", Bytes{'I', 'N', 'F', 'O', 'x'}); // odd size: one pad byte
    PutChunk(padded, "fmt ", FmtBody(1, 2, 44100, 16));
    PutChunk(padded, "abc ", Bytes{9}); // odd again
    PutChunk(padded, "data", someData);
    PutChunk(padded, "zzzz", Bytes{1, 2});
    Bytes riffSizePastEnd = PcmWave(2, 44100, 16, someData);
    // Bytes 4 to 7 are the little-endian RIFF size; setting its two low bytes to 0xFF makes the
    // stated size at least 65535, far beyond this short file, which is still read.
    riffSizePastEnd[4] = 0xFF;
    riffSizePastEnd[5] = 0xFF;
    // A complete extensible fmt of 40 bytes: the 16-byte base, the 2-byte extra-size field saying
    // 22, and 22 zero bytes. It passes OpenRiff and is refused by Open.
    Bytes extensibleFmt = FmtBody(0xFFFE, 2, 44100, 16);
    Put16(extensibleFmt, 22);
    extensibleFmt.resize(extensibleFmt.size() + 22, 0);

    struct Case
    {
        const char* name;
        Bytes bytes;
        int riffCode;
        int openCode;
    };
    // riffCode is what OpenRiff returns and openCode what Open returns, with 0 meaning accepted;
    // every case from floatFormat on passes OpenRiff and is refused only by Open.
    const Case cases[] = {
        {"pcm16stereo", PcmWave(2, 44100, 16, someData), 0, 0},
        {"pcm8mono", PcmWave(1, 22050, 8, Bytes{128, 129}), 0, 0},
        {"paddedChunks", Riff(padded), 0, 0},
        {"riffSizePastEnd", riffSizePastEnd, 0, 0},
        {"empty", Bytes{}, CWaveFile::kWaveNotWave, 1},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
         CWaveFile::kWaveNotWave, 1},
        {"rifx",
         [&] {
             Bytes b = PcmWave(2, 44100, 16, someData);
             // Turns the leading tag into "RIFX", so the file no longer starts with "RIFF".
             b[3] = 'X';
             return b;
         }(),
         CWaveFile::kWaveNotWave, 1},
        {"aviForm", Riff(Bytes{}, "AVI "), CWaveFile::kWaveNotWave, 1},
        {"riffSizeBelowFour",
         [] {
             Bytes b;
             PutTag(b, "RIFF");
             // A RIFF size of 2 cannot even hold the four-byte form type that follows it.
             Put32(b, 2);
             PutTag(b, "WAVE");
             return b;
         }(),
         CWaveFile::kWaveNotWave, 1},
        {"noFmt", Riff(noFmt), CRiffReader::kChunkNotFound, 1},
        {"fmtShorterThan16", withFmt(fmt14), CWaveFile::kWaveNotWave, 1},
        {"fmtCutShort", cutFmt, CWaveFile::kWaveBadFormat, 1},
        {"nonPcmWithoutExtraSize", withFmt(FmtBody(3, 2, 44100, 32)), CWaveFile::kWaveBadFormat, 1},
        {"extraPastFmtChunk", withFmt(extensibleTooShort), CWaveFile::kWaveNotWave, 1},
        {"floatFormat", withFmt(floatFmt18), 0, 1},
        {"extensibleFormat", withFmt(extensibleFmt), 0, 1},
        {"pcm24", PcmWave(2, 44100, 24, Bytes(12, 0)), 0, 1},
        {"pcm32", PcmWave(2, 44100, 32, Bytes(16, 0)), 0, 1},
        {"threeChannels", PcmWave(3, 44100, 16, Bytes(12, 0)), 0, 1},
        {"zeroChannels", withFmt(FmtBody(1, 0, 44100, 16)), 0, 1},
        {"blockAlignLies", withFmt(FmtBody(1, 2, 44100, 16, 1)), 0, 1},
        {"rateZero", withFmt(FmtBody(1, 2, 0, 16)), 0, 1},
        {"noDataChunk", Riff(noData), 0, 1},
        {"dataPastEndOfFile", Riff(dataPastEnd), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(std::string(c.name) + ".wav", c.bytes);
        CWaveFile file;
        EXPECT_EQ(file.OpenRiff(path.c_str()), c.riffCode);
        // The same object goes on to Open, so Close must leave it ready to open again.
        file.Close();
        std::vector<double> left(8), right(8);
        bool stereo = false;
        int rate = 0;
        // Window 8, hop 4 and arrays of 8 are sizes that RefusesWindowsItCannotMake does not
        // refuse, so only the file decides this result.
        EXPECT_EQ(file.Open(path.c_str(), 8, 4, left, right, stereo, rate), c.openCode);
        if (c.openCode != 0) {
            EXPECT_FALSE(file.ReadBlock()) << "a refused file delivers nothing";
        }
        file.Close();
    }
}

TEST_F(WaveRead, MissingFileAndFolderDoNotOpen)
{
    CWaveFile file;
    EXPECT_EQ(file.OpenRiff(mDir.File("absent.wav").c_str()), CWaveFile::kWaveCannotOpen);
    // A folder path fails the same way as an absent file.
    EXPECT_EQ(file.OpenRiff(mDir.Path().c_str()), CWaveFile::kWaveCannotOpen);
    std::vector<double> left(4), right(4);
    bool stereo = false;
    int rate = 0;
    // Open reports 1 for any refusal, while the reader's own code stays available through
    // LastResult.
    EXPECT_EQ(file.Open(mDir.File("absent.wav").c_str(), 4, 2, left, right, stereo, rate), 1);
    EXPECT_EQ(file.LastResult(), CWaveFile::kWaveCannotOpen);
}

// Window and hop sizes the window buffer cannot be made from, and arrays shorter than a window.
TEST_F(WaveRead, RefusesWindowsItCannotMake)
{
    const std::string path = Put("ok.wav", PcmWave(2, 44100, 16, Samples16({1, 2})));
    struct Case
    {
        int window, hop, arrayLength;
    };
    // Window 0, hop 0, a negative hop, a hop longer than the window, arrays one short of the
    // window, a negative window, and a window of 2^30, far beyond the 8-element arrays; each of
    // them gives kWaveNoMemory.
    const Case cases[] = {{0, 1, 8}, {8, 0, 8},  {8, -1, 8},       {4, 8, 8},
                          {8, 4, 7}, {-8, 4, 8}, {1 << 30, 256, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window << "/" << c.hop << "/" << c.arrayLength);
        std::vector<double> left(c.arrayLength), right(c.arrayLength);
        bool stereo = false;
        int rate = 0;
        CWaveFile file;
        EXPECT_EQ(file.Open(path.c_str(), c.window, c.hop, left, right, stereo, rate),
                  CWaveFile::kWaveNoMemory);
        EXPECT_FALSE(file.ReadBlock());
    }
}

// The 8-bit offset format: 128 is silence, 255 the largest value, 0 is -1; a mono sample is
// delivered on both channels.
TEST_F(WaveRead, EightBitMonoConvertsOnBothChannels)
{
    const std::string path = Put("mono8.wav", PcmWave(1, 8000, 8, Bytes{128, 255, 0, 64}));
    bool stereo = true;
    int rate = 0;
    // Window and hop of 4 over 4 frames give one data window plus the leading zero window, two in
    // all.
    const auto windows = ReadAll(path, 4, 4, &stereo, &rate);
    EXPECT_FALSE(stereo);
    EXPECT_EQ(rate, 8000);
    ASSERT_EQ(windows.size(), 2u);
    for (const Frame& f : windows[0]) {
        EXPECT_EQ(f.left, 0.0) << "8-bit silence is 128, not a zero byte";
        EXPECT_EQ(f.right, 0.0);
    }
    // (255 - 128) / 128 = 0.9921875, (0 - 128) / 128 = -1 and (64 - 128) / 128 = -0.5.
    const double expected[] = {0.0, 0.9921875, -1.0, -0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(windows[1][i].left, expected[i]);
        EXPECT_EQ(windows[1][i].right, expected[i]);
    }
}

TEST_F(WaveRead, SixteenBitStereoScalesByTwoToTheMinus15)
{
    const std::string path =
        Put("s16.wav", PcmWave(2, 48000, 16, Samples16({-32768, 32767, 16384, -1})));
    bool stereo = false;
    int rate = 0;
    // Two stereo frames with window 2 and hop 1 give ceil(2/1) + 2/1 = 4 windows, and window 2
    // covers frames 0 and 1 exactly.
    const auto windows = ReadAll(path, 2, 1, &stereo, &rate);
    EXPECT_TRUE(stereo);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(windows.size(), 4u);
    // -32768 / 32768 is exactly -1, while 32767 stays just under 1.
    EXPECT_EQ(windows[2][0].left, -1.0);
    EXPECT_EQ(windows[2][0].right, 32767.0 / 32768.0);
    EXPECT_EQ(windows[2][1].left, 0.5);
    EXPECT_EQ(windows[2][1].right, -1.0 / 32768.0);
}

// Window k holds the frames k*hop - window ... k*hop - 1 of the file, oldest first, zeros before
// the start and after the end: the first window is all zeros and the last ones run into zeros.
// Holds for mono and stereo, 8 and 16 bits, data lengths that are not whole hops, and windows
// that are not whole hops.
TEST_F(WaveRead, WindowsSlideOverTheFileOldestFirst)
{
    struct Case
    {
        int channels, bits, frames, window, hop;
    };
    const Case cases[] = {
        {2, 16, 6, 4, 2},  {2, 16, 7, 4, 2},     {1, 16, 100, 16, 4}, {1, 8, 33, 8, 8},
        {2, 8, 50, 12, 3}, {2, 16, 0, 4, 2},     {1, 16, 1, 1, 1},    {2, 16, 41, 10, 4},
        {1, 8, 29, 7, 3},  {2, 16, 300, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << "ch " << c.bits << "bit " << c.frames
                                          << " frames, window " << c.window << " hop " << c.hop);
        // Frame n, channel ch gets a distinct value.
        auto value = [&](int n, int ch) { return (n * 2 + ch) % 100 + 1; };
        Bytes data;
        for (int n = 0; n < c.frames; ++n) {
            for (int ch = 0; ch < c.channels; ++ch) {
                if (c.bits == 8)
                    data.push_back(static_cast<uint8_t>(128 + value(n, ch)));
                else
                    Put16(data, static_cast<uint16_t>(value(n, ch) * 256));
            }
        }
        // A value v is written as 128 + v in 8 bits and read back as v / 128; in 16 bits it is
        // written as v * 256 and read back as v * 256 / 32768.
        const double unit = c.bits == 8 ? 1.0 / 128.0 : 256.0 / 32768.0;
        const std::string path = Put("w.wav", PcmWave(c.channels, 44100, c.bits, data));
        const auto windows = ReadAll(path, c.window, c.hop);

        // The window count is ceil(frames / hop) plus window / hop rounded down. For 29 frames,
        // window 7 and hop 3 that is 10 + 2 = 12, and the last window, 11, covers frames 26 to 32,
        // which still holds the final three; 0 frames leave just the 2 all-zero windows.
        const int dataHops = (c.frames + c.hop - 1) / c.hop;
        ASSERT_EQ(static_cast<int>(windows.size()), dataHops + c.window / c.hop);
        for (size_t k = 0; k < windows.size(); ++k) {
            for (int i = 0; i < c.window; ++i) {
                // n is the file frame behind slot i of window k; when it is negative or past the
                // end, the slot must read as zero.
                const int n = static_cast<int>(k) * c.hop - c.window + i;
                const bool inside = n >= 0 && n < c.frames;
                const double l = inside ? value(n, 0) * unit : 0.0;
                const double r = inside ? value(n, c.channels == 2 ? 1 : 0) * unit : 0.0;
                ASSERT_EQ(windows[k][i].left, l) << "window " << k << " frame " << i;
                ASSERT_EQ(windows[k][i].right, r) << "window " << k << " frame " << i;
            }
        }
    }
}

// A data chunk of an odd byte count ends in half a frame: the missing byte reads as zero and
// nothing beyond the chunk (its pad byte, the next chunk) is read as sample data.
TEST_F(WaveRead, OddDataChunkStopsAtItsEnd)
{
    Bytes chunks;
    PutChunk(chunks, "fmt ", FmtBody(1, 1, 44100, 16));
    // Three bytes make one 16-bit sample, 0x4000, plus the low byte of a second; the bytes of the
    // tail chunk must not complete it.
    PutChunk(chunks, "data", Bytes{0x00, 0x40, 0x7F});
    PutChunk(chunks, "tail", Bytes{0x11, 0x22, 0x33, 0x44});
    const auto windows = ReadAll(Put("odd.wav", Riff(chunks)), 4, 4);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1][0].left, 0.5);
    // The second sample's missing high byte reads as zero, which leaves 0x007F.
    EXPECT_EQ(windows[1][1].left, 0x7F / 32768.0);
    EXPECT_EQ(windows[1][2].left, 0.0);
    EXPECT_EQ(windows[1][3].left, 0.0);
}

TEST_F(WaveRead, CloseEndsTheWindowsAndReopeningStartsOver)
{
    const std::string path = Put("r.wav", PcmWave(1, 44100, 16, Samples16({100, 200, 300, 400})));
    std::vector<double> left(2), right(2);
    bool stereo = false;
    int rate = 0;
    CWaveFile file;
    ASSERT_EQ(file.Open(path.c_str(), 2, 2, left, right, stereo, rate), 0);
    // With window and hop of 2, the first read is the zero window and the second holds frames 0
    // and 1.
    ASSERT_TRUE(file.ReadBlock());
    ASSERT_TRUE(file.ReadBlock());
    EXPECT_EQ(left[0], 100 / 32768.0);
    file.Close();
    EXPECT_FALSE(file.ReadBlock());
    // Reopening starts over: two reads are needed again to reach the first frames.
    ASSERT_EQ(file.Open(path.c_str(), 2, 2, left, right, stereo, rate), 0);
    ASSERT_TRUE(file.ReadBlock());
    ASSERT_TRUE(file.ReadBlock());
    EXPECT_EQ(left[0], 100 / 32768.0);
    EXPECT_EQ(left[1], 200 / 32768.0);
}

// The chunk reader skips chunks with their pad bytes, stays inside the parent and reports a
// chunk it cannot find.
TEST(RiffReader, FindsChunksAcrossPadBytesInsideTheParent)
{
    ScratchFolder dir;
    Bytes inner;
    PutChunk(inner, "one ", Bytes{1, 2, 3});
    PutChunk(inner, "two ", Bytes{4, 5});
    // The layout is the 12-byte RIFF header, then "one " at offset 12 (8 header bytes, 3 data
    // bytes, 1 pad byte), then "two " at 24 with its data at 32, and "out " behind the RIFF chunk.
    Bytes file = Riff(inner, "TEST");
    PutChunk(file, "out ", Bytes{6}); // behind the RIFF chunk
    const std::string path = dir.File("t.riff");
    ASSERT_TRUE(WriteFile(path, file));

    CRiffReader riff;
    ASSERT_TRUE(riff.Open(path.c_str()));
    // FileSize counts every byte written, including the chunk behind the RIFF chunk.
    EXPECT_EQ(riff.FileSize(), static_cast<int64_t>(file.size()));
    CRiffReader::Chunk top;
    // With no parent given, Descend reads the top chunk and leaves the position just after its
    // form type, at 12.
    ASSERT_EQ(riff.Descend(top), CRiffReader::kOk);
    EXPECT_EQ(top.id, CRiffReader::Tag("RIFF"));
    EXPECT_EQ(top.formType, CRiffReader::Tag("TEST"));
    EXPECT_EQ(riff.Tell(), 12);

    CRiffReader::Chunk two;
    ASSERT_EQ(riff.Descend(two, &top, CRiffReader::Tag("two ")), CRiffReader::kOk);
    EXPECT_EQ(two.size, 2u);
    EXPECT_EQ(two.dataOffset, 12 + 8 + 4 + 8);
    uint8_t bytes[2] = {};
    EXPECT_EQ(riff.Read(bytes, 2), 2u);
    EXPECT_EQ(bytes[0], 4);

    // Reading "two " left the position past that chunk, so the search for "one " must start again
    // at the first child.
    ASSERT_TRUE(riff.Seek(12));
    CRiffReader::Chunk one;
    ASSERT_EQ(riff.Descend(one, &top, CRiffReader::Tag("one ")), CRiffReader::kOk);
    EXPECT_EQ(riff.Ascend(one), CRiffReader::kOk);
    EXPECT_EQ(riff.Tell(), 12 + 8 + 4) << "ascending passes the pad byte";

    ASSERT_TRUE(riff.Seek(12));
    CRiffReader::Chunk out;
    EXPECT_EQ(riff.Descend(out, &top, CRiffReader::Tag("out ")), CRiffReader::kChunkNotFound)
        << "a chunk behind the parent is not inside it";
    ASSERT_TRUE(riff.Seek(12));
    EXPECT_EQ(riff.Descend(out, nullptr, CRiffReader::Tag("out ")), CRiffReader::kOk)
        << "without a parent the search runs on to the end of the file";
    // "out " is the file's last chunk: its 8-byte header is followed by 1 data byte and 1 pad
    // byte, so its data sits 2 bytes before the end.
    EXPECT_EQ(out.dataOffset, static_cast<int64_t>(file.size()) - 2);
    ASSERT_TRUE(riff.Ascend(out) == CRiffReader::kOk);
    EXPECT_EQ(riff.Descend(out), CRiffReader::kCannotRead) << "end of file";
}
