// The float WAV files our host writes have the layout other tools expect of non-PCM data: an
// 18-byte format chunk (IEEE float, extension size 0) and a fact chunk with the frame count, so
// sox reads them without a warning; the samples read back exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/WavFile.h"
#include "support/AudioMeasure.h"
#include "support/HostRun.h"

namespace {
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<uint8_t>& b, size_t at)
{
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}
} // namespace

TEST(WavFormat, FloatFileHasExtendedFormatAndFactChunk)
{
    // The chunks in order with their sizes, for an empty file and one of odd length.
    for (size_t frames : {size_t{0}, size_t{7}, size_t{1001}}) {
        ScratchFolder folder;
        std::vector<float> left(frames), right(frames);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(i) * 0.001f;
            right[i] = -static_cast<float>(i) * 0.0005f;
        }
        std::string error;
        const std::string path = folder.File("f.wav");
        ASSERT_TRUE(WriteStereoWav(path, left, right, 48000, WavSampleFormat::Float32, error))
            << error;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
        ASSERT_EQ(b.size(), 58 + frames * 8);
        EXPECT_EQ(Tag(b, 0), "RIFF");
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(Tag(b, 8), "WAVE");
        EXPECT_EQ(Tag(b, 12), "fmt ");
        EXPECT_EQ(U32(b, 16), 18u);
        EXPECT_EQ(U16(b, 20), 3u); // IEEE float
        EXPECT_EQ(U16(b, 22), 2u);
        EXPECT_EQ(U32(b, 24), 48000u);
        EXPECT_EQ(U32(b, 28), 48000u * 8u);
        EXPECT_EQ(U16(b, 32), 8u);
        EXPECT_EQ(U16(b, 34), 32u);
        EXPECT_EQ(U16(b, 36), 0u); // extension size
        EXPECT_EQ(Tag(b, 38), "fact");
        EXPECT_EQ(U32(b, 42), 4u);
        EXPECT_EQ(U32(b, 46), frames);
        EXPECT_EQ(Tag(b, 50), "data");
        EXPECT_EQ(U32(b, 54), frames * 8);

        StereoAudio audio;
        ASSERT_TRUE(ReadWavFile(path, audio, error)) << error;
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.left, left);
        EXPECT_EQ(audio.right, right);
    }
}

TEST(WavFormat, SoxReadsTheFloatFileWithoutAWarning)
{
    // sox's header report and its statistics pass of a rendered float file print no warning.
    const HostRunResult probe = RunProgram({"/usr/bin/sox", "--version"});
    if (probe.exitCode != 0)
        GTEST_SKIP() << "sox is not installed (scripts/deps installs it)";
    ScratchFolder folder;
    std::vector<float> left(4410), right(4410);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.25f * static_cast<float>((i % 100) < 50 ? 1 : -1);
    std::string error;
    const std::string path = folder.File("f.wav");
    ASSERT_TRUE(WriteStereoWav(path, left, right, 44100, WavSampleFormat::Float32, error)) << error;
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"/usr/bin/sox", "--i", path},
          std::vector<std::string>{"/usr/bin/sox", path, "-n", "stat"}}) {
        const HostRunResult run = RunProgram(argv);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("WARN"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("WARN"), std::string::npos) << run.out;
    }
}
