// The control-rate update driven through CEngine: envelope timelines, voice freeing, smoothing,
// voice LFOs, glide and bend, controller copies, modulation products, meters and the limiter's
// ceiling on a full engine render.
#include "DspVoiceStart.h"

#include "engine/ParamNames.h"
#include "engine/TLLFOWaves.h"
#include "engine/TLParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace dsptest;

namespace {
struct BlockRecord
{
    float env1;
    int stage1;
    int voiceState;
};

// Runs blocks 1..count of voice 0; before(b) runs ahead of block b's update.
std::vector<BlockRecord> RunTimeline(CEngine& e, int count,
                                     const std::function<void(CEngine&, int)>& before)
{
    std::vector<BlockRecord> out(count + 1);
    for (int b = 1; b <= count; ++b) {
        if (before)
            before(e, b);
        e.ControlUpdate();
        out[b] = {e.Data.Voices[0].Env[0].Value, e.Data.Voices[0].EnvStage[0].Stage,
                  e.Data.VoiceState[0]};
    }
    return out;
}

int FirstBlock(const std::vector<BlockRecord>& t, const std::function<bool(const BlockRecord&)>& f)
{
    for (size_t b = 1; b < t.size(); ++b)
        if (f(t[b]))
            return static_cast<int>(b);
    return -1;
}
} // namespace

// A delay of n blocks holds envelope 1 at 0 for n blocks; the attack starts in block n + 1.
TEST(Envelope, DelayHoldsThenAttackStartsInTheNextBlock)
{
    for (int delay : {0, 1, 3, 10, 40}) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        EnvSlot(e, 0, kEnvSlotDelay).i = delay;
        StartVoice(e, 0, 60, 100);
        const auto t = RunTimeline(e, delay + 2, nullptr);
        for (int b = 1; b <= delay; ++b) {
            EXPECT_EQ(t[b].env1, 0.0f) << "delay " << delay << " block " << b;
            EXPECT_EQ(t[b].stage1, kEnvDelay) << "delay " << delay << " block " << b;
            EXPECT_EQ(t[b].voiceState, 0);
        }
        EXPECT_GT(t[delay + 1].env1, 0.0f) << "delay " << delay;
        EXPECT_EQ(t[delay + 1].stage1, kEnvAttack) << "delay " << delay;
        EXPECT_GT(t[delay + 2].env1, t[delay + 1].env1) << "delay " << delay;
    }
}

// After the attack passes 1 the envelope holds 1 for 30 blocks (stage 5) or decays at once
// (stage 1), gliding towards the sustain level; the attack covers the envelope-rate fraction of
// the way to 1.2 per block.
TEST(Envelope, HoldOrDecayAfterTheAttack)
{
    struct Case
    {
        int stageAfter;
        int heldBlocks;
    };
    for (const Case c : {Case{kEnvHold, 30}, Case{kEnvDecay, 0}}) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        Slot(e, 145).i = c.stageAfter;
        StartVoice(e, 0, 60, 100);
        const auto t = RunTimeline(e, 200, nullptr);

        const float attackRate = e.TLParameter.EnvelopeRate(0.2f);
        EXPECT_NEAR(t[1].env1, 1.2f * attackRate, 1e-6f);
        EXPECT_NEAR(t[2].env1, t[1].env1 + (1.2f - t[1].env1) * attackRate, 1e-6f);

        const int top = FirstBlock(t, [](const BlockRecord& r) { return r.env1 == 1.0f; });
        ASSERT_GT(top, 0);
        EXPECT_EQ(t[top].stage1, c.stageAfter);
        for (int b = top + 1; b <= top + c.heldBlocks; ++b)
            EXPECT_EQ(t[b].env1, 1.0f) << "stage " << c.stageAfter << " block " << b;
        const int fall = top + c.heldBlocks + 1;
        EXPECT_LT(t[fall].env1, 1.0f) << "stage " << c.stageAfter;
        EXPECT_EQ(t[fall].stage1, kEnvDecay);
        EXPECT_NEAR(t[200].env1, 0.5f, 1e-3f);
        EXPECT_NEAR(e.Data.Voices[0].Env[0].ValueMinusSustain, t[200].env1 - 0.5f, 1e-7f);
    }
}

