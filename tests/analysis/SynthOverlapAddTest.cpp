// Overlap-add: carried halves, reconfiguration, the port form.
#include "analysis/OverlapAdd.h"

#include "DataBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ODSP;
using analysistest::Block;
using analysistest::Samples;

OverlapAddConfig FrameConfig(TSize f)
{
    OverlapAddConfig cfg;
    cfg.SetFrameSize(f);
    return cfg;
}

TEST(OverlapAdd, AddsTheCarriedHalfToEachNewFrame)
{
    // Each output is the new frame's first half plus the previous frame's second half; a
    // reconfiguration forgets the carried half.
    OverlapAdd ola;
    ASSERT_TRUE(ola.Configure(FrameConfig(4)));
    Audio out;
    out.SetSize(4);
    struct Step
    {
        bool reconfigure;
        std::vector<float> frame;
        std::vector<float> expect;
    } steps[] = {
        {false, {1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 1}},
        {false, {3, 3, 3, 3, 4, 4, 4, 4}, {5, 5, 5, 5}},
        {false, {0.5f, 1, 1.5f, 2, -1, -2, -3, -4}, {4.5f, 5, 5.5f, 6}},
        {true, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4}},
        {false, {0, 0, 0, 0, 0, 0, 0, 0}, {5, 6, 7, 8}},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.reconfigure) {
            ASSERT_TRUE(ola.Configure(FrameConfig(4)));
        }
        EXPECT_TRUE(ola.Do(Block(s.frame), out));
        EXPECT_EQ(Samples(out), s.expect) << "step " << n++;
    }
    EXPECT_EQ(ola.GetStore().GetSize(), 9);
    EXPECT_EQ(ola.GetStore().GetBuffer()[8], 0.0f);
}

TEST(OverlapAdd, ConfigurationSizesPortsAndStore)
{
    // Defaults to F = 512: in port 1024, out port 512, store 1025 zeros; a negative size fails.
    OverlapAdd ola;
    EXPECT_EQ(ola.GetExecState(), Processing::Ready);
    EXPECT_STREQ(ola.GetClassName(), "OverlapAdd");
    EXPECT_EQ(ola.GetInput().GetSize(), 1024);
    EXPECT_EQ(ola.GetInput().GetHop(), 1024);
    EXPECT_EQ(ola.GetOutput().GetSize(), 512);
    EXPECT_EQ(ola.GetOutput().GetHop(), 512);
    EXPECT_EQ(ola.GetStore().GetSize(), 1025);
    EXPECT_FALSE(ola.Configure(FrameConfig(-2)));
    EXPECT_EQ(ola.GetStore().GetSize(), 1025);
}

TEST(OverlapAdd, OversizedBlocksStayInsideTheStore)
{
    // A frame or output longer than the store is handled over the store's length only.
    OverlapAdd ola;
    ASSERT_TRUE(ola.Configure(FrameConfig(2)));
    Audio out;
    out.SetSize(8);
    for (TSize i = 0; i < 8; ++i)
        out.GetBuffer()[i] = -1;
    EXPECT_TRUE(ola.Do(Block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), out));
    // The frame is cut to 5 samples: 1 and 2 go out with nothing carried, 3, 4, 5 are kept.
    EXPECT_EQ(Samples(out), (std::vector<float>{1, 2, 3, 4, 5, -1, -1, -1}));
}

TEST(OverlapAdd, PortFormJoinsAStreamOfFrames)
{
    // Frames of a constant written through ports come out as a steady doubled level after the
    // first half frame.
    OverlapAdd ola;
    ASSERT_TRUE(ola.Configure(FrameConfig(4)));
    AudioOutPort source("frames", nullptr);
    AudioInPort sink("sink", nullptr);
    analysistest::ConnectAndStart(source, 8, ola, sink, 4);
    for (int frame = 0; frame < 4; ++frame) {
        DataArray& buffer = source.GetAudio().GetBuffer();
        for (TSize i = 0; i < 8; ++i)
            buffer[i] = 1.5f;
        source.Produce();
        ASSERT_TRUE(ola.CanProcess());
        EXPECT_TRUE(ola.Do());
        ASSERT_TRUE(sink.CanConsume());
        const std::vector<float> got = Samples(sink.GetAudio());
        EXPECT_EQ(got, std::vector<float>(4, frame == 0 ? 1.5f : 3.0f)) << frame;
        sink.Consume();
    }
}

} // namespace
