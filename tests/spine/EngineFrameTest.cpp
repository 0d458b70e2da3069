// The engine frame: construction and reset values, voice initialisation, the render chain's
// silence and routing, and the bound of the oscillator list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "fx/FxRig.h"

namespace {
std::unique_ptr<CEngine> MakeEngine()
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    // Flat equaliser shelves, as the parameter conversion designs them for 0 dB.
    engine->Equaliser[0].Design(CBiQuad::kLowShelf, 0.0f, 200.0f, 44100.0f, 1.0f);
    engine->Equaliser[2].Design(CBiQuad::kHighShelf, 0.0f, 5000.0f, 44100.0f, 1.0f);
    engine->Equaliser[1].CopyCoefficients(engine->Equaliser[0]);
    engine->Equaliser[3].CopyCoefficients(engine->Equaliser[2]);
    return engine;
}

// The output limiter delays the master pair by its look-ahead.
constexpr int kLimiterLatency = 44;

// Adds a constant pair into the part mix of every rendered block.
struct ConstantSource
{
    float left = 0.25f;
    float right = -0.5f;
    static void Fill(void* context, float* mix, int frames)
    {
        auto* self = static_cast<ConstantSource*>(context);
        for (int f = 0; f < frames; ++f) {
            mix[2 * f] += self->left;
            mix[2 * f + 1] += self->right;
        }
    }
};
} // namespace

TEST(EngineFrame, IsLargeEnoughToLiveOnTheHeapOnly)
{
    // The engine embeds its banks by value; the plug-in object relies on it being one allocation.
    EXPECT_GT(sizeof(CEngine), 4u * 1024u * 1024u);
}

TEST(EngineFrame, ConstructionLeavesVoicesFreeAndPartialsSilent)
{
    auto engine = std::make_unique<CEngine>();
    for (int v = 0; v < kEngineVoices; ++v) {
        EXPECT_EQ(engine->Data.VoiceState[v], kVoiceFree);
        EXPECT_EQ(engine->Data.Voices[v].PartialLevel[0], -1.0f);
        EXPECT_EQ(engine->Data.Voices[v].PartialLevel[511], -1.0f);
    }
    EXPECT_EQ(engine->PartActive[0], 0);
    EXPECT_EQ(engine->PartBusy[0].load(), 0);
    EXPECT_FLOAT_EQ(engine->SamplesPerTick, 229.6875f);
    EXPECT_FLOAT_EQ(engine->TempoRatio, 1.0f);
    EXPECT_FLOAT_EQ(engine->TempoLfoFactor, static_cast<float>(16777216.0 * 128 / 229.6875));
    EXPECT_EQ(engine->OscillatorCount, 0);
    // Noise bin pitches: log2((i + 1) * 256) / 16.
    EXPECT_FLOAT_EQ(engine->BinPitch[0], 0.5f);
    EXPECT_FLOAT_EQ(engine->BinPitch[255], static_cast<float>(std::log2(65536.0) / 16.0));
    // Reverb matrix: row 1 feeds from y2, y4, y6.
    EXPECT_FLOAT_EQ(engine->Reverb.Matrix()[1], 0.666f);
    EXPECT_FLOAT_EQ(engine->Reverb.Matrix()[3], -0.333f);
    EXPECT_FLOAT_EQ(engine->Reverb.Matrix()[30], -0.333f);
    // Kernel constants in all four lanes.
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(engine->Kernel.HalfBlock.v[lane], 64.0f);
        EXPECT_EQ(engine->Kernel.MinusTwo.v[lane], -2.0f);
        EXPECT_EQ(engine->Kernel.CosCoef[0].v[lane], -2.605e-7f);
        EXPECT_EQ(engine->Kernel.SinCoef[4].v[lane], 0.16666667f);
    }
}