// Release falls under 0.00001; the voice is freed only when neither key nor pedal holds it,
// and a key released during the delay frees the voice in that very block.
TEST(Envelope, ReleaseAndFreeingTimeline)
{
    struct Case
    {
        const char* name;
        int delay;
        float sustain;
        int releaseBlock;   // key up ahead of this block (0: never)
        int pedalDownBlock; // pedal down ahead of this block (0: never)
        int pedalUpBlock;   // pedal up ahead of this block, sustained voices released (0: never)
        int freedBlock;     // expected block in which the voice is freed; 0: after the low point
                            // is reached, -1: never within the run
    };
    const Case cases[] = {
        {"key up", 0, 0.5f, 100, 0, 0, 0},
        {"key held, sustain 0", 0, 0.0f, 0, 0, 0, -1},
        {"pedal holds a released key", 0, 0.0f, 100, 50, 0, -1},
        {"pedal up frees", 0, 0.0f, 100, 50, 900, 900},
        {"key up during delay", 20, 0.5f, 5, 0, 0, 5},
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        EnvSlot(e, 0, kEnvSlotDelay).i = c.delay;
        EnvSlot(e, 0, kEnvSlotSustain).f = c.sustain;
        StartVoice(e, 0, 64, 90);
        const auto t = RunTimeline(e, 1200, [&](CEngine& en, int b) {
            if (b == c.pedalDownBlock)
                en.Data.PartStates[0].SustainPedal = 1;
            if (b == c.releaseBlock)
                ReleaseVoice(en, 0);
            if (b == c.pedalUpBlock) {
                en.Data.PartStates[0].SustainPedal = 0;
                if (en.Data.Voices[0].KeyHeld == 0)
                    ReleaseVoice(en, 0);
            }
        });
        const int freed =
            FirstBlock(t, [](const BlockRecord& r) { return r.voiceState == kVoiceFree; });
        if (c.freedBlock < 0) {
            EXPECT_EQ(freed, -1) << c.name;
            EXPECT_LT(t[1200].env1, 0.00001f) << c.name; // low enough, still held
            continue;
        }
        ASSERT_GT(freed, 0) << c.name;
        if (c.freedBlock > 0) {
            EXPECT_EQ(freed, c.freedBlock) << c.name;
        } else {
            // Freed in the block after the one whose update took envelope 1 under 0.00001.
            const int low = FirstBlock(t, [&](const BlockRecord& r) { return r.env1 < 0.00001f; });
            EXPECT_EQ(t[low].stage1, kEnvRelease) << c.name;
            EXPECT_EQ(freed, low + 1) << c.name;
            EXPECT_GE(t[low - 1].env1, 0.00001f) << c.name;
        }
        // A freed voice is left alone by the envelope update.
        EXPECT_EQ(t[1200].env1, t[freed].env1) << c.name;
    }
}

// With the key reset trigger the envelope restarts from 0; "none" (3) leaves it untouched.
TEST(Envelope, TriggerModes)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    EnvSlot(e, 1, kEnvSlotTrigger).i = 1;
    EnvSlot(e, 2, kEnvSlotTrigger).i = 3;
    StartVoice(e, 0, 60, 100);
    for (int b = 0; b < 10; ++b)
        e.ControlUpdate();
    EXPECT_GT(e.Data.Voices[0].Env[1].Value, 0.5f);
    EXPECT_EQ(e.Data.Voices[0].Env[2].Value, 0.0f); // never triggered
    StartVoice(e, 0, 62, 100);
    EXPECT_EQ(e.Data.Voices[0].Env[1].Value, 0.0f);
    e.ControlUpdate();
    EXPECT_GT(e.Data.Voices[0].Env[1].Value, 0.0f);
    EXPECT_LT(e.Data.Voices[0].Env[1].Value, 0.5f);
}

