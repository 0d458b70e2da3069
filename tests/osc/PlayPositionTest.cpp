// Where a voice reads its data set, block by block: the play modes with their loops, held and
// released, the time rate keyed to the data set's root key, and the position offsets.
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace osctest;

namespace {
constexpr int kPlayFrames = 40;

// An engine playing a 40-frame data set whose frames last one engine block each, so that at time
// rate 1 the frame index moves by one frame per block.
std::unique_ptr<CEngine> MakePlayEngine(int mode, float loopStart = 0.25f, float loopLength = 0.5f)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlotInt(e, 56, mode);
    SetSlot(e, 61, loopStart);
    SetSlot(e, 62, loopLength);
    SetSlotInt(e, 45, 8);
    const float blockSeconds = TLParameter.MsPerBlock() * 0.001f;
    MakeHarmonicDataSet(e.DataSets[0], 261.63f, kPlayFrames, blockSeconds,
                        [](int) { return 0.1f; });
    return engine;
}

// Frame index after each of `blocks` control updates; release(e, b) may act before block b.
std::vector<int> Frames(CEngine& e, int blocks, int releaseAt = -1)
{
    std::vector<int> out;
    for (int b = 0; b < blocks; ++b) {
        if (b == releaseAt)
            dsptest::ReleaseVoice(e, 0);
        e.ControlUpdate();
        EXPECT_LT(e.Data.VoiceState[0], kVoiceFree);
        out.push_back(e.Data.Voices[0].FrameIndex);
    }
    return out;
}

int Drops(const std::vector<int>& f, size_t from = 0, size_t to = SIZE_MAX)
{
    int n = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, f.size()); ++i)
        n += f[i] < f[i - 1] ? 1 : 0;
    return n;
}

int Turns(const std::vector<int>& f, size_t from = 0, size_t to = SIZE_MAX)
{
    int turns = 0, last = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, f.size()); ++i) {
        const int d = f[i] - f[i - 1];
        if (d == 0)
            continue;
        const int s = d > 0 ? 1 : -1;
        if (last != 0 && s != last)
            ++turns;
        last = s;
    }
    return turns;
}
} // namespace

// The root key of the data set (261.63 Hz: 9 semitones below A4) is the key it plays at
// the Time rate; the data set's root key is -9, so that key is 51.
TEST(PlayPosition, RootKeyOfTheTestDataSet)
{
    auto engine = MakePlayEngine(0);
    EXPECT_EQ(engine->DataSets[0].GetRootKey(), -9);
}

// One shot: the index moves one frame per block from frame 0 and stops at the last pair of
// frames, held or released.
TEST(PlayPosition, OneShotRunsToTheEndAndStays)
{
    for (int mode : {0, 7}) {
        for (int release : {-1, 10}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " release " << release);
            auto engine = MakePlayEngine(mode);
            CEngine& e = *engine;
            StartNote(e, 0, 51);
            const std::vector<int> f = Frames(e, 60, release);
            EXPECT_EQ(f[0], 0);
            for (size_t i = 1; i < f.size(); ++i) {
                ASSERT_GE(f[i], f[i - 1]);
                ASSERT_LE(f[i] - f[i - 1], 2);
            }
            EXPECT_NEAR(f[20], 20, 1);
            EXPECT_EQ(f.back(), kPlayFrames - 2);
        }
    }
}

// Loop (1) and loop release (3): while held, the index returns from the loop end (frame 25) to
// the loop start (frame 10); after the release, mode 1 runs on to the end and mode 3 keeps
// looping.
TEST(PlayPosition, LoopModesWrapBetweenLoopStartAndEnd)
{
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        auto engine = MakePlayEngine(mode);
        CEngine& e = *engine;
        StartNote(e, 0, 51);
        const std::vector<int> f = Frames(e, 160, 80);
        const auto held = std::vector<int>(f.begin() + 30, f.begin() + 80);
        EXPECT_GE(*std::min_element(held.begin(), held.end()), 9);
        EXPECT_LE(*std::max_element(held.begin(), held.end()), 26);
        EXPECT_GE(Drops(f, 0, 80), 4);
        if (mode == 1) {
            EXPECT_LE(Drops(f, 82), 0);
            EXPECT_EQ(f.back(), kPlayFrames - 2);
        } else {
            EXPECT_GE(Drops(f, 82), 4);
            EXPECT_LE(f.back(), 26);
        }
    }
}

