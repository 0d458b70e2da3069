// Sound-file descriptions, codecs, strict streams, the file reader processing and segments.
#include "odsp/AudioCodecs.h"
#include "odsp/AudioFileIn.h"
#include "odsp/Segment.h"

#include "OdspSoundFiles.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ODSP;

// Each test gets its own temporary folder; Path joins its root and a file name with '/', and every
// sound file a test writes goes there.
class AudioFiles : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return mFolder.Root() + "/" + name; }
    TempDataFolder mFolder;
};

TEST(AudioFileEnumerations, LiteralTables)
{
    // Each table names its library codes; unknown literals keep the value without throwing.
    struct Case
    {
        // Held through the base Enum pointer so that all five enumeration types run through the
        // same loop.
        std::unique_ptr<Enum> e;
        int defaultValue;
        std::vector<std::pair<int, std::string>> literals;
    };
    // Each case gives the value a fresh enumeration must have, then value and literal pairs taken
    // from scattered codes rather than a contiguous range.
    Case cases[] = {
        {std::make_unique<EAudioFileType>(),
         0,
         {{0, "Raw"}, {1, "Wave"}, {3, "Auto"}, {4, "Unknown"}}},
        {std::make_unique<EAudioFileKind>(),
         0,
         {{0, "PCM"}, {1, "Ogg/Vorbis"}, {2, "Mpeg Audio"}, {3, "Unknown"}}},
        {std::make_unique<EAudioFileFormat>(),
         0x10000,
         {{0x10000, "WAV"}, {0x80000, "VOC"}, {0xA0000, "IRCAM"}, {0xD03EB, "Mpeg Audio Layer 3"}}},
        {std::make_unique<EAudioFileEncoding>(),
         2,
         {{1, "signed 8-bit"},
          {0x13, "MS ADPCM "},
          {0x43, "DWVW N-bit"},
          {1067, "Format Default"},
          {1069, "Emphasis CCITT J.17"}}},
        {std::make_unique<EAudioFileEndianess>(),
         0,
         {{0, "Format Default"},
          {0x10000000, "Little Endian"},
          {0x30000000, "Host CPU Endianess"}}},
    };
    // For each table, the value right after construction must be the default; then each SetValue
    // must make GetString return its paired literal exactly, trailing space included for "MS ADPCM
    // ".
    for (Case& c : cases) {
        EXPECT_EQ(c.e->GetValue(), c.defaultValue);
        for (const auto& [value, literal] : c.literals) {
            c.e->SetValue(value);
            EXPECT_EQ(c.e->GetString(), literal);
        }
    }
    // A format value with no literal is kept as set, and GetString answers "IllegalValue" instead
    // of throwing.
    EAudioFileFormat nine;
    nine.SetValue(0x90000);
    EXPECT_STREQ(nine.GetString(), "IllegalValue");
    // Construction from a literal matches the whole string exactly: without the trailing space "MS
    // ADPCM" is not found and the encoding keeps its default 2, while the spaced literal gives
    // 0x13. "AIFF" is found, but lower-case "aiff" leaves the format at its default 0x10000, so
    // the match is case sensitive.
    EXPECT_EQ(EAudioFileEncoding("MS ADPCM").GetValue(), 2);
    EXPECT_EQ(EAudioFileEncoding("MS ADPCM ").GetValue(), 0x13);
    EXPECT_EQ(EAudioFileFormat("AIFF").GetValue(), 0x20000);
    EXPECT_EQ(EAudioFileFormat("aiff").GetValue(), 0x10000);
}