// The first block after a start applies every target at once; later blocks cover 5 % of the
// remaining distance; slots outside the smoothed set are left alone.
TEST(Smoothing, JumpsAfterStartThenGlidesFivePercent)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    const int smoothed[] = {1, 6, 12, 13, 20, 24, 30, 31, 55, 69, 70, 71, 72, 76, 77, 83, 84, 85};
    for (int k : smoothed)
        Target(e, k).f = 0.8f;
    Target(e, 45).f = 0.8f; // not smoothed
    Target(e, 73).f = 0.8f;
    e.Data.GlobalTargets[kGlobalMaster] = 0.6f;
    e.Data.GlobalTargets[kGlobalPan] = 0.2f;
    e.Data.MixTargets[0][kMixReverb] = 0.4f;
    e.Data.MixTargets[0][kMixLevel] = 0.7f;
    e.Data.MixTargets[0][kMixPan] = 0.9f;
    Slot(e, 43).f = 0.64705709f;
    Slot(e, 44).f = 0.001f;
    StartVoice(e, 0, 60, 100);

    e.ControlUpdate();
    for (int k : smoothed)
        EXPECT_EQ(Slot(e, k).f, 0.8f) << "slot " << k;
    EXPECT_EQ(Slot(e, 45).f, 0.0f);
    EXPECT_EQ(Slot(e, 73).f, 0.0f);
    EXPECT_EQ(e.Data.GlobalValues[kGlobalMaster].f, 0.6f);
    EXPECT_EQ(e.Data.GlobalValues[kGlobalPan].f, 0.2f);
    EXPECT_EQ(e.Data.GlobalValues[kGlobalReverb].f, 0.78f);
    EXPECT_EQ(e.Data.MixValues[0][kMixReverb].f, 0.4f);
    EXPECT_EQ(e.Data.MixValues[0][kMixLevel].f, 0.7f);
    EXPECT_EQ(e.Data.MixValues[0][kMixPan].f, 0.9f);
    EXPECT_EQ(Slot(e, 42).f, 0.001f + 0.64705709f);
    EXPECT_EQ(e.Data.SmoothingCoefficient(), 0.05f);

    for (int k : smoothed)
        Target(e, k).f = 0.0f;
    e.Data.MixTargets[0][kMixLevel] = 0.0f;
    float expected = 0.8f;
    for (int b = 0; b < 20; ++b) {
        e.ControlUpdate();
        expected = expected + (0.0f - expected) * 0.05f;
        for (int k : smoothed)
            ASSERT_FLOAT_EQ(Slot(e, k).f, expected) << "slot " << k << " block " << b;
        ASSERT_FLOAT_EQ(e.Data.MixValues[0][kMixLevel].f, 0.7f * std::pow(0.95f, b + 1.0f));
    }
    // A new start jumps again.
    StartVoice(e, 1, 64, 100);
    e.ControlUpdate();
    for (int k : smoothed)
        EXPECT_EQ(Slot(e, k).f, 0.0f) << "slot " << k;
}

namespace {
// The wave tables' defining shapes, linear between the 256 grid points of a cycle.
double WaveReference(int wave, int phase)
{
    auto grid = [wave](int i) -> double {
        switch (wave) {
        case 0: return std::sin(2.0 * std::numbers::pi * i / 256.0);
        case 1: {
            const double t = i / 64.0;
            return t <= 1 ? t : (t <= 3 ? 2 - t : t - 4);
        }
        case 2: return i < 128 ? -1.0 : 1.0;
        case 3: return i / 128.0 - 1.0;
        default: return 1.0 - i / 128.0;
        }
    };
    const int i = phase >> 16;
    const double frac = (phase & 0xFFFF) / 65536.0;
    return grid(i) + (grid(i + 1) - grid(i)) * frac;
}
} // namespace