// Alternate loop (2) and alternate loop release (4): while held the index runs back and forth
// between frames 10 and 25; after the release mode 2 keeps its direction (here backwards, down
// to frame 0) and mode 4 keeps turning.
TEST(PlayPosition, AlternateModesTurnAtTheLoopEnds)
{
    for (int mode : {2, 4}) {
        SCOPED_TRACE(mode);
        auto engine = MakePlayEngine(mode);
        CEngine& e = *engine;
        StartNote(e, 0, 51);
        std::vector<int> f = Frames(e, 50);
        const auto held = std::vector<int>(f.begin() + 30, f.end());
        EXPECT_GE(*std::min_element(held.begin(), held.end()), 9);
        EXPECT_LE(*std::max_element(held.begin(), held.end()), 26);
        EXPECT_GE(Turns(f), 2);
        // Release while the voice moves backwards.
        int guard = 0;
        while (e.Data.Voices[0].PlayDirection > 0.0f && guard++ < 40)
            f.push_back(Frames(e, 1)[0]);
        ASSERT_LT(e.Data.Voices[0].PlayDirection, 0.0f);
        const size_t releasedAt = f.size();
        const std::vector<int> after = Frames(e, 80, 0);
        f.insert(f.end(), after.begin(), after.end());
        if (mode == 2) {
            EXPECT_EQ(Turns(f, releasedAt), 0);
            EXPECT_EQ(f.back(), 0);
        } else {
            EXPECT_GE(Turns(f, releasedAt), 3);
        }
    }
}

// The play rate is the Time setting at the data set's root key + 60 and changes by u per semitone
// (u = 2^(1/12) with the Key setting at 1): an octave up reads twice as fast, an octave down half
// as fast.
TEST(PlayPosition, TimeRateFollowsTheKeyFromTheRootKey)
{
    struct Case
    {
        int key;
        float keySetting;
        float time;
        int frameAfter10;
    };
    const Case cases[] = {{51, 1.0f, 1.0f, 10}, {63, 1.0f, 1.0f, 20}, {39, 1.0f, 1.0f, 5},
                          {63, 0.5f, 1.0f, 10}, {51, 1.0f, 2.0f, 20}, {75, 1.0f, 0.5f, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto engine = MakePlayEngine(0);
        CEngine& e = *engine;
        SetSlot(e, 15, c.keySetting);
        SetSlot(e, 58, c.time);
        StartNote(e, 0, c.key);
        const std::vector<int> f = Frames(e, 11);
        EXPECT_NEAR(f[10], c.frameAfter10, 1);
    }
}

// The Position setting and the envelope's position modulation shift where the voice reads,
// without changing how fast it moves.
TEST(PlayPosition, PositionOffsetsShiftTheFrame)
{
    struct Case
    {
        float position;
        float envelopeDepth;
        int first;
    };
    for (const Case& c : {Case{0.5f, 0.0f, 20}, Case{0.0f, 0.25f, 10}, Case{0.25f, 0.25f, 20}}) {
        auto engine = MakePlayEngine(0);
        CEngine& e = *engine;
        SetSlot(e, 57, c.position);
        SetSlot(e, 14, c.envelopeDepth);
        StartNote(e, 0, 51);
        const std::vector<int> f = Frames(e, 6);
        EXPECT_NEAR(f[0], c.first, 1);
        EXPECT_NEAR(f[5], c.first + 5, 1);
    }
}
