// Sound-file reader and writer processings, and the value mappings.
#include "odsp/AudioFileProcessings.h"
#include "odsp/Mapping.h"
#include "odsp/ProcessingFactory.h"

#include "OdspSoundFiles.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ODSP;

// Each test gets its own temporary folder, and Path builds file names inside it joined by "/".
class FileProcessings : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return mFolder.Root() + "/" + name; }
    TempDataFolder mFolder;
};

// All header attributes are added and the layout updated before the setters run, the same
// add-then-UpdateLayout order these tests use on configs. The header asks for a WAV file with
// float samples and default endianness.
AudioFileHeader WritableHeader(TSize channels, TData rate = 44100)
{
    AudioFileHeader h;
    h.AddAllAttributes();
    h.UpdateLayout();
    h.SetSampleRate(rate);
    h.SetChannels(channels);
    h.GetFormat().SetValue(EAudioFileFormat::eWAV);
    h.GetEncoding().SetValue(EAudioFileEncoding::eFLOAT);
    h.GetEndianess().SetValue(EAudioFileEndianess::eDefault);
    return h;
}

TEST_F(FileProcessings, MonoReaderPicksItsChannel)
{
    // A mono reader on a stereo file reads the selected channel; a channel past the file fails.
    const std::string path = Path("stereo.wav");
    // The file is written with 2 channels and 300 frames, and frame f of channel c holds
    // TestSample(f, c).
    ASSERT_TRUE(WriteTestSoundFile(path, 2, 300));
    MonoAudioFileReaderConfig cfg;
    cfg.GetSourceFile().OpenExisting(path);
    // Channels are counted from 0, so on a stereo file channel 2 is past the end and channel 1 is
    // the last one.
    cfg.SetSelectedChannel(2);
    MonoAudioFileReader reader;
    EXPECT_FALSE(reader.Configure(cfg));
    // Every failed Configure leaves a status made of its cause followed by " Configuration
    // failed.".
    EXPECT_EQ(reader.GetStatus(),
              "The channel selected for reading does not exist Configuration failed.");

    cfg.SetSelectedChannel(1);
    ASSERT_TRUE(reader.Configure(cfg));
    reader.Start();
    Audio block;
    block.SetSize(128);
    // The 300 frames fill blocks 0 (frames 0 to 127) and 1 (128 to 255). Block 2 holds frames 256
    // to 299 and zeros at indices 44 to 127, and because it runs past the end, Do returns false
    // for it.
    const bool results[] = {true, true, false};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(reader.Do(block), results[b]) << b;
        // The begin time is the number of frames read before the block divided by the rate; for b
        // = 2 that is 256 / 44100, about 0.0058 s.
        EXPECT_DOUBLE_EQ(block.GetBeginTime(), b * 128 / 44100.0);
        for (TIndex i = 0; i < 128; ++i) {
            const int frame = b * 128 + i;
            ASSERT_EQ(block.GetBuffer()[i], frame < 300 ? TestSample(frame, 1) : 0.0f) << frame;
        }
    }
    EXPECT_FALSE(reader.Do(block)); // after the end

    MonoAudioFileReaderConfig missing;
    missing.GetSourceFile().OpenExisting(Path("missing.wav"));
    EXPECT_FALSE(reader.Configure(missing));
    EXPECT_EQ(reader.GetStatus(), "The Source file could not be opened Configuration failed.");
    // When the field is removed and the layout updated, the SourceFile field is missing
    // altogether, which gives a different status from a file that cannot be opened.
    missing.RemoveSourceFile();
    missing.UpdateLayout();
    EXPECT_FALSE(reader.Configure(missing));
    EXPECT_EQ(reader.GetStatus(),
              "The provided config object lacked the field 'SourceFile' Configuration failed.");
}

TEST_F(FileProcessings, LoopingReaderStartsOver)
{
    // With Loop the block that reaches the end answers true and the next starts at time 0.
    const std::string path = Path("mono.wav");
    ASSERT_TRUE(WriteTestSoundFile(path, 1, 200));
    MonoAudioFileReaderConfig cfg;
    cfg.GetSourceFile().OpenExisting(path);
    cfg.SetLoop(true);
    MonoAudioFileReader reader;
    ASSERT_TRUE(reader.Configure(cfg));
    reader.Start();
    Audio block;
    block.SetSize(128);
    EXPECT_TRUE(reader.Do(block));
    // The file has 200 frames, so this second block holds frames 128 to 199 at indices 0 to 71.
    // With Loop set, Do still returns true for it.
    EXPECT_TRUE(reader.Do(block)); // reaches the end
    EXPECT_EQ(block.GetBuffer()[71], TestSample(199, 0));
    EXPECT_TRUE(reader.Do(block));
    EXPECT_EQ(block.GetBeginTime(), 0.0);
    EXPECT_EQ(block.GetBuffer()[0], TestSample(0, 0));
}

