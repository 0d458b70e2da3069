// The MIDI handler on an engine of its own: allocation, release, mono priorities, pedal,
// controllers, key range, pressure, bend, voice starts, all-notes-off and the clock follower.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"

namespace {
int32_t Msg(int status, int data1, int data2 = 0)
{
    return status | (data1 << 8) | (data2 << 16);
}

class MIDIHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEngine = std::make_unique<CEngine>();
        mEngine->Init();
        mEngine->Reset(-1);
        SetVoices(4);
        for (int k = 0; k < 4; ++k) {
            Row(117 + 7 * k).i = 0; // no delay
            Row(123 + 7 * k).i = 0; // "Key trigger"
        }
        mIdi = std::make_unique<CMIDI>(mEngine.get(), nullptr);
    }

    CEngineData& D() { return mEngine->Data; }
    EngineWord& Row(int slot) { return D().ValueRow[0][slot]; }
    VoiceRecord& Voice(int v) { return D().Voices[v]; }
    void SetVoices(int n)
    {
        D().VoiceCount = n;
        D().MixValues[0][kMixVoices].i = n;
    }
    // Queues a host event for the current block.
    void Send(int32_t message, int32_t delta = 0)
    {
        mIdi->GetQueue().Push(D().BlockCounter, message, delta, -1, 0, 0);
    }
    // Dispatches the current block and moves on to the next.
    void Block()
    {
        mIdi->DispatchEvents();
        ++D().BlockCounter;
    }
    void Play(std::initializer_list<int32_t> messages)
    {
        for (int32_t m : messages)
            Send(m);
        Block();
    }
    int HeldVoices()
    {
        int n = 0;
        for (int v = 0; v < kEngineVoices; ++v)
            n += Voice(v).KeyHeld == 1 ? 1 : 0;
        return n;
    }
    bool Releasing(int v) { return Voice(v).EnvStage[0].Stage == kEnvRelease; }

    std::unique_ptr<CEngine> mEngine;
    std::unique_ptr<CMIDI> mIdi;
};
} // namespace

// Two note-ons of one key start two voices; a note-off releases both, a velocity-0 note-on only
// the first.
TEST_F(MIDIHandler, TwoNoteOnsOfOneKeyAndTheirRelease)
{
    struct Case
    {
        int32_t release;
        int heldAfter;
    };
    const Case cases[] = {{Msg(0x80, 60, 64), 0}, {Msg(0x90, 60, 0), 1}};
    for (const Case& c : cases) {
        SetUp();
        Play({Msg(0x90, 60, 100)});
        Play({Msg(0x90, 60, 90)});
        ASSERT_EQ(HeldVoices(), 2);
        EXPECT_EQ(Voice(0).Key, 60);
        EXPECT_EQ(Voice(1).Key, 60);
        Play({c.release});
        EXPECT_EQ(HeldVoices(), c.heldAfter) << std::hex << c.release;
        EXPECT_TRUE(Releasing(0));
        EXPECT_EQ(Releasing(1), c.heldAfter == 0);
    }
}

// Each note-on takes the next voice after the one started last, idle or still releasing.
TEST_F(MIDIHandler, RoundRobinOverTheVoices)
{
    const int expected[] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
        Play({Msg(0x90, 60 + i, 100)});
        EXPECT_EQ(mIdi->GetLastVoice(), expected[i]);
        EXPECT_EQ(Voice(expected[i]).Key, 60 + i);
        EXPECT_EQ(Voice(expected[i]).Legato, 0);
        EXPECT_EQ(D().VoiceState[expected[i]], 0);
        Play({Msg(0x80, 60 + i)});
    }
}

// With every voice held, a note-on releases and freshly restarts the next voice; a second note-on
// in the same block takes the following held voice over as a legato start.
TEST_F(MIDIHandler, StealingWhenAllVoicesAreHeld)
{
    Play({Msg(0x90, 60, 100), Msg(0x90, 61, 100), Msg(0x90, 62, 100), Msg(0x90, 63, 100)});
    ASSERT_EQ(HeldVoices(), 4);
    ASSERT_EQ(mIdi->GetLastVoice(), 3);
    Voice(0).LfoFade[0] = 0.7f;
    Voice(1).LfoFade[0] = 0.7f;

    Play({Msg(0x90, 70, 100), Msg(0x90, 71, 100)});
    EXPECT_EQ(Voice(0).Key, 70);
    EXPECT_EQ(Voice(0).Legato, 0);
    EXPECT_EQ(Voice(0).LfoFade[0], 0.0f) << "fresh start";
    EXPECT_EQ(Voice(1).Key, 71);
    EXPECT_EQ(Voice(1).Legato, 1);
    EXPECT_EQ(Voice(1).LfoFade[0], 0.7f) << "taken over";
    EXPECT_EQ(Voice(2).Key, 62);
    EXPECT_EQ(Voice(3).Key, 63);
    EXPECT_EQ(HeldVoices(), 4);

    // A key that a voice already holds is not stolen for: the next voice is taken over.
    Play({Msg(0x90, 62, 100)});
    EXPECT_EQ(Voice(2).Key, 62);
    EXPECT_EQ(Voice(2).Legato, 1);
}

