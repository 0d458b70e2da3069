// The shared reverb: the design table (lengths, gains, weights), the rendered decay time, the
// decorrelated stereo tail, a finite tail at high rates and large sizes, and the part activity
// that keeps the insert effects' tails running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FxRig.h"
#include "engine/ParamNames.h"

namespace {
struct ReverbSettings
{
    float time, size, structure, fusion, damping;
    int predelay = 1;
};

void SetReverb(FxRig& rig, const ReverbSettings& s)
{
    EngineWord* g = rig.engine->Data.GlobalValues;
    g[kGlobalReverbOn].i = 1;
    g[kGlobalReverb].f = 0.78f;
    g[kGlobalReverbPredelay].i = s.predelay;
    g[kGlobalReverbTime].f = s.time;
    g[kGlobalReverbSize].f = s.size;
    g[kGlobalReverbStructure].f = s.structure;
    g[kGlobalReverbFusion].f = s.fusion;
    g[kGlobalReverbDamping].f = s.damping;
    rig.params->UpdateReverb();
}

// Runs the reverb alone: the input pair per sample, the master pair out.
void RunReverb(FxRig& rig, const std::vector<float>& in, std::vector<float>& outL,
               std::vector<float>& outR)
{
    CEngine& e = *rig.engine;
    outL.resize(in.size());
    outR.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        e.Master[0] = e.Master[1] = 0.0f;
        e.ReverbInput[0] = in[i];
        e.ReverbInput[1] = 0.0f;
        e.ProcessReverb();
        outL[i] = e.Master[0];
        outR[i] = e.Master[1];
    }
}
} // namespace

TEST(Reverb, DesignTable)
{
    // Sample rate and settings -> feedback and diffusion lengths, line gains, damping weights.
    struct Case
    {
        int rate;
        ReverbSettings s;
        int lines[6];
        int left[6];
        int right[6];
        float gain;
        float newWeight, oldWeight;
    };
    const Case cases[] = {
        {44100,
         {2.0f, 100.0f, 1.0f, 1.0f, 0.0f},
         {12973, 11597, 12973, 11597, 12973, 11597},
         {2053, 1621, 1283, 1013, 809, 641},
         {1913, 1531, 1229, 983, 787, 631},
         0.36202744f,
         1.0f,
         0.0f},
        {44100,
         {0.5f, 1.0f, 0.0f, 0.0f, 1.0f},
         {131, 127, 2, 2, 2, 2},
         {2, 2, 2, 2, 2, 2},
         {2, 2, 2, 2, 2, 2},
         0.95979142f,
         0.5f,
         0.5f},
        // At other rates a room keeps its lengths in time: the diffusers grow with the rate, and
        // the rings do too, so a large room at a high rate is not cut short.
        {48000,
         {1.0f, 20.0f, 0.7f, 0.25f, 0.5f},
         {2833, 2531, 1987, 1777, 1399, 1249},
         {557, 443, 349, 277, 223, 179},
         {521, 419, 337, 269, 223, 179},
         0.66517740f,
         0.75f,
         0.25f},
        {96000,
         {3.0f, 100.0f, 0.5f, 0.5f, 0.3f},
         {28277, 25243, 14143, 12637, 7079, 6323},
         {2237, 1777, 1409, 1117, 883, 701},
         {2081, 1667, 1361, 1091, 877, 701},
         0.50751388f,
         0.85f,
         0.15f},
        {88200,
         {2.0f, 100.0f, 1.0f, 1.0f, 0.0f},
         {25943, 23197, 25943, 23197, 25943, 23197},
         {4099, 3251, 2579, 2039, 1613, 1277},
         {3823, 3061, 2459, 1973, 1579, 1277},
         0.36206999f,
         1.0f,
         0.0f},
    };
    const float coefs[6] = {0.7f, 0.672f, 0.64512f, 0.6193152f, 0.5945425f, 0.5707608f};
    for (const Case& c : cases) {
        FxRig rig(c.rate);
        SetReverb(rig, c.s);
        const ReverbState& r = rig.engine->Reverb.State();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(r.LineLength[i], c.lines[i]) << c.rate << " " << c.s.size << " line " << i;
            EXPECT_EQ(r.DiffusionLengthLeft[i], c.left[i])
                << c.rate << " " << c.s.size << " left " << i;
            EXPECT_EQ(r.DiffusionLengthRight[i], c.right[i])
                << c.rate << " " << c.s.size << " right " << i;
            EXPECT_NEAR(r.LineGain[i], (i % 2 == 0 ? -c.gain : c.gain), 2e-6f)
                << c.rate << " gain " << i;
            EXPECT_FLOAT_EQ(r.DiffusionCoefLeft[i], coefs[i]);
            EXPECT_FLOAT_EQ(r.DiffusionCoefRight[i], coefs[i]);
        }
        EXPECT_FLOAT_EQ(r.NewWeight, c.newWeight) << c.rate;
        EXPECT_NEAR(r.OldWeight, c.oldWeight, 1e-7f) << c.rate;
        EXPECT_EQ(r.InputGain, 1.0f);
        EXPECT_EQ(r.PredelayLength, 1);
    }
}

