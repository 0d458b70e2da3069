// The measuring helpers other suites rely on: WAV round trip through the host's writer, levels,
// exact silence and the FFT pitch estimate on signals with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "host/WavFile.h"
#include "support/AudioMeasure.h"
#include "support/HostRun.h"

namespace {

std::vector<float> Sine(double frequency, double rate, size_t count, double amplitude = 0.5)
{
    std::vector<float> s(count);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < count; ++i) {
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * double(i) / rate));
    }
    return s;
}

} // namespace

TEST(AudioMeasure, DominantFrequencyOfSinesBetweenBins)
{
    // Sines at and between FFT bins are found within a small fraction of a bin; the stronger of
    // two partials wins; silence and too few samples give 0.
    const double rate = 44100.0;
    for (double f : {55.0, 261.6256, 440.0, 1234.5, 9000.0}) {
        const auto s = Sine(f, rate, 8192);
        EXPECT_NEAR(DominantFrequency(s, rate), f, rate / 8192 * 0.1) << f;
    }
    auto mix = Sine(300.0, rate, 8192, 0.2);
    const auto strong = Sine(750.0, rate, 8192, 0.6);
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] += strong[i];
    }
    EXPECT_NEAR(DominantFrequency(mix, rate), 750.0, 1.0);
    EXPECT_EQ(DominantFrequency(std::vector<float>(4096, 0.0f), rate), 0.0);
    EXPECT_EQ(DominantFrequency(std::vector<float>(8, 1.0f), rate), 0.0);
}

TEST(AudioMeasure, LevelsAndSilence)
{
    // A sine of amplitude a has RMS a / sqrt 2 and peak a; exact silence is told from -0.0 and
    // from the smallest denormal.
    const auto s = Sine(1000.0, 48000.0, 48000, 0.5);
    EXPECT_NEAR(RmsLevel(s), 0.5 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(PeakLevel(s), 0.5f, 1e-4);
    EXPECT_NEAR(RmsDecibels(s), 20.0 * std::log10(0.5 / std::sqrt(2.0)), 1e-3);
    std::vector<float> quiet{0.0f, -0.0f, 0.0f};
    EXPECT_TRUE(IsExactlySilent(quiet));
    EXPECT_TRUE(std::isinf(RmsDecibels(quiet)));
    quiet[1] = std::numeric_limits<float>::denorm_min();
    EXPECT_FALSE(IsExactlySilent(quiet));
    EXPECT_TRUE(AllFinite(quiet));
    quiet[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(AllFinite(quiet));
    EXPECT_EQ(RmsLevel({}), 0.0);
}

TEST(AudioMeasure, SlicesStayInsideTheChannel)
{
    // Slices are clipped to the channel instead of reaching past it.
    std::vector<float> s(100, 1.0f);
    EXPECT_EQ(Slice(s, 90, 50).size(), 10u);
    EXPECT_EQ(Slice(s, 200, 5).size(), 0u);
    EXPECT_EQ(SliceSeconds(s, 100.0, 0.5, 0.25).size(), 25u);
    EXPECT_EQ(SliceSeconds(s, 100.0, 0.5, 0.25).data(), s.data() + 50);
}

TEST(AudioMeasure, FloatWavKeepsEveryValueExactly)
{
    // What the host writes as 32-bit float reads back bit for bit; 16-bit is within one step
    // and clipped at full scale.
    ScratchFolder folder;
    std::vector<float> left{0.0f, 1e-30f, -0.25f, 0.123456789f, 1.5f, -2.0f};
    std::vector<float> right{1.0f, -1.0f, 0.5f, 3.0e-8f, -0.0f, 0.75f};
    std::string error;
    ASSERT_TRUE(
        WriteStereoWav(folder.File("f.wav"), left, right, 22050, WavSampleFormat::Float32, error))
        << error;
    StereoAudio audio;
    ASSERT_TRUE(ReadWavFile(folder.File("f.wav"), audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_EQ(audio.left, left);
    EXPECT_EQ(audio.right, right);

    ASSERT_TRUE(
        WriteStereoWav(folder.File("i.wav"), left, right, 22050, WavSampleFormat::Pcm16, error))
        << error;
    ASSERT_TRUE(ReadWavFile(folder.File("i.wav"), audio, error)) << error;
    for (size_t i = 0; i < left.size(); ++i) {
        const float clipped = std::clamp(left[i], -1.0f, 1.0f);
        EXPECT_NEAR(audio.left[i], clipped, 1.0 / 32768.0 + 1e-6) << i;
    }
    EXPECT_FALSE(
        WriteStereoWav(folder.File("f.wav"), left, {0.0f}, 22050, WavSampleFormat::Float32, error));
    EXPECT_FALSE(ReadWavFile(folder.File("missing.wav"), audio, error));
}