TEST_F(AudioFiles, DescriptionOfAWaveFile)
{
    // A mono 16-bit WAV of one second describes itself; a missing file is unknown.
    AudioFile none;
    // A default AudioFile has an empty location, unknown kind, null codec and stream, no header
    // attributes present, and is not readable.
    EXPECT_TRUE(none.GetLocation().empty());
    EXPECT_EQ(none.GetKind().GetValue(), EAudioFileKind::eUnknown);
    EXPECT_EQ(none.GetCodec(), nullptr);
    EXPECT_EQ(none.GetHeader().GetPresentCount(), 0);
    EXPECT_EQ(none.GetStream(), nullptr);
    EXPECT_FALSE(none.IsReadable());

    const std::string path = Path("mono16.wav");
    // One channel, 44100 frames at 44100 Hz, written as 16-bit PCM in a WAV container.
    ASSERT_TRUE(WriteTestSoundFile(path, 1, 44100, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    AudioFile f;
    f.OpenExisting(path);
    EXPECT_STREQ(f.GetKind().GetString(), "PCM");
    const AudioFileHeader& h = f.GetHeader();
    EXPECT_EQ(h.GetSampleRate(), 44100.0f);
    EXPECT_EQ(h.GetSamples(), 44100);
    EXPECT_EQ(h.GetChannels(), 1);
    EXPECT_STREQ(h.GetFormat().GetString(), "WAV");
    EXPECT_STREQ(h.GetEncoding().GetString(), "signed 16-bit");
    EXPECT_STREQ(h.GetEndianess().GetString(), "Format Default");
    // The length is in milliseconds: 44100 samples at 44100 Hz is 1 s, so 1000.
    EXPECT_DOUBLE_EQ(h.GetLength(), 1000.0);
    EXPECT_TRUE(f.IsReadable());
    EXPECT_TRUE(f.IsWritable());

    AudioFile copy(f);
    // The pointers compare equal, so the copy uses the same codec object as the file it was copied
    // from.
    EXPECT_EQ(copy.GetCodec(), f.GetCodec());
    EXPECT_EQ(copy.GetHeader().GetSamples(), 44100);

    // Reopening the same object on a missing file resets the kind and drops the sample rate, so
    // nothing of the earlier WAV description remains.
    f.OpenExisting(Path("missing.wav"));
    EXPECT_EQ(f.GetKind().GetValue(), EAudioFileKind::eUnknown);
    EXPECT_FALSE(f.GetHeader().HasSampleRate());
    EXPECT_FALSE(f.IsWritable());

    // The name ends in .wav but the content is text; the kind stays unknown, so the name alone
    // does not make it a sound file.
    const std::string text = Path("not-sound.wav");
    std::FILE* junk = std::fopen(text.c_str(), "wb");
    std::fputs("this is not a sound file", junk);
    std::fclose(junk);
    f.OpenExisting(text);
    EXPECT_EQ(f.GetKind().GetValue(), EAudioFileKind::eUnknown);
}

TEST_F(AudioFiles, StrictStreamsShareOneBlock)
{
    // In strict mode both channels come from one block; a short final block is padded with
    // zeros and ends the stream.
    const std::string path = Path("stereo356.wav");
    // Two channels of 356 frames: one full block of 256 and a final block of 100.
    ASSERT_TRUE(WriteTestSoundFile(path, 2, 356));
    AudioFile f;
    f.OpenExisting(path);
    std::unique_ptr<AudioCodecs::Stream> s(f.GetStream());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsStrict());
    s->OpenForReading();
    std::vector<float> left(256), right(256);
    // ReadChannel returns false while frames remain after the block and true when the block it
    // read was the last.
    EXPECT_FALSE(s->ReadChannel(0, left.data(), 256));
    EXPECT_FALSE(s->ReadChannel(1, right.data(), 256));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(left[static_cast<size_t>(i)], TestSample(i, 0));
        ASSERT_EQ(right[static_cast<size_t>(i)], TestSample(i, 1));
    }
    // 356 − 256 = 100 frames remain, so this read ends the stream: left[99] holds frame 355 and
    // left[100] on is zero padding.
    EXPECT_TRUE(s->ReadChannel(0, left.data(), 256)); // the next block: 100 frames
    EXPECT_EQ(s->FramesLastRead(), 100);
    EXPECT_EQ(left[99], TestSample(355, 0));
    EXPECT_EQ(left[100], 0.0f);
    // The shared block holds 256 stereo frames, 512 floats; the 100 frames read fill the first
    // 200, so every float from index 200 on is padding.
    for (size_t i = 200; i < 512; ++i)
        ASSERT_EQ(s->Block()[i], 0.0f) << i;
    s->Close();

    // Out of strict mode every read takes a fresh block; several channels share one.
    s->SetStrict(false);
    s->OpenForReading();
    std::vector<float> a(100), b(100);
    s->ReadChannel(0, a.data(), 100);
    s->ReadChannel(0, b.data(), 100);
    EXPECT_EQ(b[0], TestSample(100, 0));
    float* outs[2] = {a.data(), b.data()};
    // The output pointers reuse a and b, so their earlier contents are overwritten.
    s->ReadChannels({0, 1}, outs, 100);
    EXPECT_EQ(a[0], TestSample(200, 0));
    EXPECT_EQ(b[0], TestSample(200, 1));
}