TEST_F(FileProcessings, MultiChannelReaderPorts)
{
    // Ports are named after the selected channels and replaced on reconfiguration; port k
    // carries selected channel k.
    const std::string three = Path("three.wav");
    const std::string stereo = Path("stereo.wav");
    ASSERT_TRUE(WriteTestSoundFile(three, 3, 100));
    ASSERT_TRUE(WriteTestSoundFile(stereo, 2, 100));
    MultiChannelAudioFileReader reader;
    MultiChannelAudioFileReaderConfig cfg;
    cfg.GetSourceFile().OpenExisting(three);
    // Without a SelectedChannels field the reader takes every channel of the file, and it makes
    // output ports only.
    ASSERT_TRUE(reader.Configure(cfg));
    std::vector<std::string> names;
    for (InPortBase* p : reader.GetInPorts())
        names.push_back(p->GetName());
    EXPECT_TRUE(names.empty());
    for (OutPortBase* p : reader.GetOutPorts())
        names.push_back(p->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Channel #0", "Channel #1", "Channel #2"}));
    // Configure writes the channels it chose back into its stored config, here 0, 1 and 2.
    const auto& stored = dynamic_cast<const MultiChannelAudioFileReaderConfig&>(reader.GetConfig());
    ASSERT_TRUE(stored.HasSelectedChannels());
    EXPECT_EQ(stored.GetSelectedChannels().Size(), 3);
    EXPECT_EQ(stored.GetSelectedChannels()[2], 2);

    MultiChannelAudioFileReaderConfig swapped;
    swapped.GetSourceFile().OpenExisting(stereo);
    swapped.AddSelectedChannels();
    swapped.UpdateLayout();
    // The selection order sets the port order, so port 0 is named after and carries channel 1, and
    // port 1 carries channel 0.
    swapped.GetSelectedChannels().Append(1);
    swapped.GetSelectedChannels().Append(0);
    ASSERT_TRUE(reader.Configure(swapped));
    ASSERT_EQ(reader.GetOutPorts().Size(), 2u);
    EXPECT_EQ(reader.GetOutPorts()[0]->GetName(), "Channel #1");
    EXPECT_EQ(reader.GetOutPorts()[1]->GetName(), "Channel #0");
    reader.Start();
    // Do takes one Audio per output port, in port order.
    std::vector<Audio> blocks(2);
    for (Audio& a : blocks)
        a.SetSize(64);
    EXPECT_TRUE(reader.Do(blocks));
    EXPECT_EQ(blocks[0].GetBuffer()[5], TestSample(5, 1));
    EXPECT_EQ(blocks[1].GetBuffer()[5], TestSample(5, 0));

    MultiChannelAudioFileReaderConfig one;
    one.GetSourceFile().OpenExisting(stereo);
    one.AddSelectedChannels();
    one.UpdateLayout();
    one.GetSelectedChannels().Append(0);
    // A selection of only one channel of the stereo file is rejected with this status. Once a
    // second index, 5, is added, the index check reports instead.
    EXPECT_FALSE(reader.Configure(one));
    EXPECT_EQ(reader.GetStatus(), "There are not so many channels in the source file. Check "
                                  "configuration Configuration failed.");
    one.GetSelectedChannels().Append(5);
    EXPECT_FALSE(reader.Configure(one));
    EXPECT_EQ(reader.GetStatus(), "Invalid channel index in configuration! Configuration failed.");
}

TEST_F(FileProcessings, WritersProduceFilesThatReadBack)
{
    // Mono and multichannel writers write what they are given; wrong channel counts fail.
    const std::string monoPath = Path("mono-out.wav");
    MonoAudioFileWriterConfig monoCfg;
    monoCfg.GetTargetFile().CreateNew(monoPath, WritableHeader(1));
    MonoAudioFileWriter mono;
    ASSERT_TRUE(mono.Configure(monoCfg)) << mono.GetStatus();
    mono.Start();
    Audio block;
    block.SetSize(100);
    // Three blocks of 100 samples give frames 0 to 299 of channel 0.
    for (int b = 0; b < 3; ++b) {
        for (TIndex i = 0; i < 100; ++i)
            block.GetBuffer()[i] = TestSample(b * 100 + i, 0);
        EXPECT_TRUE(mono.Do(block));
    }
    // The file is read back only after Stop.
    mono.Stop();
    std::vector<float> back = ReadTestSoundFile(monoPath);
    ASSERT_EQ(back.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(back[static_cast<size_t>(i)], TestSample(i, 0));

    // A header with 2 channels and one with 0 channels are both rejected, with the same status.
    for (TSize channels : {2, 0}) {
        MonoAudioFileWriterConfig bad;
        bad.GetTargetFile().CreateNew(Path("bad.wav"), WritableHeader(channels));
        EXPECT_FALSE(mono.Configure(bad));
        EXPECT_EQ(mono.GetStatus(), "Too many channels! Configuration failed.");
    }

    const std::string multiPath = Path("multi-out.wav");
    MultiChannelAudioFileWriterConfig multiCfg;
    multiCfg.GetTargetFile().CreateNew(multiPath, WritableHeader(3, 22050));
    MultiChannelAudioFileWriter multi;
    ASSERT_TRUE(multi.Configure(multiCfg)) << multi.GetStatus();
    // The writer makes one input port per channel of the target header, named by index.
    ASSERT_EQ(multi.GetInPorts().Size(), 3u);
    EXPECT_EQ(multi.GetInPorts()[2]->GetName(), "Channel #2");
    multi.Start();
    std::vector<Audio> blocks(3);
    for (int b = 0; b < 2; ++b) {
        for (TSize c = 0; c < 3; ++c) {
            blocks[static_cast<size_t>(c)].SetSize(50);
            for (TIndex i = 0; i < 50; ++i)
                blocks[static_cast<size_t>(c)].GetBuffer()[i] = TestSample(b * 50 + i, c);
        }
        EXPECT_TRUE(multi.Do(blocks));
    }
    multi.Stop();
    int channels = 0, rate = 0;
    back = ReadTestSoundFile(multiPath, &channels, &rate);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(rate, 22050);
    ASSERT_EQ(back.size(), 300u);
    for (int i = 0; i < 100; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(back[static_cast<size_t>(i * 3 + c)], TestSample(i, c));

    MultiChannelAudioFileWriterConfig single;
    single.GetTargetFile().CreateNew(Path("single.wav"), WritableHeader(1));
    EXPECT_FALSE(multi.Configure(single));
    EXPECT_EQ(
        multi.GetStatus(),
        "Too few channels. This processing is meant for handling files with two or more channels. "
        "Configuration failed.");
    // A default config has a header without a Channels field, which is reported before any channel
    // count check.
    MultiChannelAudioFileWriterConfig noChannels;
    EXPECT_FALSE(multi.Configure(noChannels));
    EXPECT_EQ(multi.GetStatus(), "Channels field was not added to header Configuration failed.");
}

TEST(ProcessingFactory, RegistersTheFrameworkProcessings)
{
    // The framework's processings are registered under their class names.
    const auto ids = ProcessingFactory::Instance().GetIdentifiers();
    for (const char* id :
         {"AudioAdder", "AudioMultiplier", "MonoAudioFileReader", "MonoAudioFileWriter",
          "MultiChannelAudioFileReader", "MultiChannelAudioFileWriter"}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        // Create returns a processing that the caller owns, so it is held in a unique_ptr; its
        // class name must equal the identifier it was created under.
        std::unique_ptr<Processing> p(ProcessingFactory::Instance().Create(id));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->GetClassName(), id);
    }
}

TEST(Mapping, ValuesAndFactories)
{
    // Each mapping maps its documented points; the factories are listed in order.
    DataArray linearArgs;
    // The linear cases map 0 to 100 and 5 to 150, two points on the line through (0, 100) and (10,
    // 200).
    for (float v : {0.0f, 10.0f, 100.0f, 200.0f})
        linearArgs.Append(v);
    DataArray none;
    DataArray range;
    range.Append(2);
    struct Case
    {
        const char* factory;
        DataArray* args;
        float x, y;
    } cases[] = {
        {"linear", &linearArgs, 5, 150},
        {"linear", &linearArgs, 0, 100},
        {"NoteToFreq", &none, 69, 440},
        {"NoteToFreq", &none, 81, 880},
        {"ValueToRatio", &range, 8192, 1},
        {"ValueToRatio", &range, 16384, std::pow(2.0f, 1.0f / 6.0f)},
    };
    const auto& factories = MappingFactory::Factories();
    // The test relies on exactly three factories, in this order.
    ASSERT_EQ(factories.size(), 3u);
    EXPECT_EQ(factories[0]->GetName(), "linear");
    EXPECT_EQ(factories[1]->GetName(), "NoteToFreq");
    EXPECT_EQ(factories[2]->GetName(), "ValueToRatio");
    for (const Case& c : cases) {
        // Each case runs against every factory whose name matches its own.
        for (MappingFactory* f : factories) {
            if (f->GetName() != c.factory)
                continue;
            std::unique_ptr<Mapping> m(f->Create());
            // Set passes the case's arguments to the mapping before Map is called.
            m->Set(*c.args);
            EXPECT_FLOAT_EQ(m->Map(c.x), c.y) << c.factory << " " << c.x;
        }
    }
    // A LinearMapping with no arguments set returns its input unchanged.
    LinearMapping identity;
    EXPECT_EQ(identity.Map(3.5f), 3.5f);
    DataArray custom;
    custom.Append(60);
    custom.Append(261.6256f);
    NoteToFreqMapping note;
    // The custom arguments give note 60 the frequency 261.6256, so note 72, 12 notes above, maps
    // to twice that, 523.2512.
    note.Set(custom);
    EXPECT_NEAR(note.Map(72), 523.2512f, 1e-3f);
}

} // namespace