TEST(EngineFrame, DataResetSetsTheStartValues)
{
    auto engine = MakeEngine();
    const CEngineData& d = engine->Data;
    EXPECT_EQ(d.BlockCounter, 0);
    EXPECT_EQ(d.VoiceCount, 1);
    EXPECT_EQ(d.PartSlot[0], 0);
    EXPECT_FLOAT_EQ(d.GlobalTargets[kGlobalMaster], 1.0f);
    EXPECT_FLOAT_EQ(d.GlobalTargets[kGlobalPan], 0.5f);
    EXPECT_FLOAT_EQ(d.GlobalTargets[kGlobalReverb], 0.78f);
    EXPECT_FLOAT_EQ(d.GlobalValues[kGlobalSmoothing].f, 1.0f);
    EXPECT_FLOAT_EQ(d.MixTargets[0][kMixLevel], 1.0f);
    EXPECT_FLOAT_EQ(d.MixTargets[0][kMixPan], 0.5f);
    EXPECT_EQ(d.MixValues[0][kMixChannel].i, 0);
    EXPECT_EQ(d.MixValues[0][kMixVoices].i, 4);
    EXPECT_FLOAT_EQ(d.SilentOscillator.Frequency, 0.1f);
    EXPECT_EQ(d.SilentOscillator.LeftGain, 0.0f);
    for (int v = 0; v < kEngineVoices; ++v)
        EXPECT_EQ(d.VoicePart[v], 0);
}

TEST(EngineFrame, InitVoiceGivesUniformPhasesAndSilentPartials)
{
    auto engine = MakeEngine();
    engine->Data.Voices[3].Key = 60;
    engine->NoiseOut[3][10] = 1.0f;
    engine->NoiseReadPos[3] = 128;
    engine->InitVoice(3);
    EXPECT_EQ(engine->Data.Voices[3].Key, 0);
    EXPECT_EQ(engine->Data.Voices[3].PartialLevel[7], -1.0f);
    EXPECT_EQ(engine->NoiseOut[3][10], 0.0f);
    EXPECT_EQ(engine->NoiseReadPos[3], 0);
    double sum = 0.0;
    const VoiceOscillators& bank = engine->Data.OscillatorBank[3];
    for (int c = 0; c < kEngineUnison; ++c)
        for (int k = 0; k < kEnginePartials; ++k) {
            const float phase = bank.Phase[c][k];
            ASSERT_GE(phase, 0.0f);
            ASSERT_LE(phase, 1.0f);
            EXPECT_EQ(bank.LeftGain[c][k], 0.0f);
            EXPECT_EQ(bank.RightGain[c][k], 0.0f);
            sum += phase;
        }
    EXPECT_NEAR(sum / kOscillatorsPerVoice, 0.5, 0.03);
    // Out-of-range voices are ignored.
    engine->InitVoice(-1);
    engine->InitVoice(kEngineVoices);
}

namespace {
// All four effects of part 0 switched on with tails that outlast a block: a driven distortion, a
// delay with feedback, a chorus with its LFO and feedback, and a long reverb.
void SwitchOnEveryEffect(FxRig& rig)
{
    rig.Set(kParamDistOn, 1);
    rig.Set(kParamDistType, 1);
    rig.Set(kParamDistCutoff, 100);
    rig.Set(kParamDistTone, 64);
    rig.Set(kParamDistLevel, 128);
    rig.Set(kParamDistDrive, 96);
    rig.Set(kParamDelayOn, 1);
    rig.Set(kParamDelayType, 0);
    rig.Set(kParamDelay1, 20);
    rig.Set(kParamDelay2, 12);
    rig.Set(kParamDelayFeedback, 80);
    rig.Set(kParamDelayLevel, 128);
    rig.Set(kParamDelayCutoff, 64);
    rig.Set(kParamMFxOn, 1);
    rig.Set(kParamMFxType, 1);
    rig.Set(kParamMFxRate, 64);
    rig.Set(kParamMFxDelay, 64);
    rig.Set(kParamMFxDepth, 64);
    rig.Set(kParamMFxFeedback, 64);
    rig.Set(kParamMFxLevel, 128);
    rig.Set(kParamReverbOn, 1);
    rig.Set(kParamReverbTime, 100);
    rig.Set(kParamReverbSize, 64);
    rig.Set(kParamReverbDamping, 32);
    rig.engine->Data.GlobalValues[kGlobalReverb].f = 0.78f;
}

// Runs the signal through the insert effects and the reverb of part 0, with the block
// preparation before every engine block; the effect pair plus the reverb's master pair, left.
std::vector<float> RunEveryEffect(FxRig& rig, const std::vector<float>& in)
{
    CEngine& e = *rig.engine;
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (i % kEngineBlockSize == 0)
            e.UpdateEffects();
        e.EffectPair[0] = e.EffectPair[1] = in[i];
        e.ProcessDistortion();
        e.ProcessDelay(0);
        e.ProcessModEffect(0);
        e.ReverbInput[0] = e.EffectPair[0];
        e.ReverbInput[1] = e.EffectPair[1];
        e.Master[0] = e.Master[1] = 0.0f;
        e.ProcessReverb();
        out[i] = e.EffectPair[0] + e.Master[0];
    }
    return out;
}
} // namespace

