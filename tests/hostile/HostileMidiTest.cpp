// Host events that real and hostile hosts send: an event stamped far beyond the block (or before
// it) never holds up the events behind it, so a note-off and all-notes-off after it still silence
// the instrument; and a call with many events reaches every one of them.
#include <climits>

#include "HostileFixture.h"

using namespace hostile;

namespace {
class HostileMidi : public BuiltDataTest
{ };
} // namespace

TEST(HostileMidiDelta, DeltaFramesAreBoundedByTheAnnouncedBlock)
{
    // The clamp the host call applies: negative to 0, beyond the announced block to its last frame,
    // 16,384 frames assumed when nothing was announced.
    struct Case
    {
        int32_t delta, announced, expected;
    };
    const Case cases[] = {
        {0, 512, 0},
        {511, 512, 511},
        {512, 512, 511},
        {INT_MAX, 512, 511},
        {-1, 512, 0},
        {INT_MIN, 512, 0},
        {16383, 0, 16383},
        {16384, 0, 16383},
        {1 << 30, 0, 16383},
        {5000, 8192, 5000},
        {INT_MAX, INT_MAX, CVSTSynth::kMaxDeltaBlock - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVSTSynth::ClampDeltaFrames(c.delta, c.announced), c.expected)
            << c.delta << " " << c.announced;
}

TEST_F(HostileMidi, FarEventDoesNotHoldUpNoteOffs)
{
    // A held note, then one event far beyond the block, then the note-off and all-notes-off: the
    // note is released as usual and the output falls silent within its release.
    const int32_t farDeltas[] = {1 << 30, INT_MAX, 100000, -100000};
    for (int32_t far : farDeltas) {
        Instance one;
        std::string error;
        ASSERT_TRUE(one.Start(error)) << error;
        one.host.SetProgram(0);
        std::vector<float> left, right;
        RawEvents on;
        on.Add(0x90, 60, 100, 0);
        on.Send(one.host);
        one.Render(0.5, kRate, left, right);
        ASSERT_GT(RmsDecibels(SliceSeconds(left, kRate, 0.2, 0.3)), -50.0) << "the note sounds";

        RawEvents late;
        late.Add(0xB0, 1, 64, far);   // modulation wheel, stamped far away
        late.Add(0x90, 72, 100, far); // a note stamped far away
        late.Add(0x80, 60, 0, 0);
        late.Add(0xB0, 123, 0, 0);
        late.Send(one.host);
        one.Render(3.0, kRate, left, right);
        const auto tail = SliceSeconds(left, kRate, 2.5, 0.5);
        EXPECT_LT(RmsDecibels(tail), -90.0) << "delta " << far << ": a note hangs";
    }
}

TEST_F(HostileMidi, EveryEventOfALongListArrives)
{
    // Forty events in one call, the note-on of A4 the last of them: it sounds at its pitch. Then
    // forty more with its note-off last: silence follows.
    Instance one;
    std::string error;
    ASSERT_TRUE(one.Start(error)) << error;
    one.host.SetProgram(0);
    std::vector<float> left, right;
    RawEvents on, off;
    for (int k = 0; k < 39; ++k) {
        on.Add(0xB0, 1, static_cast<uint8_t>(k), k); // modulation wheel moves
        off.Add(0xB0, 1, 0, k);
    }
    on.Add(0x90, 69, 100, 50);
    off.Add(0x80, 69, 0, 50);
    on.Send(one.host);
    one.Render(0.6, kRate, left, right);
    const auto held = SliceSeconds(left, kRate, 0.2, 0.4);
    ASSERT_GT(RmsDecibels(held), -50.0) << "the last event of the list, a note-on, arrived";
    EXPECT_NEAR(DominantFrequency(held, kRate) / 440.0, 1.0, 0.01);

    off.Send(one.host);
    one.Render(3.0, kRate, left, right);
    EXPECT_LT(RmsDecibels(SliceSeconds(left, kRate, 2.5, 0.5)), -90.0)
        << "the last event, a note-off, arrived";
}
