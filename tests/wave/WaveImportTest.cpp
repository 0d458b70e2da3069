// The wave import: the peak scan over the whole file, the window count, and reading that starts
// again from the beginning after the scan.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/sys/WaveIO.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/HostRun.h"
#include "WaveTestFiles.h"

using namespace wavetest;

namespace {

struct ImportResult
{
    bool ok = false;
    bool stereo = false;
    int rate = 0;
    int windows = 0;
    double peak = -1.0;
};

ImportResult Import(CWaveIO& io, const std::string& path, int window, int hop,
                    std::vector<double>& left, std::vector<double>& right)
{
    ImportResult r;
    r.ok = io.ImportWaveFile(path.c_str(), window, hop, left, right, r.stereo, r.rate, r.windows,
                             r.peak);
    return r;
}

} // namespace

// The peak is the largest |sample| of any channel anywhere in the file (the right channel only
// counts for stereo files), and the count is every window ReadBlock will give.
TEST(WaveImport, ScansPeakAndCountsWindows)
{
    ScratchFolder dir;
    struct Case
    {
        const char* name;
        Bytes file;
        int window, hop;
        bool stereo;
        int rate;
        int windows;
        double peak;
    };
    // 16-bit stereo, loudest sample on the right channel in the last frame.
    std::vector<int16_t> stereo16;
    for (int n = 0; n < 1000; ++n) {
        stereo16.push_back(static_cast<int16_t>(n));
        stereo16.push_back(static_cast<int16_t>(-n));
    }
    stereo16.back() = -24576;
    // 16-bit stereo, loudest sample on the left channel in the first frame.
    std::vector<int16_t> first16 = {16384, 0, 100, 200, -300, 400};
    const Case cases[] = {
        {"stereo16", PcmWave(2, 44100, 16, Samples16(stereo16)), 64, 16, true, 44100,
         (1000 + 15) / 16 + 4, 0.75},
        {"first16", PcmWave(2, 22050, 16, Samples16(first16)), 8, 2, true, 22050, 2 + 4, 0.5},
        {"mono8", PcmWave(1, 8000, 8, Bytes{128, 255, 140, 130, 128}), 4, 4, false, 8000, 2 + 1,
         0.9921875},
        {"mono8Bottom", PcmWave(1, 8000, 8, Bytes{128, 0, 128}), 4, 1, false, 8000, 3 + 4, 1.0},
        {"empty", PcmWave(2, 44100, 16, Bytes{}), 4, 2, true, 44100, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".wav");
        ASSERT_TRUE(WriteFile(path, c.file));
        auto io = std::make_unique<CWaveIO>();
        std::vector<double> left(static_cast<size_t>(c.window)),
            right(static_cast<size_t>(c.window));
        const ImportResult r = Import(*io, path, c.window, c.hop, left, right);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.stereo, c.stereo);
        EXPECT_EQ(r.rate, c.rate);
        EXPECT_EQ(r.windows, c.windows);
        EXPECT_EQ(r.peak, c.peak);
        EXPECT_EQ(io->GetPath(), path);
        EXPECT_STREQ(io->GetFileTitle(), (std::string(c.name) + ".wav").c_str());

        // After the scan the file reads again from its start: the same number of windows.
        int again = 0;
        while (io->ReadImportBlock())
            ++again;
        EXPECT_EQ(again, c.windows);
        io->CloseImport();
        EXPECT_FALSE(io->ReadImportBlock());
    }
}

// A stereo file's right channel counts for the peak on its own, and the windows read after the
// scan start from the zero window again.
TEST(WaveImport, PeakIncludesTheRightChannel)
{
    ScratchFolder dir;
    const std::string path = dir.File("quiet-left.wav");
    ASSERT_TRUE(WriteFile(path, PcmWave(2, 44100, 16, Samples16({100, -16384, 50, 8192}))));
    auto io = std::make_unique<CWaveIO>();
    std::vector<double> left(4), right(4);
    const ImportResult r = Import(*io, path, 4, 2, left, right);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.peak, 0.5);
    // The first window after the scan is the zero window, then the data, oldest first.
    ASSERT_TRUE(io->ReadImportBlock());
    EXPECT_EQ(left[0], 0.0);
    ASSERT_TRUE(io->ReadImportBlock());
    EXPECT_EQ(left[2], 100 / 32768.0);
    EXPECT_EQ(right[2], -0.5);
    EXPECT_EQ(right[3], 0.25);
}

// Files the reader refuses fail the import with nothing to read; the counts come back zero.
TEST(WaveImport, RefusedFilesFail)
{
    ScratchFolder dir;
    Bytes shortFmt;
    Bytes fmt = FmtBody(1, 2, 44100, 16);
    fmt.resize(12);
    PutChunk(shortFmt, "fmt ", fmt);
    PutChunk(shortFmt, "data", Bytes(8, 0));
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"pcm24.wav", PcmWave(2, 44100, 24, Bytes(12, 0))},
        {"shortfmt.wav", Riff(shortFmt)},
        {"text.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '\n'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFile(path, c.bytes));
        auto io = std::make_unique<CWaveIO>();
        std::vector<double> left(8), right(8);
        const ImportResult r = Import(*io, path, 8, 4, left, right);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.windows, 0);
        EXPECT_EQ(r.peak, 0.0);
        EXPECT_FALSE(io->ReadImportBlock());
    }
    auto io = std::make_unique<CWaveIO>();
    std::vector<double> left(8), right(8);
    EXPECT_FALSE(Import(*io, dir.File("absent.wav"), 8, 4, left, right).ok);
}

// "Import wave file...": a chosen file is imported; a cancelled dialog imports nothing.
TEST(WaveImport, ThroughTheDialog)
{
    TempDataFolder data;
    ScriptedFileDialogs dialogs;
    const std::string path = data.Root() + "/voice.wav";
    ASSERT_TRUE(WriteFile(path, PcmWave(1, 16000, 16, Samples16({8192, -4096, 0, 0}))));
    auto io = std::make_unique<CWaveIO>();
    std::vector<double> left(4), right(4);
    bool stereo = true;
    int rate = 0;
    int windows = -1;
    double peak = -1.0;

    dialogs.QueueCancel();
    EXPECT_FALSE(io->ImportWave(4, 2, left, right, stereo, rate, windows, peak));
    EXPECT_FALSE(io->ReadImportBlock());

    dialogs.QueueChoice(path);
    ASSERT_TRUE(io->ImportWave(4, 2, left, right, stereo, rate, windows, peak));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].title, "Import wave file...");
    EXPECT_FALSE(stereo);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(windows, 2 + 2);
    EXPECT_EQ(peak, 0.25);
    EXPECT_STREQ(io->GetFileTitle(), "voice.wav");
    ASSERT_TRUE(io->ReadImportBlock());
    ASSERT_TRUE(io->ReadImportBlock());
    EXPECT_EQ(left[2], 0.25);
    EXPECT_EQ(right[3], -0.125);
    io->CloseImport();
}
