// Audio blocks: size changes, times and zero-padded chunks.
#include "odsp/Audio.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ODSP;

Audio Ramp(TSize n)
{
    Audio a;
    a.SetSize(n);
    for (TSize i = 0; i < n; ++i)
        a.GetBuffer()[i] = static_cast<TData>(i + 1); // 1-based so zeros stand out
    return a;
}

std::vector<float> Expected(TIndex begin, TIndex end, TSize n)
{
    std::vector<float> v;
    for (TIndex k = begin; k < end; ++k)
        v.push_back(k >= 0 && k < n ? static_cast<float>(k + 1) : 0.0f);
    return v;
}

TEST(Audio, DefaultsSizesAndTimes)
{
    // A new block is empty at 44100 Hz; resizing keeps leading samples and zeroes new ones.
    Audio a;
    EXPECT_EQ(a.GetSampleRate(), 44100.0f);
    EXPECT_EQ(a.GetBeginTime(), 0.0);
    EXPECT_EQ(a.GetSize(), 0);
    a.SetSize(512);
    EXPECT_EQ(a.GetSize(), 512);
    for (TSize i = 0; i < 512; ++i)
        ASSERT_EQ(a.GetBuffer()[i], 0.0f);
    a.GetBuffer()[255] = 5;
    a.SetSize(256);
    EXPECT_EQ(a.GetSize(), 256);
    EXPECT_EQ(a.GetBuffer()[255], 5.0f);
    a.SetSize(300);
    EXPECT_EQ(a.GetBuffer()[299], 0.0f);
    EXPECT_EQ(a.GetTimeFromIndex(44100), 1000.0);
    a.SetSizeFromTime(10);
    EXPECT_EQ(a.GetSize(), 441);
}

TEST(Audio, ChunksArePaddedWithZeros)
{
    // Chunk sample k holds source sample begin + k inside the sound and 0 outside, in every
    // rounding mode.
    struct Case
    {
        TSize n;
        TIndex begin, end;
    } cases[] = {
        {1000, -128, 128}, {1000, 900, 1100}, {1000, 1000, 1256}, {100, -128, 128},
        {1000, 0, 1000},   {1000, 10, 20},    {1000, -300, -100}, {0, -4, 4},
    };
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
        ScopedRoundingMode guard(mode);
        for (const Case& c : cases) {
            const Audio source = Ramp(c.n);
            Audio chunk;
            source.GetAudioChunk(c.begin, c.end, chunk);
            const std::vector<float> got(chunk.GetBuffer().GetPtr(),
                                         chunk.GetBuffer().GetPtr() + chunk.GetSize());
            EXPECT_EQ(got, Expected(c.begin, c.end, c.n)) << c.n << " " << c.begin << " " << c.end;
            if (c.begin < c.n) {
                EXPECT_NEAR(chunk.GetBeginTime(), c.begin / 44100.0 * 1000.0, 1e-9);
            }
        }
    }
    Audio chunk;
    Ramp(1000).GetAudioChunk(-128, 128, chunk);
    EXPECT_NEAR(chunk.GetBeginTime(), -2.902, 0.001);
}

TEST(Audio, ChunkWithoutConfigureKeepsRateAndSize)
{
    // Without configure the chunk keeps its own size and rate and only its samples change.
    Audio source = Ramp(50);
    Audio chunk;
    chunk.SetSampleRate(8000);
    chunk.SetSize(16);
    for (TSize i = 0; i < 16; ++i)
        chunk.GetBuffer()[i] = -1;
    source.GetAudioChunk(45, 53, chunk, false);
    EXPECT_EQ(chunk.GetSize(), 16);
    EXPECT_EQ(chunk.GetSampleRate(), 8000.0f);
    const std::vector<float> got(chunk.GetBuffer().GetPtr(), chunk.GetBuffer().GetPtr() + 10);
    EXPECT_EQ(got, (std::vector<float>{46, 47, 48, 49, 50, 0, 0, 0, -1, -1}));
}

TEST(Audio, ChunkByTimeRoundsInCurrentMode)
{
    // Times become sample indices in the current rounding mode.
    const Audio source = Ramp(2000);
    struct Case
    {
        RoundingMode mode;
        TTime begin, end;
        TSize size;
        float first;
    } cases[] = {
        {RoundingMode::Nearest, 0, 10, 441, 1},
        // Under truncation the arithmetic rounds too: 44100 / 1000 * 10 ends just below 441.
        {RoundingMode::TowardZero, 0, 10, 440, 1},
        {RoundingMode::Nearest, 0.03, 1.0, 43, 2},     // 1.323 -> 1, 44.1 -> 44
        {RoundingMode::Nearest, 0.035, 1.0, 42, 3},    // 1.5435 -> 2
        {RoundingMode::TowardZero, 0.035, 1.0, 43, 2}, // 1.5435 -> 1
        {RoundingMode::Up, 0.03, 1.0, 43, 3},          // 1.323 -> 2, 44.1 -> 45
    };
    for (const Case& c : cases) {
        ScopedRoundingMode guard(c.mode);
        Audio chunk;
        source.GetAudioChunkByTime(c.begin, c.end, chunk);
        EXPECT_EQ(chunk.GetSize(), c.size) << c.begin;
        EXPECT_EQ(chunk.GetBuffer()[0], c.first) << c.begin;
    }
}

TEST(Audio, CopiesAreDeep)
{
    // Copies and assignments own their samples.
    Audio a = Ramp(4);
    Audio b(a);
    b.GetBuffer()[0] = 99;
    Audio c;
    c = a;
    c.GetBuffer()[1] = 98;
    EXPECT_EQ(a.GetBuffer()[0], 1.0f);
    EXPECT_EQ(a.GetBuffer()[1], 2.0f);
    EXPECT_EQ(c.GetSize(), 4);
}

} // namespace