TEST(Reverb, ZeroTimeKeepsTheGainsAndConversionReachesTheDesign)
{
    FxRig rig;
    SetReverb(rig, {2.0f, 100.0f, 1.0f, 1.0f, 0.0f});
    const float before = rig.engine->Reverb.State().LineGain[1];
    SetReverb(rig, {0.0f, 50.0f, 1.0f, 1.0f, 0.0f});
    EXPECT_EQ(rig.engine->Reverb.State().LineGain[1], before);

    // The part parameters 92..97 write the shared settings and redesign the reverb.
    rig.Set(kParamReverbSize, 128);   // 100 m
    rig.Set(kParamReverbPredelay, 0); // shortest predelay
    EXPECT_EQ(rig.engine->Reverb.State().LineLength[0], 12973);
    EXPECT_EQ(rig.engine->Reverb.State().PredelayLength, 1);
    rig.Set(kParamReverbFusion, 0); // fusion 0
    EXPECT_EQ(rig.engine->Reverb.State().DiffusionLengthLeft[0], 2);
    EXPECT_EQ(rig.engine->Reverb.State().DiffusionLengthRight[5], 2);
}

namespace {
// Decay time to -60 dB from the backward-integrated energy of a signal, fitted between -5 and
// -25 dB.
double DecayTime(const std::vector<float>& l, const std::vector<float>& r, int rate)
{
    std::vector<double> energy(l.size());
    double sum = 0.0;
    for (size_t i = l.size(); i-- > 0;) {
        sum += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
        energy[i] = sum;
    }
    const double total = energy[0];
    size_t a = 0, b = 0;
    for (size_t i = 0; i < energy.size(); ++i) {
        const double db = 10.0 * std::log10(energy[i] / total);
        if (a == 0 && db <= -5.0)
            a = i;
        if (db <= -25.0) {
            b = i;
            break;
        }
    }
    if (a == 0 || b == 0)
        return 0.0;
    const double seconds = static_cast<double>(b - a) / rate;
    return seconds * 60.0 / 20.0;
}
} // namespace

TEST(Reverb, RenderedDecayTimeIsCloseToTheTimeSetting)
{
    for (float time : {0.8f, 1.6f}) {
        FxRig rig;
        SetReverb(rig, {time, 40.0f, 1.0f, 0.6f, 0.0f});
        std::vector<float> in(static_cast<size_t>(44100 * time * 2.0f), 0.0f), outL, outR;
        in[0] = 1.0f;
        RunReverb(rig, in, outL, outR);
        const double t60 = DecayTime(outL, outR, 44100);
        EXPECT_GT(t60, 0.8 * time) << time;
        EXPECT_LT(t60, 1.15 * time) << time;
    }
}