TEST_F(AudioFiles, StreamsWriteWhatTheyAreGiven)
{
    // A written stream puts its blocks into the file, so the file reads back equal.
    AudioFileHeader header;
    // A fresh header has no attributes present, so all are added and the layout updated before the
    // rate, channels, format, encoding and endianness are set.
    header.AddAllAttributes();
    header.UpdateLayout();
    header.SetSampleRate(22050);
    header.SetChannels(2);
    header.GetFormat().SetValue(EAudioFileFormat::eWAV);
    header.GetEncoding().SetValue(EAudioFileEncoding::eFLOAT);
    header.GetEndianess().SetValue(EAudioFileEndianess::eDefault);
    AudioFile f;
    const std::string path = Path("written.wav");
    f.CreateNew(path, header);
    ASSERT_TRUE(f.IsWritable());
    std::unique_ptr<AudioCodecs::Stream> s(f.GetStream());
    s->OpenForWriting();
    std::vector<float> l(64), r(64);
    // Three blocks of 64 frames per channel, channel 0 then channel 1 each time: 192 frames, which
    // read back interleaved as 384 floats.
    for (int block = 0; block < 3; ++block) {
        for (int i = 0; i < 64; ++i) {
            l[static_cast<size_t>(i)] = TestSample(block * 64 + i, 0);
            r[static_cast<size_t>(i)] = TestSample(block * 64 + i, 1);
        }
        s->WriteChannel(0, l.data(), 64);
        s->WriteChannel(1, r.data(), 64);
    }
    s->Close();
    int channels = 0, rate = 0;
    const std::vector<float> back = ReadTestSoundFile(path, &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 22050);
    ASSERT_EQ(back.size(), 384u);
    for (int i = 0; i < 192; ++i) {
        // The read-back samples alternate left and right, so frame i sits at 2i and 2i + 1.
        ASSERT_EQ(back[static_cast<size_t>(2 * i)], TestSample(i, 0));
        ASSERT_EQ(back[static_cast<size_t>(2 * i + 1)], TestSample(i, 1));
    }
    header.GetEncoding().SetValue(EAudioFileEncoding::ePCM_16);
    // Whether a header can be written is decided at CreateNew from the format and encoding
    // together.
    header.GetFormat().SetValue(0x70000); // NIST with 16-bit samples: fine
    AudioFile g;
    g.CreateNew(Path("nist.wav"), header);
    EXPECT_TRUE(g.IsWritable());
    header.GetFormat().SetValue(0x123);
    // Reusing g after a successful creation, a format with no literal makes CreateNew fail and
    // leaves g not writable.
    g.CreateNew(Path("bad"), header);
    EXPECT_FALSE(g.IsWritable());
}