// Free-running rates go through the rate curve (2^(x/256) * 128 phase units per block at grid
// point x); rates below one grid step give increment 0 and the phase stands still.
TEST(VoiceLfo, FreeRunningRateFollowsTheRateCurve)
{
    struct Case
    {
        int gridPoint;
        int sync;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {256, 2}, {1000, 3}, {2048, 0}, {3500, 2}};
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        Slot(e, 106).i = c.sync;
        Slot(e, 107).f = c.gridPoint / 4096.0f;
        StartVoice(e, 0, 60, 100);
        e.Data.Voices[0].LfoPhase[0] = 1000;
        e.ControlUpdate(); // the voice takes the row's rate
        const int32_t before = e.Data.Voices[0].LfoPhase[0];
        e.ControlUpdate();
        // The increment lives in the rate field only between the LFO and the voice update;
        // the phase shows it.
        const int32_t inc = (e.Data.Voices[0].LfoPhase[0] - before) & 0xFFFFFF;
        const double expected = c.gridPoint == 0 ? 0.0 : std::exp2(c.gridPoint / 256.0) * 128.0;
        EXPECT_NEAR(inc, std::trunc(expected), 1.0 + expected * 1e-6) << c.gridPoint;
        EXPECT_EQ(inc, static_cast<int32_t>(e.TLParameter.Rate(c.gridPoint / 4096.0f)));
    }
    // Below 1/4096: no movement at all.
    auto engine = MakeEngine();
    CEngine& e = *engine;
    Slot(e, 107).f = 0.9f / 4096.0f;
    StartVoice(e, 0, 60, 100);
    e.Data.Voices[0].LfoPhase[0] = 12345;
    for (int b = 0; b < 5; ++b)
        e.ControlUpdate();
    EXPECT_EQ(e.Data.Voices[0].LfoPhase[0], 12345);
}

// Tempo-synchronised modes (1 "MIDI", 4 "MIDI R") step by trunc(tempo LFO factor * rate), so a
// cycle lasts the note length; a rate of 0 stands still.
TEST(VoiceLfo, TempoSyncedIncrementLastsTheNoteLength)
{
    struct Case
    {
        int sync;
        float ticks; // note length in ticks (96 per quarter)
    };
    const Case cases[] = {{1, 24.0f}, {4, 96.0f}, {1, 384.0f}, {4, 6.0f}, {1, 0.0f}};
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        Slot(e, 110).i = c.sync; // LFO 2
        Slot(e, 111).f = c.ticks > 0 ? 1.0f / c.ticks : 0.0f;
        StartVoice(e, 0, 60, 100);
        e.ControlUpdate();
        const int32_t before = e.Data.Voices[0].LfoPhase[1];
        e.ControlUpdate();
        const int32_t inc = (e.Data.Voices[0].LfoPhase[1] - before) & 0xFFFFFF;
        EXPECT_EQ(inc, static_cast<int32_t>(e.TempoLfoFactor * Slot(e, 111).f)) << c.ticks;
        if (c.ticks > 0) {
            const double cycleSamples = 16777216.0 / inc * kEngineBlockSize;
            EXPECT_NEAR(cycleSamples, c.ticks * e.SamplesPerTick, 1e-4 * cycleSamples) << c.ticks;
        } else {
            EXPECT_EQ(inc, 0);
        }
    }
}