TEST(Reverb, ARoomIsAsLoudAtEveryRate)
{
    // A burst of noise through the same room at 44.1 kHz and at other rates gives a tail of the
    // same energy and decay (a pure tone would measure where it falls between the room's modes): lengths, predelay and diffusion are designed in time and the
    // damping in hertz. Fully damped and lightly damped rooms, a small and a large one.
    const ReverbSettings rooms[] = {{2.0f, 45.0f, 0.66f, 0.65f, 1.0f},
                                    {1.0f, 10.0f, 0.8f, 0.4f, 0.3f},
                                    {4.0f, 100.0f, 0.7f, 0.9f, 0.6f}};
    const double seconds = kSanitizedBuild ? 0.6 : 1.2;
    const auto level = [&](int rate, const ReverbSettings& room) {
        FxRig rig(rate);
        SetReverb(rig, room);
        std::vector<float> in(static_cast<size_t>(rate * seconds), 0.0f), outL, outR;
        // Noise below about 3 kHz (a one-pole low-pass designed in hertz), a fifth of a second.
        const size_t burst = static_cast<size_t>(rate / 5);
        const std::vector<float> noise = Noise(burst, 0.5f, 7u);
        const double pole = std::exp(-2.0 * M_PI * 3000.0 / rate);
        double y = 0.0;
        for (size_t i = 0; i < burst; ++i) {
            y = (1.0 - pole) * noise[i] + pole * y;
            in[i] = static_cast<float>(y);
        }
        // The burst's own level differs with the rate (its noise spreads up to the Nyquist
        // frequency): the room's gain is measured relative to it.
        const double input = Rms(in, 0, burst);
        RunReverb(rig, in, outL, outR);
        const double whole = Rms(outL, 0, outL.size()) + Rms(outR, 0, outR.size());
        const size_t half = outL.size() / 2;
        const double late = Rms(outL, half, outL.size()) + Rms(outR, half, outR.size());
        return std::make_pair(20.0 * std::log10(whole / input), 20.0 * std::log10(late / input));
    };
    for (const ReverbSettings& room : rooms) {
        const auto reference = level(44100, room);
        for (int rate : {22050, 96000, 192000}) {
            const auto at = level(rate, room);
            EXPECT_NEAR(at.first, reference.first, 1.0)
                << rate << " Hz, " << room.size << " m, damping " << room.damping;
            EXPECT_NEAR(at.second, reference.second, 1.5)
                << rate << " Hz, " << room.size << " m, damping " << room.damping << ", late";
        }
    }
}

TEST(Reverb, MonoInputGivesADecorrelatedStereoTail)
{
    FxRig rig;
    SetReverb(rig, {1.5f, 30.0f, 0.8f, 0.7f, 0.3f});
    std::vector<float> in(44100, 0.0f), outL, outR;
    in[0] = 1.0f;
    RunReverb(rig, in, outL, outR);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 2205; i < in.size(); ++i) {
        lr += static_cast<double>(outL[i]) * outR[i];
        ll += static_cast<double>(outL[i]) * outL[i];
        rr += static_cast<double>(outR[i]) * outR[i];
    }
    ASSERT_GT(ll, 0.0);
    ASSERT_GT(rr, 0.0);
    EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.3);
    EXPECT_NE(outL, outR);
}

TEST(Reverb, LargeSizeAtHighRatesStillDecays)
{
    // 100 m at 96 kHz: every line stays shorter than its ring and the tail dies away.
    FxRig rig(96000);
    SetReverb(rig, {2.0f, 100.0f, 1.0f, 1.0f, 0.0f});
    const size_t seconds = kSanitizedBuild ? 6 : 12;
    std::vector<float> in(96000 * seconds, 0.0f), outL, outR;
    for (int i = 0; i < 96000; ++i)
        in[static_cast<size_t>(i)] = Noise(1, 0.5f, static_cast<uint32_t>(i))[0];
    RunReverb(rig, in, outL, outR);
    ASSERT_TRUE(std::all_of(outL.begin(), outL.end(), [](float s) { return std::isfinite(s); }));
    const double first = Rms(outL, 0, 96000);
    const double last = Rms(outL, outL.size() - 96000, outL.size());
    ASSERT_GT(first, 1e-3) << "the noise reaches the output";
    EXPECT_LT(last, first * 1e-3);
}