TEST_F(AudioFiles, SoundFileSeekAndTell)
{
    // Seeking inside the file moves there; outside it only the position follows.
    const std::string path = Path("stereo100.wav");
    ASSERT_TRUE(WriteTestSoundFile(path, 2, 100));
    SoundFileIO io;
    // 7 is not an accepted open mode, so Open refuses it.
    EXPECT_FALSE(io.Open(path, 7));
    ASSERT_TRUE(io.Open(path, SoundFileIO::kRead));
    EXPECT_EQ(io.GetFrames(), 100);
    EXPECT_EQ(io.GetChannels(), 2);
    io.Seek(60);
    EXPECT_EQ(io.Tell(), 60);
    float sample[2];
    // count is in samples: 2 floats are one stereo frame, so sample[0] is frame 60 left and the
    // file then stands at frame 61.
    TSize count = 2;
    io.Read(sample, count);
    EXPECT_EQ(sample[0], TestSample(60, 0));
    // Seeking past the 100 frames only moves the reported position; the next read still starts at
    // frame 61.
    io.Seek(101);
    EXPECT_EQ(io.Tell(), 101);
    count = 2;
    io.Read(sample, count);
    EXPECT_EQ(sample[0], TestSample(61, 0)); // the file stayed where it was
    EXPECT_FALSE(io.Open(Path("missing.wav"), SoundFileIO::kRead));
}

// Channels 0 accepts any channel count in the file, while a nonzero count must match; keep asks
// the reader to keep a target's size and pad it with zeros.
AudioFileConfig ConfigFor(const std::string& path, short channels = 0, bool keep = false)
{
    AudioFileConfig c;
    c.SetFilename(path);
    c.GetFiletype().SetValue(EAudioFileType::eAuto);
    c.SetChannels(channels);
    c.SetKeepFrameSizes(keep);
    return c;
}

TEST_F(AudioFiles, FileInReadsTheLeftChannel)
{
    // A stereo file of 1000 frames is read whole into 1000 samples of its left channel.
    const std::string path = Path("stereo1000.wav");
    ASSERT_TRUE(WriteTestSoundFile(path, 2, 1000, 48000));
    AudioFileIn in;
    ASSERT_TRUE(in.Configure(ConfigFor(path)));
    EXPECT_EQ(in.GetSampleRate(), 48000.0f);
    EXPECT_EQ(in.GetFrames(), 1000);
    // After Configure the configuration reports the channel count and rate found in the file,
    // although the request gave 0 channels.
    const auto& cfg = dynamic_cast<const AudioFileConfig&>(in.GetConfig());
    EXPECT_EQ(cfg.GetChannels(), 2);
    EXPECT_EQ(cfg.GetSampleRate(), 48000.0f);
    in.Start();
    ASSERT_EQ(in.GetExecState(), Processing::Running);
    Audio target;
    target.SetSize(1000);
    // The target is filled with the left channel and takes the file's sample rate.
    EXPECT_TRUE(in.Do(target));
    EXPECT_EQ(target.GetSize(), 1000);
    EXPECT_EQ(target.GetSampleRate(), 48000.0f);
    for (TSize i = 0; i < 1000; ++i)
        ASSERT_EQ(target.GetBuffer()[i], TestSample(i, 0)) << i;
    // A second Do after the whole file was read returns false and empties the target.
    EXPECT_FALSE(in.Do(target)); // nothing left
    EXPECT_EQ(target.GetSize(), 0);
    in.Stop();
    EXPECT_EQ(in.GetExecState(), Processing::Ready);
}

TEST_F(AudioFiles, FileInShrinksOrPads)
{
    // A larger target shrinks to the file, or keeps its size with zeros when asked to.
    const std::string path = Path("stereo1000.wav");
    ASSERT_TRUE(WriteTestSoundFile(path, 2, 1000));
    for (bool keep : {false, true}) {
        AudioFileIn in;
        ASSERT_TRUE(in.Configure(ConfigFor(path, 0, keep)));
        in.Start();
        Audio target;
        target.SetSize(1500);
        for (TSize i = 0; i < 1500; ++i)
            target.GetBuffer()[i] = 9;
        EXPECT_TRUE(in.Do(target));
        // Without keep, the 1500-sample target shrinks to the 1000 frames the file has; with keep
        // it stays 1500 and frames 1000 to 1499 are zero.
        EXPECT_EQ(target.GetSize(), keep ? 1500 : 1000);
        EXPECT_EQ(target.GetBuffer()[999], TestSample(999, 0));
        if (keep) {
            for (TSize i = 1000; i < 1500; ++i)
                ASSERT_EQ(target.GetBuffer()[i], 0.0f);
        }
    }
}

