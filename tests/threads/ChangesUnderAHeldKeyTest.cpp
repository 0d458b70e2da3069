// A part that keeps a key down, the sustain pedal down or a controller stream going through 64
// MIDI program changes, each with a short note right behind it, and then plays one more note.
// Rendered offline in 2048- and 4096-frame calls, that note plays exactly as it plays with nothing
// held; rendered in real time, each change applied as long after it came as the worker takes, it
// plays within two holds of its time and with the last change's program: the moves behind the
// changes never add up. The offline renders wait while the plug-in's worker applies each change
// (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Keyboard.h"
#include "engine/MIDI.h"
#include "plugin/VSTSynth.h"
#include "support/ChangeStreams.h"
#include "support/TestSynth.h"
#include "support/TimedMidi.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kHeldRate = 44100;
constexpr int kHeldChanges = 64;
constexpr long kHeldChangeFrames = 2646; // a change every 60 ms
constexpr long kHeldFirstChange = 4410;
constexpr long kHeldShortNote = 220; // 5 ms
constexpr long kHeldControllerFrames = 441;
constexpr int kHeldDroneKey = 36;
constexpr int kHeldLastKey = 96;
constexpr int kHeldProgramA = 44;
constexpr int kHeldProgramB = 100;

enum class EHeldThrough
{
    Nothing,
    Key,
    Pedal,
    Controller // expression every 10 ms
};

struct HeldThroughCase
{
    const char* name;
    EHeldThrough held;
};

void PrintTo(const HeldThroughCase& c, std::ostream* os)
{
    *os << c.name;
}

const HeldThroughCase kHeldThroughCases[] = {
    {"Key", EHeldThrough::Key},
    {"Pedal", EHeldThrough::Pedal},
    {"Controller", EHeldThrough::Controller},
};

// The frame of the change n (0-based) and its program.
long ChangeFrame(int n)
{
    return kHeldFirstChange + n * kHeldChangeFrames;
}

int ChangeProgram(int n)
{
    return n % 2 == 0 ? kHeldProgramA : kHeldProgramB;
}

// The last note's frame: 10 ms after the last change.
long LastNoteFrame()
{
    return ChangeFrame(kHeldChanges - 1) + 441;
}

// The part's events in order: what stays held, the changes with a short note on each change's
// frame, and the last note.
std::vector<TimedMidi> HeldThroughStream(EHeldThrough held)
{
    std::vector<TimedMidi> events;
    const long end = LastNoteFrame() + 4410;
    if (held == EHeldThrough::Key)
        events.push_back({0, {0x90, kHeldDroneKey, 20}});
    if (held == EHeldThrough::Pedal)
        events.push_back({0, {0xB0, 64, 127}});
    if (held == EHeldThrough::Controller)
        for (long f = 0; f < end; f += kHeldControllerFrames)
            events.push_back({f, {0xB0, 11, static_cast<int>(f / kHeldControllerFrames) % 128}});
    for (int n = 0; n < kHeldChanges; ++n) {
        const long at = ChangeFrame(n);
        events.push_back({at, {0xC0, ChangeProgram(n), 0}});
        events.push_back({at, {0x90, 60 + n % 12, 90}});
        events.push_back({at + kHeldShortNote, {0x80, 60 + n % 12, 0}});
    }
    events.push_back({LastNoteFrame(), {0x90, kHeldLastKey, 100}});
    SortByFrame(events);
    return events;
}

// The envelopes of the voice that plays key: equal envelopes of one program began in one block.
std::vector<float> EnvelopesOfKey(const CEngine& engine, int key)
{
    const CEngineData& d = engine.Data;
    for (int v = 0; v < kEngineVoices; ++v) {
        if (d.VoiceState[v] == kVoiceFree || d.Voices[v].Key != key)
            continue;
        std::vector<float> envelopes;
        for (const auto& env : d.Voices[v].Env)
            envelopes.push_back(env.Value);
        return envelopes;
    }
    return {};
}

// The stream rendered offline in calls of `call` frames up to a little past the last note: the
// envelopes of the last note's voice.
std::vector<float> RenderOffline(EHeldThrough held, int call)
{
    TestSynth rig;
    EXPECT_TRUE(rig.Open(static_cast<float>(kHeldRate), call, &OfflineThreadHost));
    const std::vector<TimedMidi> events = HeldThroughStream(held);
    size_t next = 0;
    const long end = LastNoteFrame() + 2 * call;
    for (long f = 0; f < end; f += call) {
        SendFrames(rig, events, next, f, call);
        rig.RenderBlock(call);
    }
    EXPECT_EQ(rig.Dispatch(effGetProgram), ChangeProgram(kHeldChanges - 1));
    return EnvelopesOfKey(rig.Synth().GetEngine(), kHeldLastKey);
}

class HeldThroughChanges : public ::testing::TestWithParam<HeldThroughCase>
{ };

} // namespace

TEST_P(HeldThroughChanges, OfflineTheLastNotePlaysAsWithNothingHeld)
{
    for (const int call : {2048, 4096}) {
        SCOPED_TRACE(call);
        const std::vector<float> alone = RenderOffline(EHeldThrough::Nothing, call);
        ASSERT_FALSE(alone.empty()) << "the last note does not play";
        const std::vector<float> held = RenderOffline(GetParam().held, call);
        EXPECT_EQ(held, alone) << "the last note began in another block";
    }
}

TEST_P(HeldThroughChanges, InRealTimeTheLastNotePlaysWithinTwoHolds)
{
    // Each change is applied two 256-frame calls after the call that brought it, or at the end of
    // that call when it is 2048 frames long: about as long as the worker takes.
    for (const int call : {256, 2048}) {
        SCOPED_TRACE(call);
        const int holdCalls = call < 1024 ? 2 : 1;
        changestreams::StreamHost host(call, changestreams::EServe::AfterCalls, holdCalls);
        const CKeyboard& keys = host.Rig().Synth().GetMIDI()->GetKeyboard();
        const std::vector<TimedMidi> events = HeldThroughStream(GetParam().held);
        // The frame at the end of the call after which the last note's key is down.
        long lastNoteDown = -1;
        const long latest = LastNoteFrame() + kHeldRate;
        while (lastNoteDown < 0 && host.Frame() < latest) {
            host.PlayCall(events);
            if (keys.IsKeyDown(0, kHeldLastKey))
                lastNoteDown = host.Frame();
        }
        ASSERT_GE(lastNoteDown, 0) << "the last note never played";
        // Its call ends up to a call after its time; two holds more at the latest.
        const long twoHolds = 2L * holdCalls * call;
        EXPECT_LE(lastNoteDown - LastNoteFrame(), call + twoHolds)
            << "the last note played " << (lastNoteDown - LastNoteFrame())
            << " frames after its time; two holds are " << twoHolds;
        EXPECT_EQ(host.Rig().Dispatch(effGetProgram), ChangeProgram(kHeldChanges - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HeldThroughChanges, ::testing::ValuesIn(kHeldThroughCases),
                         [](const ::testing::TestParamInfo<HeldThroughCase>& info) {
                             return std::string(info.param.name);
                         });