TEST(EngineFrame, ResetFreesTheVoicesBelowTheCountAndKeepsTheEffectSettings)
{
    // Reset(-1) and Reset(0) do the same with one part; the effects' running state (lines,
    // memories, LFO phases, ramped drive) starts again as after construction and their designs
    // stay: after a reset the effects answer a signal exactly as the same settings never used do,
    // while without the reset the tails of what came before are still heard.
    const std::vector<float> before = Noise(16 * kEngineBlockSize, 0.5f, 7);
    const std::vector<float> after = Noise(32 * kEngineBlockSize, 0.5f, 8);
    FxRig fresh;
    SwitchOnEveryEffect(fresh);
    const std::vector<float> expected = RunEveryEffect(fresh, after);
    {
        FxRig kept;
        SwitchOnEveryEffect(kept);
        RunEveryEffect(kept, before);
        EXPECT_NE(RunEveryEffect(kept, after), expected) << "the check sees what came before";
    }
    for (int part : {-1, 0}) {
        FxRig rig;
        SwitchOnEveryEffect(rig);
        CEngine* engine = rig.engine.get();
        engine->Data.VoiceCount = 4;
        for (int v = 0; v < 4; ++v)
            engine->Data.VoiceState[v] = 1;
        engine->Data.VoiceState[10] = 1; // above the count: untouched
        engine->Data.PartStates[0].SustainPedal = 1;
        engine->DisplayVoice = 2;
        engine->Data.SmoothingCoefficient() = 0.05f;
        RunEveryEffect(rig, before);

        engine->Reset(part);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(engine->Data.VoiceState[v], kVoiceFree);
        EXPECT_EQ(engine->Data.VoiceState[10], 1);
        EXPECT_EQ(engine->Data.PartStates[0].SustainPedal, 1);
        EXPECT_EQ(engine->DisplayVoice, -1);
        EXPECT_EQ(engine->Data.SmoothingCoefficient(), 1.0f);
        const std::vector<float> out = RunEveryEffect(rig, after);
        ASSERT_EQ(out.size(), expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], expected[i]) << "part " << part << " sample " << i;
    }
}

TEST(EngineFrame, GetPartValueReadsTheRowAndRefusesForeignIndexes)
{
    auto engine = MakeEngine();
    engine->Data.ValueRow[0][kParamArpeggio].i = 3;
    engine->Data.ValueRow[0][kParamCount - 1].f = 1.5f;
    EXPECT_EQ(engine->GetPartValue(0, 99).i, 3);
    EXPECT_EQ(engine->GetPartValue(0, 263).f, 1.5f);
    const int bad[][2] = {{0, -1}, {0, 264}, {1, 0}, {-1, 0}};
    for (const auto& c : bad)
        EXPECT_EQ(engine->GetPartValue(c[0], c[1]).i, 0) << c[0] << "," << c[1];
}

TEST(EngineFrame, SyncLfosRestartsOnlyMidiSyncedLfos)
{
    struct Case
    {
        int sync1, sync2;
        int32_t phase1, phase2;
    };
    const Case cases[] = {
        {1, 1, 1 << 24, 1 << 24}, {1, 0, 1 << 24, 77}, {0, 1, 77, 1 << 24}, {4, 2, 77, 77}};
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        engine->Data.VoiceCount = 2;
        engine->Data.ValueRow[0][kParamLFO1Sync].i = c.sync1;
        engine->Data.ValueRow[0][kParamLFO2Sync].i = c.sync2;
        for (int v = 0; v < 3; ++v)
            engine->Data.Voices[v].LfoPhase[0] = engine->Data.Voices[v].LfoPhase[1] = 77;
        engine->SyncLfos(0);
        for (int v = 0; v < 2; ++v) {
            EXPECT_EQ(engine->Data.Voices[v].LfoPhase[0], c.phase1);
            EXPECT_EQ(engine->Data.Voices[v].LfoPhase[1], c.phase2);
        }
        EXPECT_EQ(engine->Data.Voices[2].LfoPhase[0], 77); // beyond the voice count
    }
}