// Waves 0..4 follow their tables at the LFO phase; the output is the raw value times the fade of
// the previous block, the fade growing by its per-block increment up to 1.
TEST(VoiceLfo, WavesAndFade)
{
    for (int wave = 0; wave < 5; ++wave) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        e.TempoLfoFactor = 16777216.0f * 128.0f / 256.0f;
        Slot(e, 105).i = wave;
        Slot(e, 106).i = 1;
        Slot(e, 107).f = 1.0f / 37.0f; // an increment that visits phases all over the cycle
        Slot(e, 108).f = 0.25f;
        StartVoice(e, 0, 60, 100);
        float previousFade = 0.0f;
        for (int b = 0; b < 120; ++b) {
            e.ControlUpdate();
            const VoiceRecord& v = e.Data.Voices[0];
            ASSERT_NEAR(v.LfoRaw[0], WaveReference(wave, v.LfoPhase[0]), 2e-5)
                << "wave " << wave << " phase " << v.LfoPhase[0];
            ASSERT_FLOAT_EQ(v.LfoOutput[0], previousFade * v.LfoRaw[0]);
            ASSERT_EQ(v.LfoFade[0], std::min(1.0f, 0.25f * (b + 1)));
            previousFade = v.LfoFade[0];
            if (wave == 0) {
                ASSERT_NEAR(v.LfoRaw[0],
                            std::sin(2 * std::numbers::pi * v.LfoPhase[0] / 16777216.0), 1e-4);
            }
        }
    }
}

// The random wave moves in a straight line from its output to the random value drawn when the
// cycle wrapped and reaches it at the next wrap; sample and hold takes that value at each wrap.
TEST(VoiceLfo, RandomAndSampleHoldFollowTheRandomValue)
{
    for (int wave : {6, 5}) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        e.TempoLfoFactor = 16777216.0f * 128.0f / 256.0f; // 256 samples per tick
        Slot(e, 105).i = wave;
        Slot(e, 106).i = 1;
        Slot(e, 107).f = 1.0f / 16.0f; // 2^19 per block: 32 blocks per cycle
        StartVoice(e, 0, 60, 100);
        std::vector<float> raw, random;
        std::vector<int> phase;
        for (int b = 0; b < 200; ++b) {
            e.ControlUpdate();
            raw.push_back(e.Data.Voices[0].LfoRaw[0]);
            random.push_back(e.Data.Voices[0].RandomValue);
            phase.push_back(e.Data.Voices[0].LfoPhase[0]);
        }
        std::vector<int> wraps;
        for (int b = 2; b < 200; ++b)
            if (phase[b] < phase[b - 1])
                wraps.push_back(b);
        ASSERT_GE(wraps.size(), 4u);
        for (size_t w = 0; w + 1 < wraps.size(); ++w) {
            const int start = wraps[w], next = wraps[w + 1];
            EXPECT_EQ(next - start, 32);
            const float drawn = random[start - 1]; // the value the wrap block found
            if (wave == 6) {
                const float step = raw[start] - raw[start - 1];
                for (int b = start + 1; b < next; ++b)
                    ASSERT_NEAR(raw[b] - raw[b - 1], step, 1e-5f) << b;
                EXPECT_NEAR(raw[next - 1], drawn, 1e-4f);
            } else {
                for (int b = start; b < next; ++b)
                    ASSERT_EQ(raw[b], drawn) << b;
            }
        }
        // The random value is uniform in -1..1 and new every block.
        EXPECT_NE(random[10], random[11]);
        for (float r : random)
            EXPECT_TRUE(r >= -1.0f && r <= 1.0f);
    }
}

// LFOs of a busy or inactive part stand still; an unknown wave number leaves the output alone.
TEST(VoiceLfo, SkippedForBusyPartsAndUnknownWaves)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    Slot(e, 107).f = 0.5f;
    Slot(e, 109).i = 9; // LFO 2: no such wave
    Slot(e, 111).f = 0.5f;
    StartVoice(e, 0, 60, 100);
    e.Data.Voices[0].LfoRaw[1] = 0.25f;
    e.ControlUpdate();
    e.ControlUpdate();
    EXPECT_EQ(e.Data.Voices[0].LfoRaw[1], 0.25f);
    const int32_t phase = e.Data.Voices[0].LfoPhase[0];
    EXPECT_NE(phase, 0);
    e.PartBusy[0].store(1);
    e.ControlUpdate();
    EXPECT_EQ(e.Data.Voices[0].LfoPhase[0], phase);
    e.PartBusy[0].store(0);
    e.ControlUpdate();
    EXPECT_NE(e.Data.Voices[0].LfoPhase[0], phase);
}

