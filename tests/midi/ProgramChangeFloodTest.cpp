// However many MIDI program changes come while nobody applies them, the part ends on the last one
// received once they are applied: 300 changes 5 ms apart with aftertouch between, while the host
// keeps its program bracket open (more than the program-change ring holds), and 300 changes one
// frame apart in one call (more than the MIDI ring holds). A program the host chose after a flood
// was received stands.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/VSTSynth.h"
#include "support/ChangeStreams.h"
#include "support/TestSynth.h"
#include "support/TimedMidi.h"

namespace {

constexpr int kFloodChanges = 300;

int FloodProgram(int n)
{
    return (n * 37 + 5) % 128;
}

// Applies every change that waits through idle calls; the program the part ends on.
int ApplyWaiting(TestSynth& rig)
{
    for (int i = 0; i < 1000 && rig.Synth().ProgramChangePending(); ++i)
        rig.Dispatch(effIdle);
    EXPECT_FALSE(rig.Synth().ProgramChangePending());
    return static_cast<int>(rig.Dispatch(effGetProgram));
}

} // namespace

TEST(ProgramChangeFlood, ChangesBehindEachOtherWhileTheBracketIsOpenEndOnTheLast)
{
    // Each change is followed by aftertouch, so every one of them is applied in turn: the first
    // holds, the others come due during its hold and wait to be applied with it.
    std::vector<TimedMidi> events;
    for (int n = 0; n < kFloodChanges; ++n) {
        const long at = 4410 + n * 220;
        events.push_back({at, {0xC0, FloodProgram(n), 0}});
        events.push_back({at + 100, {0xD0, n % 128, 0}});
    }
    const long end = events.back().frame + 4410;
    changestreams::StreamHost host(256, changestreams::EServe::AfterCalls, 1 << 30);
    TestSynth& rig = host.Rig();
    rig.Dispatch(effBeginSetProgram);
    while (host.Frame() < end)
        host.PlayCall(events);
    rig.Dispatch(effEndSetProgram);
    // The host plays on, applying what waits after each call: the changes a slow render let the
    // hold's second pass before play later, on the catch-up line.
    int program = ApplyWaiting(rig);
    for (const long until = host.Frame() + 2 * 44100; host.Frame() < until;) {
        host.PlayCall(events);
        program = ApplyWaiting(rig);
    }
    EXPECT_EQ(program, FloodProgram(kFloodChanges - 1));
}

TEST(ProgramChangeFlood, ChangesOneFrameApartInOneCallEndOnTheLast)
{
    for (const bool hostChoosesAfter : {false, true}) {
        SCOPED_TRACE(hostChoosesAfter ? "the host chooses a program after the flood" : "");
        TestSynth rig;
        ASSERT_TRUE(rig.Open(44100.0f, 512));
        rig.Synth().GetProgramWorker()->Stop();
        std::vector<TestSynth::Midi> flood;
        for (int n = 0; n < kFloodChanges; ++n)
            flood.push_back({0xC0, FloodProgram(n), 0, n});
        rig.SendMidi(flood);
        if (hostChoosesAfter)
            rig.SetProgram(3);
        // The host renders on, applying what waits after each call.
        int program = -1;
        for (int k = 0; k < 8; ++k) {
            rig.RenderBlock(512);
            program = ApplyWaiting(rig);
        }
        EXPECT_EQ(program, hostChoosesAfter ? 3 : FloodProgram(kFloodChanges - 1));
    }
}