TEST(EngineFrame, ABlockWithoutVoicesIsExactlySilent)
{
    auto engine = MakeEngine();
    std::vector<float> out(2 * kEngineBlockSize, 123.0f);
    for (int block = 0; block < 4; ++block) {
        engine->ControlUpdate();
        engine->Render(out.data());
        for (float x : out)
            ASSERT_EQ(x, 0.0f);
    }
    EXPECT_EQ(engine->Data.BlockCounter, 4);
}

TEST(EngineFrame, PartOutputFollowsLevelAndLinearPanOnEveryOutputSelection)
{
    // The engine has only the master pair: every output selection mixes into it.
    for (int selection : {0, 1, 7, 8, -3, 1000}) {
        auto engine = MakeEngine();
        ConstantSource source;
        engine->SetTestSource(&ConstantSource::Fill, &source);
        engine->Data.MixValues[0][kMixLevel].f = 0.5f; // level
        engine->Data.MixValues[0][kMixPan].f = 0.25f;  // stored pan: left weight
        engine->Data.MixValues[0][kMixOutput].i = selection;
        std::vector<float> out(2 * kEngineBlockSize);
        engine->Render(out.data());
        const float left = 0.25f * 0.5f * (0.25f + 1e-7f);
        const float right = 0.75f * 0.5f * (-0.5f + 1e-7f);
        // Below the limiter's threshold the pair passes late, with a gain a hair below 1.
        for (int f = 0; f < kLimiterLatency; ++f)
            EXPECT_EQ(out[2 * f], 0.0f) << selection;
        EXPECT_NEAR(out[2 * kLimiterLatency], left, 1e-5f * std::fabs(left)) << selection;
        EXPECT_NEAR(out[255], right, 1e-5f * std::fabs(right)) << selection;
        EXPECT_NEAR(engine->Data.ValueRow[0][kParamPeak].f, right * right, 1e-5f * right * right);
    }
}

TEST(EngineFrame, ARenderBeforeAnyParameterIsConvertedPassesTheSignalFinite)
{
    // Nothing designed the equaliser, the delay damping or the reverb yet (a benchmark or a host
    // that renders before the program is applied): each passes the part's signal through, so
    // every block is finite and carries it, and the recovery never silences one. The delay,
    // switched on at its shortest time with half its level and no feedback, returns the signal
    // undamped one sample later, from the second block on (a part's effects take their block
    // settings once the part sounds); the reverb, switched on, adds nothing until it is designed.
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    ConstantSource source;
    engine->SetTestSource(&ConstantSource::Fill, &source);
    engine->Data.MixValues[0][kMixLevel].f = 1.0f; // level
    engine->Data.MixValues[0][kMixPan].f = 0.5f;   // centre
    for (EngineWord* row : {engine->Data.TargetRow[0], engine->Data.ValueRow[0]}) {
        row[kParamDelayOn].i = 1;
        row[kParamDelayLevel].f = 0.5f;
    }
    engine->Data.GlobalValues[kGlobalReverbOn].i = 1;
    engine->Data.GlobalValues[kGlobalReverb].f = 1.0f;
    std::vector<float> out(2 * kEngineBlockSize);
    for (int block = 0; block < 8; ++block) {
        const float echoed = block == 0 ? 1.0f : 1.5f;
        engine->ControlUpdate();
        engine->Render(out.data());
        for (float x : out)
            ASSERT_TRUE(std::isfinite(x)) << "block " << block;
        EXPECT_NEAR(out[254], echoed * 0.5f * 0.25f, 1e-4f) << "block " << block;
        EXPECT_NEAR(out[255], echoed * 0.5f * -0.5f, 1e-4f) << "block " << block;
    }
}

TEST(EngineFrame, ABusyPartIsNotRendered)
{
    auto engine = MakeEngine();
    ConstantSource source;
    engine->SetTestSource(&ConstantSource::Fill, &source);
    engine->Data.MixValues[0][kMixLevel].f = 1.0f;
    engine->Data.MixValues[0][kMixPan].f = 0.5f;
    ASSERT_TRUE(engine->BeginDataSetChange(0));
    std::vector<float> out(2 * kEngineBlockSize, 1.0f);
    engine->Render(out.data());
    for (float x : out)
        ASSERT_EQ(x, 0.0f);
    engine->EndDataSetChange(0);
    engine->Render(out.data());
    EXPECT_NE(out[2 * kEngineBlockSize - 2], 0.0f); // after the limiter's latency
}