// Glide: "normal" glides every note by the glide coefficient per block, "fingered" only legato
// notes; bend adds range x bend; the voice pitch adds semitone and fine tune.
TEST(VoicePitch, GlideBendAndTune)
{
    struct Case
    {
        const char* name;
        int glideMode;
        bool legato;
        bool glides;
    };
    const Case cases[] = {
        {"normal, new note", 0, false, true},
        {"normal, legato", 0, true, true},
        {"fingered, new note", 1, false, false},
        {"fingered, legato", 1, true, true},
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        Slot(e, 40).f = 0.25f;
        Slot(e, 47).i = c.glideMode;
        Slot(e, 43).f = 0.64705709f;
        Slot(e, 44).f = 0.002f;
        StartVoice(e, 0, 57, 100);
        e.Data.Voices[0].GlidePitch = e.Data.Voices[0].NotePitch; // resting on the old note
        StartVoice(e, 0, 69, 100, c.legato);
        e.ControlUpdate();
        const float from = (57 - 69) * 0.0052083302f;
        const float first = c.glides ? from + (0.0f - from) * 0.25f : 0.0f;
        EXPECT_FLOAT_EQ(e.Data.Voices[0].GlidePitch, first) << c.name;
        EXPECT_FLOAT_EQ(e.Data.Voices[0].Pitch, first + 0.64705709f + 0.002f) << c.name;
        for (int b = 0; b < 200; ++b)
            e.ControlUpdate();
        EXPECT_NEAR(e.Data.Voices[0].GlidePitch, 0.0f, 1e-6f) << c.name;
    }
    // Bend: range (slot 41) times the smoothed bend (slot 31) on top of the note.
    auto engine = MakeEngine();
    CEngine& e = *engine;
    Slot(e, 40).f = 1.0f;
    Slot(e, 41).f = 2.0f / 192.0f;
    Target(e, 31).f = -1.0f;
    StartVoice(e, 0, 69, 100);
    e.ControlUpdate();
    EXPECT_FLOAT_EQ(e.Data.Voices[0].Pitch, -2.0f / 192.0f);
}

// Controllers reach the voice: mod wheel copied, breath and expression smoothed with their
// complements and bipolar forms; the modulation products multiply LFOs and EGs by mod wheel,
// velocity and aftertouch.
TEST(VoiceControllers, CopiesAndModulationProducts)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    Target(e, 30).f = 0.6f;
    Slot(e, 108).f = 1.0f;
    Slot(e, 112).f = 1.0f;
    StartVoice(e, 0, 60, 127);
    VoiceRecord& v = e.Data.Voices[0];
    v.BreathTarget = 0.8f;
    v.ExpressionTarget = 0.3f;
    v.Aftertouch = 0.5f;
    e.ControlUpdate();
    EXPECT_EQ(v.ModWheel, 0.6f);
    EXPECT_FLOAT_EQ(v.OneMinusModWheel, 0.4f);
    EXPECT_EQ(v.Breath, 0.8f);
    EXPECT_FLOAT_EQ(v.BipolarBreath, 0.6f);
    EXPECT_FLOAT_EQ(v.OneMinusExpression, 0.7f);
    v.BreathTarget = 0.0f;
    e.ControlUpdate();
    EXPECT_FLOAT_EQ(v.Breath, 0.8f * 0.95f);
    for (int b = 0; b < 5; ++b)
        e.ControlUpdate();
    const float sources[4] = {v.LfoOutput[0], v.LfoOutput[1], v.Env[1].Value, v.Env[2].Value};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(v.ModProduct[s][0], sources[s] * v.ModWheel) << s;
        EXPECT_EQ(v.ModProduct[s][1], sources[s] * v.Velocity) << s;
        EXPECT_EQ(v.ModProduct[s][2], sources[s] * 0.5f) << s;
    }
    EXPECT_GT(v.Env[1].Value, 0.0f);
}

