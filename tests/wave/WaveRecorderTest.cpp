// The wave recorder: the record file's bytes, the samples as libsndfile reads them, the states
// and commands, the time text, the ring between the audio and user-interface threads, and
// write errors.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/sys/GlobalData.h"
#include "common/sys/WaveIO.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"
#include "support/alloc/AllocationCounter.h"
#include "support/HostRun.h"
#include "WaveTestFiles.h"

using namespace wavetest;

namespace {

struct SoundFile
{
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads a file through libsndfile; frames -1 when it does not open.
SoundFile ReadWithSndfile(const std::string& path, sf_count_t* frames)
{
    SoundFile out;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        *frames = -1;
        return out;
    }
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.samples.resize(static_cast<size_t>(info.frames * info.channels));
    *frames = sf_readf_short(f, out.samples.data(), info.frames);
    sf_close(f);
    return out;
}

// The recorder lives on the heap, as inside the editor host.
std::unique_ptr<CWaveIO> MakeRecorder()
{
    return std::make_unique<CWaveIO>();
}

// Feeds frames of a signal in host-sized blocks, flushing as the editor's idle tick would.
// value(n, ch) gives the float of frame n, channel ch.
template <class Value>
void Feed(CWaveIO& rec, int frames, Value value, int block = 128, int flushEvery = 8)
{
    std::vector<float> buffer(static_cast<size_t>(block) * 2);
    int done = 0;
    int calls = 0;
    while (done < frames) {
        const int n = frames - done < block ? frames - done : block;
        for (int i = 0; i < n; ++i) {
            buffer[2 * i] = value(done + i, 0);
            buffer[2 * i + 1] = value(done + i, 1);
        }
        rec.WriteBlock(buffer.data(), n);
        done += n;
        if (++calls % flushEvery == 0)
            rec.Flush();
    }
}

// A signal whose 16-bit value is known exactly: trunc(x * 32767) of a float x.
float Signal(int n, int ch)
{
    return static_cast<float>(std::sin(0.001 * n * (ch + 1)) * 0.9);
}
int16_t Expected(float x)
{
    return static_cast<int16_t>(x * 32767.0f);
}

class WaveRecorder : public ::testing::Test
{
protected:
    ScratchFolder mDir;
};

} // namespace

// One second at 44,100 Hz: 44 + 176,400 bytes, the exact header, the same samples through
// libsndfile, and the time text of one second. Host blocks of different sizes wrap the ring.
TEST_F(WaveRecorder, OneSecondGivesTheExactFileAndSamples)
{
    for (int block : {128, 384, 16384}) {
        SCOPED_TRACE(block);
        const std::string path = mDir.File("one" + std::to_string(block) + ".wav");
        auto rec = MakeRecorder();
        ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
        ASSERT_TRUE(rec->StartRecording());
        Feed(*rec, 44100, Signal, block, 16384 / block);
        EXPECT_STREQ(rec->GetTimeText(), "00:00:01.000");
        EXPECT_EQ(rec->RecordedFrames(), 44100);
        EXPECT_EQ(rec->DroppedFrames(), 0);
        ASSERT_TRUE(rec->StopRecording());
        EXPECT_STREQ(rec->GetTimeText(), "not recording");

        const Bytes file = ReadFile(path);
        ASSERT_EQ(file.size(), 176444u);
        const uint8_t header[44] = {'R', 'I', 'F',  'F',  0x34, 0xB1, 0x02, 0x00, 'W',  'A',  'V',
                                    'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                                    2,   0,   0x44, 0xAC, 0,    0,    0x10, 0xB1, 0x02, 0x00, 4,
                                    0,   16,  0,    'd',  'a',  't',  'a',  0x10, 0xB1, 0x02, 0x00};
        EXPECT_EQ(Get32(file, 4), 176436u);
        EXPECT_EQ(Get32(file, 40), 176400u);
        EXPECT_EQ(std::memcmp(file.data(), header, 44), 0);

        sf_count_t frames = 0;
        const SoundFile sound = ReadWithSndfile(path, &frames);
        ASSERT_EQ(frames, 44100);
        EXPECT_EQ(sound.rate, 44100);
        EXPECT_EQ(sound.channels, 2);
        for (int n = 0; n < 44100; ++n) {
            ASSERT_EQ(sound.samples[2 * n], Expected(Signal(n, 0))) << "frame " << n;
            ASSERT_EQ(sound.samples[2 * n + 1], Expected(Signal(n, 1))) << "frame " << n;
        }
    }
}