// A voice count of 0 ignores note-ons; voices of another part are never taken.
TEST_F(MIDIHandler, NoVoiceForThePartIgnoresTheNote)
{
    SetVoices(0);
    Play({Msg(0x90, 60, 100)});
    EXPECT_EQ(HeldVoices(), 0);
    SetVoices(2);
    D().VoicePart[0] = D().VoicePart[1] = -1;
    Play({Msg(0x90, 60, 100)});
    EXPECT_EQ(HeldVoices(), 0);
}

// Monophonic "Low key": hold 60, press 64 (nothing), press 55 (moves without restarting the
// "Key single" envelope), release 55 (back to 60 with 60's velocity).
TEST_F(MIDIHandler, MonoLowKeyPriority)
{
    SetVoices(1);
    Row(49).i = 1;
    Row(123).i = 2; // envelope 1 "Key single"
    Play({Msg(0x90, 60, 90)});
    ASSERT_EQ(Voice(0).Key, 60);
    Voice(0).EnvStage[0].Stage = kEnvDecay;
    Voice(0).EnvStage[1].Stage = kEnvDecay;

    Play({Msg(0x90, 64, 100)});
    EXPECT_EQ(Voice(0).Key, 60);

    Play({Msg(0x90, 55, 120)});
    EXPECT_EQ(Voice(0).Key, 55);
    EXPECT_EQ(Voice(0).Legato, 1);
    EXPECT_EQ(Voice(0).EnvStage[0].Stage, kEnvDecay) << "Key single runs on";
    EXPECT_EQ(Voice(0).EnvStage[1].Stage, kEnvDelay) << "Key trigger restarts";

    Play({Msg(0x80, 55)});
    EXPECT_EQ(Voice(0).Key, 60);
    EXPECT_EQ(Voice(0).KeyHeld, 1);
    EXPECT_FLOAT_EQ(Voice(0).Velocity, 90.0f / 127.0f);

    Play({Msg(0x80, 60)});
    EXPECT_EQ(Voice(0).Key, 64) << "64 is still held";
    Play({Msg(0x80, 64)});
    EXPECT_EQ(Voice(0).KeyHeld, 0);
    EXPECT_TRUE(Releasing(0));
}

// The other priorities: "High key" takes only higher keys; "Last key" takes every key and on
// release returns to the highest key still held, not the one pressed most recently.
TEST_F(MIDIHandler, MonoHighAndLastKeyPriorities)
{
    SetVoices(1);
    Row(49).i = 2;
    Play({Msg(0x90, 60, 90)});
    Play({Msg(0x90, 55, 90)});
    EXPECT_EQ(Voice(0).Key, 60);
    Play({Msg(0x90, 64, 90)});
    EXPECT_EQ(Voice(0).Key, 64);

    SetUp();
    SetVoices(1);
    Row(49).i = 0;
    Play({Msg(0x90, 67, 80)});
    Play({Msg(0x90, 60, 90)});
    Play({Msg(0x90, 64, 100)});
    EXPECT_EQ(Voice(0).Key, 64);
    Play({Msg(0x80, 64)});
    EXPECT_EQ(Voice(0).Key, 67);
    EXPECT_FLOAT_EQ(Voice(0).Velocity, 80.0f / 127.0f);

    // With the arpeggiator slot on, a release does not return to a held key.
    Row(99).i = 1;
    Play({Msg(0x80, 67)});
    EXPECT_EQ(Voice(0).KeyHeld, 0);
}

// Pedal values 64 and above hold released voices; 63 and below release them.
TEST_F(MIDIHandler, SustainPedalHoldsAndReleases)
{
    struct Case
    {
        int down;
        int up;
    };
    const Case cases[] = {{64, 63}, {127, 0}};
    for (const Case& c : cases) {
        SetUp();
        Play({Msg(0x90, 60, 100), Msg(0xB0, 64, c.down)});
        EXPECT_EQ(D().PartStates[0].SustainPedal, 1);
        EXPECT_EQ(mIdi->GetKeyboard().GetSustain(0), 1);
        Play({Msg(0x80, 60)});
        EXPECT_EQ(Voice(0).KeyHeld, 0);
        EXPECT_FALSE(Releasing(0)) << c.down;
        Play({Msg(0xB0, 64, c.up)});
        EXPECT_TRUE(Releasing(0)) << c.up;
        EXPECT_EQ(D().PartStates[0].SustainPedal, 0);
    }
}