TEST(Reverb, SwitchedOffReadsAndWritesNothing)
{
    // Switched off, the reverb adds nothing and keeps nothing of its input: switched on again it
    // answers a signal as one that never ran.
    const ReverbSettings settings{1.0f, 30.0f, 1.0f, 1.0f, 0.0f};
    const std::vector<float> later = Noise(4000, 0.5f, 5);
    std::vector<float> expectedL, expectedR;
    FxRig fresh;
    SetReverb(fresh, settings);
    RunReverb(fresh, later, expectedL, expectedR);

    FxRig rig;
    SetReverb(rig, settings);
    rig.engine->Data.GlobalValues[kGlobalReverbOn].i = 0;
    std::vector<float> in(1000, 0.5f), outL, outR;
    RunReverb(rig, in, outL, outR);
    EXPECT_TRUE(std::all_of(outL.begin(), outL.end(), [](float s) { return s == 0.0f; }));
    rig.engine->Data.GlobalValues[kGlobalReverbOn].i = 1;
    RunReverb(rig, later, outL, outR);
    EXPECT_EQ(outL, expectedL);
    EXPECT_EQ(outR, expectedR);
}

namespace {
// Adds an impulse into the part mix in the first rendered block only.
struct OneImpulse
{
    bool done = false;
    static void Fill(void* context, float* mix, int /*frames*/)
    {
        auto* self = static_cast<OneImpulse*>(context);
        if (!self->done)
            mix[0] += 0.5f;
        self->done = true;
    }
};
} // namespace

TEST(PartActivity, DelayAndReverbTailsKeepSoundingAfterTheSource)
{
    // The part is rendered while its delay sounds, even in the first blocks after construction.
    FxRig rig;
    CEngine& e = *rig.engine;
    e.Equaliser[0].Design(CBiQuad::kLowShelf, 0.0f, 200.0f, 44100.0f, 1.0f);
    e.Equaliser[2].Design(CBiQuad::kHighShelf, 0.0f, 5000.0f, 44100.0f, 1.0f);
    e.Equaliser[1].CopyCoefficients(e.Equaliser[0]);
    e.Equaliser[3].CopyCoefficients(e.Equaliser[2]);
    e.Data.MixValues[0][kMixLevel].f = 1.0f;
    e.Data.MixValues[0][kMixPan].f = 0.5f;
    rig.Set(kParamDelayOn, 1);
    rig.Set(kParamDelayType, 0);
    rig.Set(kParamDelay1, 48);
    rig.Set(kParamDelay2, 48);
    rig.Set(kParamDelayFeedback, 0);
    rig.Set(kParamDelayLevel, 128);
    rig.Set(kParamDelayCutoff, 128);
    const size_t length = static_cast<size_t>(rig.Value(74).f * 32768.0f + 1.0f);

    OneImpulse source;
    e.SetTestSource(&OneImpulse::Fill, &source);
    std::vector<float> block(2 * kEngineBlockSize), left;
    for (int b = 0; b < 60; ++b) {
        if (b == 1)
            e.SetTestSource(nullptr, nullptr);
        e.ControlUpdate();
        e.Render(block.data());
        for (int f = 0; f < kEngineBlockSize; ++f)
            left.push_back(block[2 * f]);
    }
    EXPECT_EQ(e.PartActive[0], 1);
    // The echo arrives after the delay and the limiter's look-ahead.
    float echo = 0.0f;
    for (size_t i = length; i < length + 100 && i < left.size(); ++i)
        echo = std::max(echo, std::fabs(left[i]));
    EXPECT_GT(echo, 0.1f);
}