TEST_F(WaveRecorder, HeaderCarriesTheSampleRateOfTheFile)
{
    const std::string path = mDir.File("r.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 96000));
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 96000 / 2, Signal);
    EXPECT_STREQ(rec->GetTimeText(), "00:00:00.500");
    ASSERT_TRUE(rec->StopRecording());
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 44u + 48000u * 4u);
    EXPECT_EQ(Get32(file, 24), 96000u);
    EXPECT_EQ(Get32(file, 28), 384000u);
}

// Values beyond +-1.0 (and infinities) stay at +-32,767 instead of wrapping into the opposite
// sign; NaN records as 0; in range the product is truncated towards zero.
TEST_F(WaveRecorder, SamplesSaturateInsteadOfWrapping)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0},
        {0.5f, 16383},
        {-0.5f, -16383},
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.99999f, 32766},
        {1.5f, 32767},
        {-1.5f, -32767},
        {2.0f, 32767},
        {-3.0f, -32767},
        {1e9f, 32767},
        {-1e9f, -32767},
        {inf, 32767},
        {-inf, -32767},
        {std::nanf(""), 0},
        {1.0f / 32767.0f, 1},
        {-0.9f / 32767.0f, 0},
    };
    const std::string path = mDir.File("sat.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    for (const auto& c : cases) {
        const float frame[2] = {c.in, -c.in};
        rec->WriteBlock(frame, 1);
    }
    ASSERT_TRUE(rec->StopRecording());
    const Bytes file = ReadFile(path);
    const size_t count = sizeof cases / sizeof cases[0];
    ASSERT_EQ(file.size(), 44 + count * 4);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].in);
        EXPECT_EQ(static_cast<int16_t>(Get16(file, 44 + 4 * i)), cases[i].out);
        EXPECT_EQ(static_cast<int16_t>(Get16(file, 46 + 4 * i)),
                  std::isnan(cases[i].in) ? 0 : -cases[i].out);
    }
}

// The commands walk the states: closed -> recording (start opens the path), pause and resume,
// stop keeps the path, a restart replaces the file, a chosen file is open but not recording.
TEST_F(WaveRecorder, CommandsWalkTheStates)
{
    auto rec = MakeRecorder();
    const std::string defaultPath = rec->GetPath();
    ASSERT_GT(defaultPath.size(), 11u);
    EXPECT_EQ(defaultPath.substr(defaultPath.size() - 11), "/record.wav");
    EXPECT_STREQ(rec->GetFileTitle(), "record.wav");
    EXPECT_STREQ(rec->GetTimeText(), "not recording");
    EXPECT_FALSE(rec->IsOpen());
    EXPECT_FALSE(rec->StopRecording()) << "nothing to stop";
    rec->TogglePause();
    EXPECT_FALSE(rec->IsPaused()) << "pause does nothing while closed";

    // Start from closed records into the current path; here it is pointed into the test folder
    // first (the default path is covered with a data folder below).
    const std::string path = mDir.File("take.wav");
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->StopRecording());
    EXPECT_FALSE(rec->IsOpen());
    EXPECT_EQ(rec->GetPath(), path);
    EXPECT_STREQ(rec->GetFileTitle(), "take.wav");

    ASSERT_TRUE(rec->StartRecording());
    EXPECT_TRUE(rec->IsOpen());
    EXPECT_TRUE(rec->IsRecording());
    EXPECT_FALSE(rec->IsPaused());
    Feed(*rec, 4410, Signal);
    EXPECT_STREQ(rec->GetTimeText(), "00:00:00.100");

    rec->TogglePause();
    EXPECT_TRUE(rec->IsPaused());
    EXPECT_FALSE(rec->IsRecording());
    Feed(*rec, 4410, [](int, int) { return 0.75f; }); // offered while paused: not recorded
    EXPECT_STREQ(rec->GetTimeText(), "00:00:00.100") << "the time shows while paused";

    rec->TogglePause();
    EXPECT_FALSE(rec->IsPaused());
    EXPECT_TRUE(rec->IsRecording());
    Feed(*rec, 4410, [](int n, int ch) { return Signal(n + 4410, ch); });
    EXPECT_STREQ(rec->GetTimeText(), "00:00:00.200");

    ASSERT_TRUE(rec->StopRecording());
    EXPECT_FALSE(rec->IsOpen());
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_FALSE(rec->IsPaused());
    EXPECT_EQ(rec->GetPath(), path) << "stop keeps the path";
    EXPECT_STREQ(rec->GetTimeText(), "not recording");
    sf_count_t frames = 0;
    SoundFile sound = ReadWithSndfile(path, &frames);
    ASSERT_EQ(frames, 8820);
    for (int n = 0; n < 8820; ++n)
        ASSERT_EQ(sound.samples[2 * n], Expected(Signal(n, 0))) << "frame " << n;

    // A restart records over the same file from its beginning.
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 100, [](int, int) { return 0.25f; });
    ASSERT_TRUE(rec->StopRecording());
    sound = ReadWithSndfile(path, &frames);
    ASSERT_EQ(frames, 100);
    EXPECT_EQ(sound.samples[0], Expected(0.25f));
    EXPECT_EQ(ReadFile(path).size(), 44u + 400u);

    // A chosen file is open and idle: nothing is recorded until start.
    const std::string chosen = mDir.File("chosen.wav");
    ASSERT_TRUE(rec->OpenRecordFile(chosen.c_str(), 44100));
    EXPECT_TRUE(rec->IsOpen());
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_STREQ(rec->GetTimeText(), "not recording");
    EXPECT_STREQ(rec->GetFileTitle(), "chosen.wav");
    Feed(*rec, 1000, Signal);
    rec->Flush();
    EXPECT_EQ(ReadFile(chosen).size(), 44u);
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 10, Signal);
    ASSERT_TRUE(rec->StopRecording());
    EXPECT_EQ(ReadFile(chosen).size(), 44u + 40u);
}