// Controller 123 releases every voice; the other channel-mode numbers and 120, 121 do not.
TEST_F(MIDIHandler, ChannelModeControllers)
{
    for (int controller : {120, 121, 122, 123, 124, 125, 126, 127}) {
        SetUp();
        Play({Msg(0x90, 60, 100), Msg(0x90, 64, 100), Msg(0x90, 67, 100)});
        Play({Msg(0xB0, controller, 0)});
        EXPECT_EQ(HeldVoices(), controller == 123 ? 0 : 3) << controller;
        EXPECT_EQ(mIdi->GetKeyboard().CountHeld(0), controller == 123 ? 0 : 3) << controller;
    }
}

// Modulation wheel, breath and expression controllers reach their targets.
TEST_F(MIDIHandler, WheelBreathAndExpression)
{
    Play({Msg(0x90, 60, 100), Msg(0xB0, 1, 127), Msg(0xB0, 2, 64), Msg(0xB0, 11, 0)});
    EXPECT_FLOAT_EQ(D().TargetRow[0][kParamModWheel].f, 1.0f + 1e-7f);
    EXPECT_FLOAT_EQ(Voice(0).BreathTarget, 64.0f / 127.0f + 1e-7f);
    EXPECT_FLOAT_EQ(Voice(0).ExpressionTarget, 1e-7f);
    EXPECT_EQ(mIdi->GetModWheel(), 127);
    // The editor's wheel takes effect at the next voice start.
    mIdi->SetModWheel(0, 0);
    D().TargetRow[0][kParamModWheel].f = 0.5f;
    Play({Msg(0x90, 62, 100)});
    EXPECT_FLOAT_EQ(D().TargetRow[0][kParamModWheel].f, 1e-7f);
}

// Key range low 60, high 72 accepts 61..72; low >= high accepts every key. Other channels and
// rejected keys leave the keyboard unchanged.
TEST_F(MIDIHandler, KeyRangeAndChannel)
{
    struct Case
    {
        int low, high, key;
        bool accepted;
    };
    const Case cases[] = {{60, 72, 59, false}, {60, 72, 60, false}, {60, 72, 61, true},
                          {60, 72, 72, true},  {60, 72, 73, false}, {72, 60, 10, true},
                          {50, 50, 120, true}};
    for (const Case& c : cases) {
        SetUp();
        D().MixValues[0][kMixKeyLow].i = c.low;
        D().MixValues[0][kMixKeyHigh].i = c.high;
        Play({Msg(0x90, c.key, 100)});
        EXPECT_EQ(HeldVoices(), c.accepted ? 1 : 0) << c.low << " " << c.high << " " << c.key;
        EXPECT_EQ(mIdi->GetKeyboard().IsHeld(0, c.key), c.accepted);
    }
    SetUp();
    D().MixValues[0][kMixChannel].i = 2;
    Play({Msg(0x90, 60, 100)});
    EXPECT_EQ(HeldVoices(), 0);
    EXPECT_FALSE(mIdi->GetKeyboard().IsHeld(0, 60));
    Play({Msg(0x92, 60, 100)});
    EXPECT_EQ(HeldVoices(), 1);
    EXPECT_EQ(mIdi->MakeNoteMessage(0, 64, 100), Msg(0x92, 64, 100));
}