TEST(EngineFrame, PartActivityKeepsAPartWithMeterPedalOrHeldKey)
{
    struct Case
    {
        float meter;
        int pedal;
        int keyHeld;
        int keyVoice;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 0, 0, 0, 0}, {2e-7f, 0, 0, 0, 1}, {1e-7f, 0, 0, 0, 0}, {0.0f, 1, 0, 0, 1},
        {0.0f, 0, 1, 0, 1}, {0.0f, 0, 1, 5, 0}, // a held key beyond the voice count does not count
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine();
        engine->Data.VoiceCount = 2;
        engine->PartActive[0] = 1;
        engine->PartMeter[0] = c.meter;
        engine->Data.PartStates[0].SustainPedal = c.pedal;
        engine->Data.Voices[c.keyVoice].KeyHeld = c.keyHeld;
        std::vector<float> out(2 * kEngineBlockSize);
        engine->Render(out.data());
        EXPECT_EQ(engine->PartActive[0], c.expected)
            << c.meter << " " << c.pedal << " " << c.keyVoice;
    }
}

TEST(EngineFrame, TheOscillatorListStopsAtItsBound)
{
    // 64 voices x 4080 oscillators would exceed the list: the builder stops adding for the block.
    auto engine = MakeEngine();
    engine->BeginOscillatorList();
    int refused = 0;
    for (int v = 0; v < kEngineVoices; ++v) {
        for (int k = 0; k < 4083; ++k) {
            if (!engine->AppendOscillator(v, 0, k % kEnginePartials, k / kEnginePartials, 0.1f,
                                          0.0f, 0.0f))
                ++refused;
        }
        engine->PadOscillatorGroup();
    }
    engine->EndOscillatorList();
    EXPECT_GT(refused, 0);
    EXPECT_EQ(engine->OscillatorCount, kOscillatorListLimit);
    EXPECT_LT(engine->OscillatorCount, kOscillatorListSize);
    EXPECT_EQ(engine->OscillatorCount % 4, 0);
}

TEST(EngineFrame, OscillatorGroupsArePaddedPerVoiceWithTheSilentOscillator)
{
    auto engine = MakeEngine();
    engine->BeginOscillatorList();
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(engine->AppendOscillator(2, 0, k, 0, 0.1f, 0.0f, 0.0f));
    engine->PadOscillatorGroup();
    ASSERT_TRUE(engine->AppendOscillator(3, 0, 0, 0, 0.1f, 0.0f, 0.0f));
    engine->EndOscillatorList();
    ASSERT_EQ(engine->OscillatorCount, 12);
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(engine->Data.OscillatorSlots[i], kSilentSlot);
        EXPECT_EQ(engine->Data.OscillatorVoice[i], 2);
        EXPECT_EQ(engine->ListLanes.Frequency[i], engine->Data.SilentOscillator.Frequency);
        EXPECT_EQ(engine->ListLanes.LeftGain[i], 0.0f);
    }
    EXPECT_EQ(engine->Data.OscillatorVoice[8], 3);
    EXPECT_EQ(engine->Data.OscillatorSlots[8], OscillatorSlot(0, 0));
    EXPECT_EQ(engine->Data.OscillatorSlots[9], kSilentSlot);
}

TEST(EngineFrame, ModulationSourcesAreWordOffsetsIntoTheVoice)
{
    VoiceRecord voice{};
    voice.ModWheel = 0.75f;
    voice.Env[1].Value = 0.5f;
    EXPECT_EQ(VoiceSource(voice, 0), 0.0f);
    EXPECT_EQ(VoiceSource(voice, VoiceSourceOffset(ModWheel)), 0.75f);
    EXPECT_EQ(VoiceSource(voice, VoiceSourceOffset(Env[1].Value)), 0.5f);
    // A stray offset reads the zero field instead of memory past the record.
    EXPECT_EQ(VoiceSource(voice, -4), 0.0f);
    EXPECT_EQ(VoiceSource(voice, 1 << 20), 0.0f);
}
