// Recording the plug-in's output: the render loop offers every rendered block to the editor
// host's recorder, so the record file holds what the host received, frame for frame.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "common/sys/WaveIO.h"
#include "support/HostRun.h"
#include "support/TestSynth.h"

namespace {

// A signal fed into part 0 that reaches beyond full scale now and then.
struct LoudSource
{
    long long frame = 0;
    static void Fill(void* context, float* mix, int frames)
    {
        auto* self = static_cast<LoudSource*>(context);
        for (int f = 0; f < frames; ++f, ++self->frame) {
            const double t = static_cast<double>(self->frame);
            mix[2 * f] += static_cast<float>(0.6 * std::sin(t * 0.023));
            mix[2 * f + 1] += static_cast<float>(0.4 * std::cos(t * 0.011));
        }
    }
};

int16_t ToFileSample(float x)
{
    const float s = x * 32767.0f;
    if (std::isnan(s))
        return 0;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32767.0f)
        return -32767;
    return static_cast<int16_t>(s);
}

class RecorderRenderLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRig.Build());
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
        ASSERT_NE(mSynth->GetEditorHost(), nullptr) << "a host callback gives an editor host";
    }
    void SwitchOn()
    {
        mRig.Start(44100.0f, 4096);
        mRig.Resume();
        FeedPartZero(mSynth->GetEngine(), &LoudSource::Fill, &mSource);
    }
    CWaveIO& Recorder() { return mSynth->GetEditorHost()->GetWaveRecorder(); }

    // Renders host blocks of the given sizes, flushing after each as the idle tick would, and
    // returns the host's output interleaved.
    std::vector<float> Render(const std::vector<int>& sizes)
    {
        std::vector<float> out;
        std::vector<float> left, right;
        for (int n : sizes) {
            SpineTestHost::Render(mEffect, n, left, right);
            for (int i = 0; i < n; ++i) {
                out.push_back(left[i]);
                out.push_back(right[i]);
            }
            Recorder().Flush();
        }
        return out;
    }

    std::vector<int16_t> ReadRecording(const std::string& path, sf_count_t& frames)
    {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) {
            frames = -1;
            return {};
        }
        std::vector<int16_t> samples(static_cast<size_t>(info.frames * 2));
        frames = sf_readf_short(f, samples.data(), info.frames);
        sf_close(f);
        return samples;
    }

    ScratchFolder mDir;
    LoudSource mSource;
    TestSynth mRig; // closed before the source it renders goes
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};

} // namespace

// Host blocks of uneven sizes: the file begins with exactly the frames the host got (the render
// loop also offers the frames it carries into the next host block, so the file may run ahead).
TEST_F(RecorderRenderLoop, FileHoldsWhatTheHostReceived)
{
    SwitchOn();
    const std::string path = mDir.File("out.wav");
    ASSERT_TRUE(Recorder().OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(Recorder().StartRecording());
    const std::vector<float> out = Render({100, 20, 8, 300, 1000, 4096, 77, 513});
    ASSERT_TRUE(Recorder().StopRecording());

    const int hostFrames = static_cast<int>(out.size() / 2);
    sf_count_t frames = 0;
    const std::vector<int16_t> samples = ReadRecording(path, frames);
    ASSERT_GE(frames, hostFrames);
    ASSERT_LT(frames, hostFrames + 128);
    EXPECT_EQ(frames % 128, 0) << "whole engine blocks are offered";
    double energy = 0.0;
    for (int i = 0; i < hostFrames * 2; ++i) {
        ASSERT_EQ(samples[i], ToFileSample(out[i])) << "sample " << i;
        energy += std::fabs(out[i]);
    }
    EXPECT_GT(energy, 100.0) << "the source reached the output";
}

// While muted (before the plug-in is switched on) the render loop offers silence: it is
// recorded as such and the recording's time runs on.
TEST_F(RecorderRenderLoop, MutedOutputRecordsSilence)
{
    const std::string path = mDir.File("muted.wav");
    ASSERT_TRUE(Recorder().OpenRecordFile(path.c_str(), 44100));
    ASSERT_TRUE(Recorder().StartRecording());
    Render({4410});
    EXPECT_STREQ(Recorder().GetTimeText(), "00:00:00.101") << "4,480 frames rendered";
    ASSERT_TRUE(Recorder().StopRecording());
    sf_count_t frames = 0;
    const std::vector<int16_t> samples = ReadRecording(path, frames);
    ASSERT_EQ(frames, 4480);
    for (int16_t s : samples)
        ASSERT_EQ(s, 0);
}