// Channel pressure is remembered for later voices; poly pressure reaches only its key now.
TEST_F(MIDIHandler, ChannelAndPolyPressure)
{
    Play({Msg(0x90, 60, 100), Msg(0x90, 62, 100)});
    Play({Msg(0xA0, 62, 127)});
    EXPECT_FLOAT_EQ(Voice(1).Aftertouch, 1.0f);
    EXPECT_FLOAT_EQ(Voice(1).BipolarAftertouch, 1.0f);
    EXPECT_FLOAT_EQ(Voice(0).Aftertouch, 1.0f) << "starts at the default channel pressure 127";
    Play({Msg(0xD0, 100)});
    EXPECT_FLOAT_EQ(Voice(0).Aftertouch, 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(Voice(1).OneMinusAftertouch, 1.0f - 100.0f / 127.0f);
    Play({Msg(0xA0, 64, 10), Msg(0x90, 64, 100)});
    EXPECT_FLOAT_EQ(Voice(2).Aftertouch, 100.0f / 127.0f);
}

// Pitch bend sets the bend target: 0.5 at the centre, 0 and almost 1 at the ends.
TEST_F(MIDIHandler, PitchBendTarget)
{
    struct Case
    {
        int lsb, msb;
        float value;
    };
    const Case cases[] = {
        {0, 64, 0.5f}, {0, 0, 0.0f}, {127, 127, 16383.0f / 16384.0f}, {0, 96, 0.75f}};
    for (const Case& c : cases) {
        Play({Msg(0xE0, c.lsb, c.msb)});
        EXPECT_NEAR(D().TargetRow[0][kParamPitchbend].f, c.value + 1e-7f, 1e-7f)
            << c.lsb << " " << c.msb;
    }
}

// What a voice start sets, by the part's settings.
TEST_F(MIDIHandler, VoiceStartSettings)
{
    Row(151).i = 2;      // unison
    Row(106).i = 1;      // LFO 1 "MIDI"
    Row(110).i = 2;      // LFO 2 "Voice"
    Row(123 + 7).i = 3;  // envelope 2 not triggered
    Row(123 + 14).i = 1; // envelope 3 "Key reset"
    Row(117 + 21).i = 7; // envelope 4 delay
    Row(46).f = 1.0f;    // phase sync
    D().OscillatorBank[0].Phase[5][0] = 0.3f;
    Voice(0).Env[2].Value = 0.6f;
    Voice(0).EnvStage[1].Stage = kEnvDecay;
    Play({Msg(0x90, 81, 127)});
    const VoiceRecord& v = Voice(0);
    const float detune[8] = {-0.9f, 0.81f, -0.63f, 0.53f, -0.37f, 0.31f, -0.13f, 0.17f};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(v.DetuneFactor[c], detune[c]);
    EXPECT_EQ(v.LfoPhase[0], 1 << 24);
    EXPECT_EQ(v.LfoPhase[1] % 256, 0);
    EXPECT_LE(v.LfoPhase[1], 32767 * 256);
    EXPECT_EQ(v.EnvStage[1].Stage, kEnvDecay);
    EXPECT_EQ(v.Env[2].Value, 0.0f);
    EXPECT_EQ(v.EnvStage[3].DelayCounter, 7);
    EXPECT_EQ(v.HoldCounter[3], 30);
    EXPECT_FLOAT_EQ(v.EnvStage[0].Target, 1.2f);
    EXPECT_EQ(D().OscillatorBank[0].Phase[5][0], 0.0f);
    EXPECT_FLOAT_EQ(v.NotePitch, 12 * 0.0052083302f);
    EXPECT_FLOAT_EQ(v.KeyTrack, 0.25f);
    EXPECT_FLOAT_EQ(v.MinusKeyTrack, -0.25f);
    EXPECT_FLOAT_EQ(v.Velocity, 1.0f);
    EXPECT_EQ(v.NewNote, 1);
    EXPECT_EQ(mEngine->DisplayVoice, 0);
    EXPECT_EQ(mEngine->PartActive[0], 1);
    EXPECT_EQ(D().SmoothingCoefficient(), 1.0f);

    // "Part" sync: a new voice shares the running phase of the highest other sounding voice.
    Row(106).i = 0;
    Voice(0).LfoPhase[0] = 12345;
    D().VoiceState[3] = kVoiceFree;
    Play({Msg(0x90, 30, 127)});
    EXPECT_EQ(Voice(1).LfoPhase[0], 12345);
    EXPECT_FLOAT_EQ(Voice(1).KeyTrack, -0.8125f);
}

// An all-notes-off asked for on another thread is carried out by the next dispatch, which also
// lifts the pedal so the voices can be freed.
TEST_F(MIDIHandler, AllNotesOffIsCarriedOutByTheDispatch)
{
    Play({Msg(0x90, 60, 100), Msg(0x90, 64, 100), Msg(0xB0, 64, 127)});
    std::thread ui([this] { mIdi->AllNotesOff(); });
    ui.join();
    EXPECT_TRUE(mIdi->AllNotesOffPending());
    EXPECT_EQ(HeldVoices(), 2) << "nothing touched before the dispatch";
    Play({});
    EXPECT_FALSE(mIdi->AllNotesOffPending());
    EXPECT_EQ(HeldVoices(), 0);
    EXPECT_TRUE(Releasing(0));
    EXPECT_TRUE(Releasing(1));
    EXPECT_EQ(D().PartStates[0].SustainPedal, 0);
    EXPECT_EQ(mIdi->GetKeyboard().GetSustain(0), 0);
    EXPECT_EQ(mIdi->GetKeyboard().CountSounding(0), 0);
}

// Events queued behind an all-notes-off request in the same block still sound.
TEST_F(MIDIHandler, NotesAfterTheRequestSurvive)
{
    mIdi->AllNotesOff();
    Play({Msg(0x90, 60, 100)});
    EXPECT_EQ(HeldVoices(), 1);
}

// ResetPart frees the voices at once, envelopes forced off.
TEST_F(MIDIHandler, ResetPartFreesVoices)
{
    Play({Msg(0x90, 60, 100), Msg(0x90, 64, 100)});
    mIdi->ResetPart(0);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(D().VoiceState[v], kVoiceFree);
        EXPECT_EQ(Voice(v).KeyHeld, 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Voice(v).EnvStage[k].Stage, kEnvForcedRelease);
            EXPECT_FLOAT_EQ(Voice(v).Env[k].Value, 1e-7f);
        }
    }
}