// Start while paused resumes and clears the pause.
TEST_F(WaveRecorder, StartWhilePausedResumes)
{
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(mDir.File("p.wav").c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    rec->TogglePause();
    ASSERT_TRUE(rec->IsPaused());
    ASSERT_TRUE(rec->StartRecording());
    EXPECT_TRUE(rec->IsRecording());
    EXPECT_FALSE(rec->IsPaused());
    rec->TogglePause();
    EXPECT_TRUE(rec->IsPaused()) << "the next pause pauses";
}

// Stopping while paused still writes everything gathered before the pause, also what no idle
// tick had flushed yet.
TEST_F(WaveRecorder, StopWhilePausedLosesNothing)
{
    const std::string path = mDir.File("paused.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 3000, Signal, 128, 1000000); // never flushed
    rec->TogglePause();
    ASSERT_TRUE(rec->StopRecording());
    sf_count_t frames = 0;
    const SoundFile sound = ReadWithSndfile(path, &frames);
    ASSERT_EQ(frames, 3000);
    EXPECT_EQ(sound.samples[2 * 2999 + 1], Expected(Signal(2999, 1)));
}

// Choosing another file while one is open finishes the first: its header counts what was
// written and every frame gathered so far is in it.
TEST_F(WaveRecorder, OpeningAnotherFileFinishesTheFirst)
{
    const std::string first = mDir.File("first.wav");
    const std::string second = mDir.File("second.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(first.c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 5000, Signal, 128, 3);
    ASSERT_TRUE(rec->OpenRecordFile(second.c_str(), 44100));
    EXPECT_TRUE(rec->IsOpen());
    EXPECT_FALSE(rec->IsRecording()) << "the new file waits for start";
    EXPECT_EQ(rec->RecordedFrames(), 0);

    const Bytes bytes = ReadFile(first);
    ASSERT_EQ(bytes.size(), 44u + 20000u);
    EXPECT_EQ(Get32(bytes, 4), 20036u);
    EXPECT_EQ(Get32(bytes, 40), 20000u);
    sf_count_t frames = 0;
    ReadWithSndfile(first, &frames);
    EXPECT_EQ(frames, 5000);

    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 10, Signal);
    ASSERT_TRUE(rec->StopRecording());
    EXPECT_EQ(ReadFile(second).size(), 84u) << "nothing of the first take leaks into the second";

    // Reopening the same path while it is open also finishes it first.
    ASSERT_TRUE(rec->OpenRecordFile(second.c_str(), 44100));
    ASSERT_TRUE(rec->OpenRecordFile(second.c_str(), 44100));
    ASSERT_TRUE(rec->StopRecording());
    EXPECT_EQ(ReadFile(second).size(), 44u);
}

// A file that cannot be created leaves the recorder closed; a path too long for the path buffer
// is refused instead of being cut into another name.
TEST_F(WaveRecorder, FilesThatCannotBeMadeLeaveTheRecorderClosed)
{
    auto rec = MakeRecorder();
    const std::string missingFolder = mDir.File("no/such/folder.wav");
    RecordingMessageSink said;
    EXPECT_FALSE(rec->OpenRecordFile(missingFolder.c_str(), 44100));
    ASSERT_EQ(said.messages.size(), 1u) << "the user is told";
    EXPECT_EQ(said.messages[0].caption, "Record to file...");
    EXPECT_NE(said.messages[0].text.find(missingFolder), std::string::npos)
        << said.messages[0].text;
    EXPECT_FALSE(rec->IsOpen());
    EXPECT_FALSE(rec->StartRecording()) << "start tries the same path again";
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_STREQ(rec->GetTimeText(), "not recording");

    const std::string longPath = mDir.Path() + "/" + std::string(600, 'a') + ".wav";
    const std::string before = rec->GetPath();
    EXPECT_FALSE(rec->OpenRecordFile(longPath.c_str(), 44100));
    EXPECT_EQ(rec->GetPath(), before);
    EXPECT_FALSE(rec->OpenRecordFile(nullptr, 44100));

    // A title longer than the shown 32 characters is cut for display only.
    const std::string longName = mDir.File(std::string(40, 'b') + ".wav");
    ASSERT_TRUE(rec->OpenRecordFile(longName.c_str(), 44100));
    EXPECT_EQ(std::string(rec->GetFileTitle()), std::string(32, 'b'));
    EXPECT_TRUE(rec->StopRecording());
}

// A write that fails (here: the file-size limit of the process) is detected and reported by
// StopRecording, and the user is told; the header still counts only what reached the file.
TEST_F(WaveRecorder, WriteErrorIsReportedByStop)
{
    const std::string path = mDir.File("limited.wav");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto rec = MakeRecorder();
    RecordingMessageSink said;
    const bool opened = rec->OpenRecordFile(path.c_str(), 44100);
    bool started = false;
    bool stopped = true;
    if (opened) {
        started = rec->StartRecording();
        Feed(*rec, 20000, Signal);
        stopped = rec->StopRecording();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(opened);
    ASSERT_TRUE(started);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(rec->WriteFailed());
    EXPECT_FALSE(rec->IsOpen());
    ASSERT_EQ(said.messages.size(), 1u) << "the failed recording is said";
    EXPECT_EQ(said.messages[0].caption, "Record to file...");
    EXPECT_NE(said.messages[0].text.find(path), std::string::npos) << said.messages[0].text;
    const Bytes file = ReadFile(path);
    ASSERT_GE(file.size(), 44u);
    EXPECT_LE(file.size(), 20000u);
    EXPECT_LE(Get32(file, 40), file.size() - 44) << "the header never claims bytes it lacks";

    // The next recording starts clean.
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 10, Signal);
    EXPECT_TRUE(rec->StopRecording());
    EXPECT_FALSE(rec->WriteFailed());
    EXPECT_EQ(said.messages.size(), 1u);
}

// When no idle tick empties the ring, it keeps the 32,768 frames queued first and drops newer
// ones; the file stays in order and the time text still counts every offered frame.
TEST_F(WaveRecorder, FullRingDropsTheNewestFrames)
{
    const std::string path = mDir.File("full.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 40000, Signal, 128, 1000000);
    EXPECT_EQ(rec->RecordedFrames(), 40000);
    EXPECT_EQ(rec->DroppedFrames(), 40000 - 32768);
    rec->Flush();
    Feed(*rec, 100, [](int n, int ch) { return Signal(n + 40000, ch); });
    ASSERT_TRUE(rec->StopRecording());
    sf_count_t frames = 0;
    const SoundFile sound = ReadWithSndfile(path, &frames);
    ASSERT_EQ(frames, 32768 + 100);
    for (int n = 0; n < 32768; ++n)
        ASSERT_EQ(sound.samples[2 * n], Expected(Signal(n, 0))) << "frame " << n;
    EXPECT_EQ(sound.samples[2 * 32768], Expected(Signal(40000, 0)));
}

// The time text stays right far beyond where frames x 1000 leaves 32 bits.
TEST_F(WaveRecorder, TimeTextHasNoOverflow)
{
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(mDir.File("long.wav").c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    std::vector<float> block(16384 * 2, 0.0f);
    const struct
    {
        int64_t frames;
        const char* text;
    } steps[] = {
        {3000000, "00:01:08.027"},
        {44100LL * 3600 + 44100, "01:00:01.000"},
        {44100LL * 3600 * 25 + 44100 * 61 + 441, "25:01:01.010"},
    };
    int64_t fed = 0;
    for (const auto& s : steps) {
        while (fed < s.frames) {
            const int64_t n = s.frames - fed < 16384 ? s.frames - fed : 16384;
            rec->WriteBlock(block.data(), static_cast<int>(n));
            fed += n;
        }
        EXPECT_STREQ(rec->GetTimeText(), s.text);
    }
    rec->TogglePause();
    EXPECT_STREQ(rec->GetTimeText(), "25:01:01.010");
    EXPECT_TRUE(rec->StopRecording());
}

// The audio thread's entry allocates nothing, recording or not.
TEST_F(WaveRecorder, WriteBlockDoesNotAllocate)
{
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(mDir.File("rt.wav").c_str(), 44100));
    std::vector<float> block(128 * 2, 0.1f);
    rec->StartRecording();
    ScopedAllocationCount count;
    for (int i = 0; i < 1000; ++i)
        rec->WriteBlock(block.data(), 128);
    rec->TogglePause();
    rec->WriteBlock(block.data(), 128);
    EXPECT_EQ(count.Stop(), 0u);
    rec->StopRecording();
}

// An audio thread writing while the user-interface thread flushes: every frame in the file is
// one that was offered, in order, and kept + dropped = offered.
TEST_F(WaveRecorder, AudioAndInterfaceThreadsShareTheRing)
{
    const std::string path = mDir.File("threads.wav");
    auto rec = MakeRecorder();
    ASSERT_TRUE(rec->OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->StartRecording());
    constexpr int kFrames = 400000;
    // Frame n carries n in two 14-bit halves; (v + 0.25) / 32767 records exactly v.
    auto code = [](int v) { return (static_cast<float>(v) + 0.25f) / 32767.0f; };
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> block(128 * 2);
        for (int at = 0; at < kFrames; at += 128) {
            for (int i = 0; i < 128; ++i) {
                block[2 * i] = code((at + i) & 0x3FFF);
                block[2 * i + 1] = code((at + i) >> 14);
            }
            rec->WriteBlock(block.data(), 128);
        }
        done.store(true);
    });
    while (!done.load())
        rec->Flush();
    audio.join();
    const int64_t dropped = rec->DroppedFrames();
    ASSERT_TRUE(rec->StopRecording());

    sf_count_t frames = 0;
    const SoundFile sound = ReadWithSndfile(path, &frames);
    EXPECT_EQ(frames + dropped, kFrames);
    int previous = -1;
    for (sf_count_t n = 0; n < frames; ++n) {
        const int index = sound.samples[2 * n] | sound.samples[2 * n + 1] << 14;
        ASSERT_GT(index, previous) << "file frame " << n;
        previous = index;
    }
}

// With a fresh data folder: start from closed records into "record.wav" there, at the engine's
// sample rate; "Record to file..." opens the chosen file idle and finishes an open one first;
// a cancelled dialog changes nothing.
TEST(WaveRecorderDataFolder, DefaultFileAndRecordDialog)
{
    TempDataFolder data;
    ScriptedFileDialogs dialogs;
    GlobalData().SetSampleRate(48000);
    auto rec = MakeRecorder();
    const std::string defaultPath = data.DataFolder() + "record.wav";
    EXPECT_EQ(rec->GetPath(), defaultPath);
    EXPECT_STREQ(rec->GetFileTitle(), "record.wav");

    ASSERT_TRUE(rec->StartRecording());
    EXPECT_TRUE(rec->IsRecording());
    Feed(*rec, 4800, Signal);
    EXPECT_STREQ(rec->GetTimeText(), "00:00:00.100");

    // Cancel: still recording into the default file.
    dialogs.QueueCancel();
    EXPECT_FALSE(rec->ChooseRecordFile());
    EXPECT_TRUE(rec->IsRecording());
    EXPECT_EQ(rec->GetPath(), defaultPath);

    // A chosen file: the default take is finished, the new file waits for start.
    const std::string chosen = data.Root() + "/chosen take.wav";
    dialogs.QueueChoice(chosen);
    ASSERT_TRUE(rec->ChooseRecordFile());
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].title, "Record to file...");
    EXPECT_TRUE(rec->IsOpen());
    EXPECT_FALSE(rec->IsRecording());
    EXPECT_STREQ(rec->GetTimeText(), "not recording");
    EXPECT_STREQ(rec->GetFileTitle(), "chosen take.wav");
    EXPECT_EQ(rec->GetPath(), chosen);

    sf_count_t frames = 0;
    SoundFile sound = ReadWithSndfile(defaultPath, &frames);
    EXPECT_EQ(frames, 4800);
    EXPECT_EQ(sound.rate, 48000);

    ASSERT_TRUE(rec->StartRecording());
    Feed(*rec, 480, Signal);
    ASSERT_TRUE(rec->StopRecording());
    sound = ReadWithSndfile(chosen, &frames);
    EXPECT_EQ(frames, 480);
    EXPECT_EQ(sound.rate, 48000);
    GlobalData().SetSampleRate(44100);
}