TEST_F(AudioFiles, FileInConfigurationFailures)
{
    // Missing names, missing files and channel mismatches fail with their texts; files of more
    // than two channels read their first channel.
    const std::string mono = Path("mono.wav");
    const std::string six = Path("six.wav");
    ASSERT_TRUE(WriteTestSoundFile(mono, 1, 300));
    ASSERT_TRUE(WriteTestSoundFile(six, 6, 300));

    AudioFileIn in;
    // Before any Configure the status already carries the empty-filename text.
    EXPECT_EQ(in.GetExecState(), Processing::Unconfigured);
    EXPECT_EQ(in.GetStatus(), "Empty filename specified in config Configuration failed.");

    AudioFileConfig noName = ConfigFor(mono);
    // Removing the filename attribute, rather than leaving it empty, gives a different failure
    // text.
    noName.RemoveFilename();
    noName.UpdateLayout();
    EXPECT_FALSE(in.Configure(noName));
    EXPECT_EQ(in.GetStatus(), "No filename specified in config Configuration failed.");

    // A mono file with 2 channels requested fails, and the frame count stays 0.
    EXPECT_FALSE(in.Configure(ConfigFor(mono, 2)));
    EXPECT_EQ(
        in.GetStatus(),
        "AudioFileIn: File does not have the requested number of channels Configuration failed.");
    EXPECT_EQ(in.GetFrames(), 0);

    EXPECT_FALSE(in.Configure(ConfigFor(Path("missing.wav"))));
    // A failed Configure leaves the reader unconfigured, so Do refuses to fill a target.
    EXPECT_EQ(in.GetExecState(), Processing::Unconfigured);
    EXPECT_EQ(in.GetStatus().rfind("An UnavailableSoundFile exception was thrown", 0), 0u)
        << in.GetStatus();
    EXPECT_NE(in.GetStatus().find("Configuration failed."), std::string::npos);
    Audio target;
    target.SetSize(10);
    EXPECT_FALSE(in.Do(target));

    // The same object configures again after failures; the six-channel file with no count
    // requested reads its first channel.
    ASSERT_TRUE(in.Configure(ConfigFor(mono, 1)));
    ASSERT_TRUE(in.Configure(ConfigFor(six)));
    in.Start();
    target.SetSize(300);
    ASSERT_TRUE(in.Do(target));
    ASSERT_EQ(target.GetSize(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(target.GetBuffer()[i], TestSample(i, 0)) << i;
}

TEST_F(AudioFiles, FileInThroughItsPort)
{
    // The port form reads blocks of FrameSize into the out port.
    const std::string path = Path("mono.wav");
    ASSERT_TRUE(WriteTestSoundFile(path, 1, 300));
    AudioFileIn in;
    AudioFileConfig cfg = ConfigFor(path);
    // With frames of 128 and kept sizes, 300 frames give 128 + 128 + 44: the third block is padded
    // from frame 300 to 383, and the fourth Do returns false with a block of zeros.
    cfg.SetFrameSize(128);
    cfg.SetKeepFrameSizes(true);
    ASSERT_TRUE(in.Configure(cfg));
    in.Start();
    InPort<TData> reader("reader", nullptr);
    reader.SetSize(128);
    // Hop equal to size, so each Consume moves a whole block on and blocks never overlap.
    reader.SetHop(128);
    in.GetOutput().ConnectToIn(reader);
    const bool results[] = {true, true, true, false};
    for (int block = 0; block < 4; ++block) {
        EXPECT_EQ(in.Do(), results[block]) << block;
        // The port still receives a block on the fourth call, even though Do returned false.
        ASSERT_TRUE(reader.CanConsume());
        for (TIndex i = 0; i < 128; ++i) {
            const int frame = block * 128 + i;
            ASSERT_EQ(reader.GetData(i), frame < 300 ? TestSample(frame, 0) : 0.0f) << frame;
        }
        reader.Consume();
    }
}

TEST(Segment, FramesAddedAndFound)
{
    // Frames keep their order; FindFrame answers the last frame strictly below t.
    Frame fresh;
    // A fresh frame has center time and duration −1.
    EXPECT_EQ(fresh.GetCenterTime(), -1.0f);
    EXPECT_EQ(fresh.GetDuration(), -1.0f);
    Segment s;
    // A fresh segment holds its own frames, starts and ends at 0, has rate 44100 and finds
    // nothing.
    EXPECT_TRUE(s.GetprHoldsData());
    EXPECT_EQ(s.GetFrameCount(), 0);
    EXPECT_EQ(s.GetBeginTime(), 0.0);
    EXPECT_EQ(s.GetEndTime(), 0.0);
    EXPECT_EQ(s.GetSamplingRate(), 44100.0f);
    EXPECT_EQ(s.FindFrame(1), -1);

    for (float t : {0.0f, 0.0058f, 0.0116f}) {
        Frame f;
        f.SetCenterTime(t);
        s.AddFrame(f);
    }
    EXPECT_EQ(s.GetFrameCount(), 3);
    // The end time is the last frame's center time, compared as the double of the float.
    EXPECT_EQ(s.GetEndTime(), static_cast<double>(0.0116f));

    Segment five;
    for (int i = 0; i < 5; ++i) {
        Frame f;
        f.SetCenterTime(static_cast<float>(i));
        five.AddFrame(f);
    }
    struct Case
    {
        double t;
        TIndex index;
    } cases[] = {{2.5, 2}, {0, -1}, {4, 3}, {4.5, -1}, {0.5, 0}, {1, 0}, {3.999, 3}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(five.FindFrame(c.t), c.index) << c.t;

    Segment single;
    Frame f;
    f.SetCenterTime(1);
    single.AddFrame(f);
    // A single frame is never found, whether t lies above or below its center.
    EXPECT_EQ(single.FindFrame(2), -1);
    EXPECT_EQ(single.FindFrame(0), -1);

    Segment backwards;
    for (int i = 4; i >= 0; --i) {
        Frame g;
        g.SetCenterTime(static_cast<float>(i));
        backwards.AddFrame(g);
    }
    // Frames were added from 4 down to 0, so index 1 holds center 3.
    EXPECT_EQ(backwards.FindFrame(2.5), 1); // mirrored: last frame above t
}

TEST(Segment, CloneOwnsItsFrames)
{
    // A clone has its own frame list and carries the parent and frame counter.
    Segment parent;
    Segment s;
    s.SetParent(&parent);
    s.SetCurrentFrameIndex(7);
    Frame f;
    f.SetCenterTime(1);
    s.AddFrame(f);
    // Clone returns a new DynamicType that the caller owns, here through unique_ptr, and it is
    // cast back to Segment.
    std::unique_ptr<DynamicType> clone(s.Clone());
    auto& c = dynamic_cast<Segment&>(*clone);
    EXPECT_EQ(c.GetParent(), &parent);
    EXPECT_EQ(c.GetCurrentFrameIndex(), 7);
    ASSERT_EQ(c.GetFrameCount(), 1);
    // Changing the clone's frame leaves the original's at 1, and the two lists are different
    // objects, so the clone copied the frames.
    c.GetFrame(0).SetCenterTime(5);
    EXPECT_EQ(s.GetFrame(0).GetCenterTime(), 1.0f);
    EXPECT_NE(&c.GetFramesList(), &s.GetFramesList());

    List<Segment> children;
    // Append stores a copy that carries the frame counter of 7 and the single frame.
    children.Append(s);
    EXPECT_EQ(children[0].GetCurrentFrameIndex(), 7);
    EXPECT_EQ(children[0].GetFrameCount(), 1);

    Segment child;
    // A child that holds no data reads and writes through its parent: its AddFrame lands in s's
    // list, and its GetFrame(1) and end time come from that list, where index 0 is s's own frame.
    child.SetprHoldsData(false);
    child.SetParent(&s);
    Frame g;
    g.SetCenterTime(2);
    child.AddFrame(g); // goes to the parent's list
    EXPECT_EQ(s.GetFrameCount(), 2);
    EXPECT_EQ(child.GetFrame(1).GetCenterTime(), 2.0f);
    EXPECT_EQ(child.GetEndTime(), 2.0);
}

} // namespace