// The editor's notes: due in the current block (after the first ever post) and dispatched with
// the host's events.
TEST_F(MIDIHandler, EditorNotesShareTheDispatch)
{
    D().BlockCounter = 40;
    mIdi->PostEvent(mIdi->MakeNoteMessage(0, 60, 100), 0);
    Block();
    EXPECT_EQ(HeldVoices(), 0) << "the first post is due in the next block";
    Block();
    EXPECT_EQ(HeldVoices(), 1);
    mIdi->PostEvent(mIdi->MakeNoteMessage(0, 62, 100), 0);
    Send(Msg(0x90, 64, 100));
    Block();
    EXPECT_EQ(HeldVoices(), 3);
}

// The MIDI light: on after a note message for 30 polls.
TEST_F(MIDIHandler, ActivityLight)
{
    EXPECT_EQ(mIdi->GetActivity(), 0);
    Play({Msg(0x90, 60, 100)});
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(mIdi->GetActivity(), 1) << i;
    EXPECT_EQ(mIdi->GetActivity(), 0);
}

// The clock follower: 16 measured intervals at 60 beats per minute replace the tick length at
// the 17th clock; 121 beats per minute is within 5 samples of the default and changes nothing.
TEST_F(MIDIHandler, ClockFollower)
{
    struct Case
    {
        double bpm;
        float expected;
    };
    const Case cases[] = {{60.0, 459.375f}, {121.0, 229.6875f}};
    for (const Case& c : cases) {
        SetUp();
        const double msPerClock = 60000.0 / (c.bpm * 24.0);
        for (int i = 0; i < 16; ++i)
            mIdi->ProcessEvent(0, 0xF8, 0, 0, static_cast<int32_t>(i * msPerClock), -1, 0, 0);
        EXPECT_FLOAT_EQ(mEngine->SamplesPerTick, 229.6875f);
        mIdi->ProcessEvent(0, 0xF8, 0, 0, static_cast<int32_t>(16 * msPerClock), -1, 0, 0);
        EXPECT_NEAR(mEngine->SamplesPerTick, c.expected, 3.0f) << c.bpm;
    }
    // Without external sync the clock is not followed; a start resets the count.
    SetUp();
    mIdi->SetExternalSync(false);
    mIdi->ProcessEvent(0, 0xF8, 0, 0, 0, -1, 0, 0);
    EXPECT_EQ(mIdi->GetClockCount(), 0);
    mIdi->SetExternalSync(true);
    mIdi->ProcessEvent(0, 0xF8, 0, 0, 0, -1, 0, 0);
    mIdi->ProcessEvent(0, 0xF8, 0, 0, 20, -1, 0, 0);
    EXPECT_EQ(mIdi->GetClockCount(), 2);
    mIdi->ProcessEvent(0, 0xFA, 0, 0, 0, -1, 0, 0);
    EXPECT_EQ(mIdi->GetClockCount(), 0);
}

// The tempo setter's range and what it derives.
TEST_F(MIDIHandler, SetTempoRange)
{
    mIdi->SetTempo(5.0f);
    EXPECT_FLOAT_EQ(mEngine->SamplesPerTick, 229.6875f);
    mIdi->SetTempo(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->SamplesPerTick, 229.6875f);
    mIdi->SetTempo(459.375f);
    EXPECT_FLOAT_EQ(mEngine->SamplesPerTick, 459.375f);
    EXPECT_FLOAT_EQ(mEngine->TempoLfoFactor, 16777216.0f * 128.0f / 459.375f);
    EXPECT_FLOAT_EQ(mEngine->TempoRatio, 2.0f);
}