// The part meter decays by 0.3 every 100 blocks towards 1.43e-7 and takes a louder peak.
TEST(Meter, DecaysEveryHundredBlocks)
{
    auto engine = MakeEngine();
    CEngine& e = *engine;
    e.Data.ValueRow[0][kParamPeak].f = 0.25f;
    for (int b = 0; b < 99; ++b)
        e.ControlUpdate();
    EXPECT_EQ(e.PartMeter[0], 0.0f);
    e.ControlUpdate();
    EXPECT_FLOAT_EQ(e.PartMeter[0], 0.5f);
    EXPECT_EQ(e.Data.ValueRow[0][kParamPeak].f, 0.0f);
    for (int b = 0; b < 100; ++b)
        e.ControlUpdate();
    EXPECT_FLOAT_EQ(e.PartMeter[0], 0.5f * 0.3f + 1e-7f);
    for (int b = 0; b < 3000; ++b)
        e.ControlUpdate();
    EXPECT_NEAR(e.PartMeter[0], 1e-7 / 0.7, 1e-10);
    EXPECT_GT(e.PartMeter[0], 1.42e-7f);
}

// The meter's display curve: 0 at and below 0.001, 1 at 0 dB and above, squared dB in between.
TEST(Meter, MeterToDisplay)
{
    struct Case
    {
        float m;
        float display;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {-1.0f, 0.0f},
        {0.0005f, 0.0f},
        {0.001f, 0.0f},
        {1.0f, 1.0f},
        {4.0f, 1.0f},
        {0.1f, static_cast<float>(std::pow((64.0 - 20.0) / 64.0, 2))},
        {0.5f, static_cast<float>(std::pow((20.0 * std::log10(0.5) + 64.0) / 64.0, 2))},
        {0.0011f, static_cast<float>(std::pow((20.0 * std::log10(0.0011) + 64.0) / 64.0, 2))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MeterToDisplay(c.m), c.display, 1e-6f) << c.m;
}

// A full engine render of full-scale and louder part signals never exceeds the limiter's ceiling
// (threshold -1 dB plus what the 1 ms attack leaves of a step, about 1.2 %).
TEST(EngineLimiter, FullScaleRenderStaysBelowCeiling)
{
    struct Source
    {
        const char* name;
        float gain;
        int kind; // 0 sine, 1 square, 2 noise, 3 clicks
        int n = 0;
        CRandom rnd{11};
        static void Fill(void* context, float* mix, int frames)
        {
            auto* s = static_cast<Source*>(context);
            for (int f = 0; f < frames; ++f, ++s->n) {
                float x = 0.0f;
                switch (s->kind) {
                case 0:
                    x = static_cast<float>(std::sin(2 * std::numbers::pi * 220 * s->n / 44100.0));
                    break;
                case 1: x = (s->n / 60) % 2 ? 1.0f : -1.0f; break;
                case 2: x = s->rnd.Next() / 16383.5f - 1.0f; break;
                default: x = s->rnd.Next() < 400 ? 1.0f : 0.0f; break;
                }
                mix[2 * f] += s->gain * x;
                mix[2 * f + 1] += -s->gain * x;
            }
        }
    };
    Source sources[] = {{"sine", 2.0f, 0},
                        {"square", 2.0f, 1},
                        {"noise", 2.0f, 2},
                        {"clicks", 2.0f, 3},
                        {"loud sine", 20.0f, 0}};
    for (Source& s : sources) {
        auto engine = MakeEngine();
        CEngine& e = *engine;
        e.SetTestSource(&Source::Fill, &s);
        float peak = 0.0f;
        std::vector<float> out(2 * kEngineBlockSize);
        for (int b = 0; b < 300; ++b) {
            e.ControlUpdate();
            e.Render(out.data());
            for (float x : out)
                peak = std::max(peak, std::fabs(x));
        }
        EXPECT_LE(peak, 0.902f) << s.name;
        EXPECT_GT(peak, 0.85f) << s.name; // limited, not muted
    }
}
