// Behaviour of one resynthesis data set: units, allocation, writers, readers, normalisation,
// envelopes, playback blending and the two transformations.
#include "engine/Resynator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<CResynator> Make()
{
    return std::make_unique<CResynator>();
}

// Hz of a level cell written through SetPartialPoint and read back through GetPartialFrequency.
double Semitones(double hz, double ref)
{
    return 12.0 * std::log2(hz / ref);
}

} // namespace

TEST(LogFrequency, MatchesTheUnitsAnchors)
{
    // A4 sits on the stored constant; 0 Hz and negative frequencies give exactly -10.
    EXPECT_NEAR(HzToLogFreq(440.0), kLogFreqA4, 3e-6);
    EXPECT_EQ(HzToLogFreq(0.0), -10.0);
    EXPECT_EQ(HzToLogFreq(-5.0), -10.0);
    EXPECT_EQ(HzToLogFreq(std::nan("")), -10.0);
    EXPECT_DOUBLE_EQ(HzToLogFreq(1.0), std::log2(2.972154195011338) / 16.0);
    EXPECT_NEAR(HzToLogFreq(880.0) - HzToLogFreq(440.0), 1.0 / 16.0, 1e-12);
    EXPECT_NEAR(ShiftedFrequency(1.0 / 16.0, 100.0), 200.0, 1e-9);
    EXPECT_NEAR(ShiftedFrequency(0.0, 0.0), std::exp2(-160.0) * kLogFreqBaseHz, 1e-60);
}

TEST(LogFrequency, LevelUnitIsDecibelsOverHundred)
{
    struct Case
    {
        double amplitude;
        float level;
    } cases[] = {{1.0, 0.0f},   {0.1, -0.2f}, {0.001, -0.6f},
                 {1e-5, -1.0f}, {0.0, -1.0f}, {-1.0, -1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(AmplitudeToLevel(c.amplitude), c.level, 1e-6) << c.amplitude;
}

TEST(Resynator, ConstructedWithoutDataAndHarmonicSlotTables)
{
    // A new data set holds no data; its slots form a plain harmonic series of 1 Hz.
    auto r = Make();
    EXPECT_FALSE(r->HasData());
    EXPECT_EQ(r->GetFrameCount(), 8);
    EXPECT_EQ(r->GetPartialCount(), 512);
    EXPECT_EQ(r->GetFFTSize(), 512);
    EXPECT_EQ(r->GetFFTOrder(), 9);
    EXPECT_EQ(r->GetRootKey(), 60);
    EXPECT_EQ(r->GetFineTune(), 50);
    EXPECT_EQ(r->GetSampleRate(), 44000.0f);
    EXPECT_FLOAT_EQ(r->GetFrameDuration(), 128.0f / 44000.0f);
    EXPECT_STREQ(r->GetName(), "");
    EXPECT_FLOAT_EQ(r->GetBaseFrequencies()[3], 3.0f);
    EXPECT_FLOAT_EQ(r->GetBasePitches()[8], 3.0f / 16.0f);
    EXPECT_FLOAT_EQ(r->GetWeights()[1], static_cast<float>(0.25 - 0.3 * std::log2(2.0)));
    EXPECT_EQ(r->GetPitchRow(0), nullptr);
    EXPECT_EQ(r->GetPartialLevel(3, 0), 0.0f);
}

TEST(Resynator, ClearGivesFourSilentFramesOfOneSecond)
{
    // A cleared data set keeps its name, has 4 frames of 1 s and plays every slot at level -0.9
    // on its base pitch.
    auto r = Make();
    r->Allocate(10, 20, 220.0f, 0.01f, "Keep\\Me.ord");
    r->SetHasData(true);
    r->Clear();
    EXPECT_FALSE(r->HasData());
    EXPECT_EQ(r->GetFrameCount(), 4);
    EXPECT_EQ(r->GetPartialCount(), 512);
    EXPECT_EQ(r->GetFrameDuration(), 1.0f);
    EXPECT_EQ(r->GetRootKey(), 0);
    EXPECT_EQ(r->GetFineTune(), 0);
    EXPECT_STREQ(r->GetName(), "Keep\\Me.ord");
    EXPECT_EQ(r->GetLevelRow(0), nullptr);
    EXPECT_TRUE(r->TakeChanged());

    float pitch[511], level[511], pan[511];
    r->BlendFrame(r->GetPlaybackPosition(2.5), pitch, level, pan, 511);
    for (int k : {1, 2, 100, 510}) {
        EXPECT_EQ(level[k], -0.9f) << k;
        EXPECT_EQ(pan[k], 0.0f) << k;
        EXPECT_FLOAT_EQ(pitch[k], static_cast<float>(std::log2(static_cast<double>(k)) / 16.0))
            << k;
    }
    // Getters of a data set without data give their fallbacks.
    EXPECT_EQ(r->GetPartialLevel(5, 1), 0.0f);
    EXPECT_EQ(r->GetPartialPan(5, 1), 0.0f);
    EXPECT_EQ(r->GetResidualLevel(5, 1), -1.0f);
    EXPECT_EQ(r->GetResidualBand(1.0f, 5, 1.0f, 0, 0.0f), 0.0f);
    EXPECT_EQ(r->GetBandEnvelope(0, 0.5f), -1.0f);
}

TEST(Resynator, ClearGivesTheSameHarmonicSlotsWhateverCameBefore)
{
    // Every clear leaves the slots a plain harmonic series of 1 Hz (slot 0 at ratio 1), their
    // weights and no stretch, exactly, however the slots were changed before.
    auto fresh = Make();
    fresh->Clear();
    auto used = Make();
    used->Allocate(6, 40, 220.0f, 0.01f, "Used.ord");
    for (int k = 1; k < 40; ++k)
        used->SetPartialBase(k, 220.0f * static_cast<float>(k) * 1.01f, 330.0f);
    used->ApplyStretch(0.7f);
    used->ComputeWeights();
    used->Clear();
    used->ApplyStretch(0.3f);
    used->Clear();

    const float* pitches = used->GetBasePitches();
    const float* ratios = used->GetBaseRatios();
    const float* weights = used->GetWeights();
    EXPECT_EQ(ratios[0], 1.0f);
    EXPECT_EQ(pitches[0], 0.0f);
    EXPECT_EQ(weights[0], static_cast<float>(0.25 - 0.3 * std::log2(2.0)));
    for (int k = 1; k < CResynator::kMaxPartials; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(used->GetBaseFrequencies()[k], static_cast<float>(k));
        ASSERT_EQ(pitches[k], static_cast<float>(std::log2(static_cast<double>(k)) / 16.0));
        ASSERT_EQ(ratios[k], static_cast<float>(k));
        ASSERT_EQ(weights[k], static_cast<float>(0.25 - 0.3 * std::log2(k + 1.0)));
    }
    for (int k = 0; k < CResynator::kMaxPartials; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(used->GetStretchOffsets()[k], 0.0f);
        ASSERT_EQ(used->GetSecondRatios()[k], 0.0f);
        ASSERT_EQ(pitches[k], fresh->GetBasePitches()[k]);
        ASSERT_EQ(ratios[k], fresh->GetBaseRatios()[k]);
        ASSERT_EQ(weights[k], fresh->GetWeights()[k]);
    }
}

TEST(Resynator, AllocateDerivesRootKeyAndFineTune)
{
    // The reference frequency sets root key (semitones from A4) and fine tune (cents).
    struct Case
    {
        float hz;
        int key;
        int fineLo;
        int fineHi;
    } cases[] = {{261.63f, -9, -1, 1},    {440.0f, 0, -1, 1},  {40.0f, -42, 40, 60},
                 {880.0f, 12, -1, 1},     {466.16f, 1, -1, 1}, {452.0f, 0, 45, 47},
                 {0.0f, -2044, -100, 100}};
    for (const auto& c : cases) {
        auto r = Make();
        r->Allocate(4, 8, c.hz, 0.01f, "x");
        EXPECT_EQ(r->GetRootKey(), c.key) << c.hz;
        EXPECT_GE(r->GetFineTune(), c.fineLo) << c.hz;
        EXPECT_LE(r->GetFineTune(), c.fineHi) << c.hz;
        EXPECT_EQ(r->GetReference(), c.hz);
        EXPECT_EQ(r->GetFundamental(), c.hz);
        EXPECT_EQ(r->GetFundamentalOffset(), 0.0f);
    }
    auto r = Make();
    r->Allocate(4, 8, 261.63f, 0.01f, "x");
    EXPECT_EQ(r->GetFineTune(), 0);
}

TEST(Resynator, AllocationLeavesEveryCellSilent)
{
    // Freshly allocated layers hold silence wherever a reader may look: level -1, pitch and pan 0,
    // residual 0; counts outside the limits are brought inside them.
    auto r = Make();
    r->Allocate(7, 33, 100.0f, 0.02f, "a");
    ASSERT_NE(r->GetLevelRow(6), nullptr);
    EXPECT_EQ(r->GetLevelRow(7), nullptr);
    EXPECT_EQ(r->GetLevelRow(-1), nullptr);
    for (int f = 0; f < 7; ++f)
        for (int k = 0; k < 33; ++k) {
            EXPECT_EQ(r->GetLevelRow(f)[k], -1.0f);
            EXPECT_EQ(r->GetPitchRow(f)[k], 0.0f);
            EXPECT_EQ(r->GetPanRow(f)[k], 0.0f);
        }
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(r->GetResidualValue(b, 6), 0.0f);
    EXPECT_EQ(r->GetFrameLevel(3), 0.0f);

    auto big = Make();
    big->Allocate(0, 9999, 100.0f, 0.02f, "b");
    EXPECT_EQ(big->GetFrameCount(), 1);
    EXPECT_EQ(big->GetPartialCount(), 512);

    // InitPartial on a data set without layers makes 512 silent frames.
    auto fresh = Make();
    fresh->InitPartial(5);
    EXPECT_EQ(fresh->GetFrameCount(), 512);
    ASSERT_NE(fresh->GetLevelRow(511), nullptr);
    EXPECT_EQ(fresh->GetLevelRow(511)[5], -1.0f);
    EXPECT_EQ(fresh->GetBaseFrequencies()[5], 1.0f);
}

TEST(Resynator, NameIsCutTo127Characters)
{
    auto r = Make();
    std::string longName(300, 'n');
    r->SetName(longName.c_str());
    EXPECT_EQ(std::string(r->GetName()), std::string(127, 'n'));
    r->SetName(nullptr);
    EXPECT_STREQ(r->GetName(), "");
}

TEST(Resynator, PartialPointsFillGapsAndCloseHoldsPitch)
{
    // A point fills the frames skipped since the slot's last point with silence at its pitch;
    // closing a slot holds the last pitch silently to the end.
    auto r = Make();
    r->Allocate(10, 4, 100.0f, 0.01f, "p");
    r->SetPartialPoint(200.0f, -20.0f, 0.5f, 2, 3);
    const double v = HzToLogFreq(200.0) - HzToLogFreq(100.0);
    for (int f = 0; f < 3; ++f) {
        EXPECT_NEAR(r->GetPitchRow(f)[2], v, 1e-7);
        EXPECT_EQ(r->GetLevelRow(f)[2], -1.0f);
        EXPECT_EQ(r->GetPanRow(f)[2], 0.0f);
    }
    EXPECT_FLOAT_EQ(r->GetLevelRow(3)[2], -0.2f);
    EXPECT_EQ(r->GetPanRow(3)[2], 0.5f);
    r->SetPartialPoint(300.0f, -10.0f, 0.0f, 2, 5);
    EXPECT_NEAR(r->GetPitchRow(4)[2], HzToLogFreq(300.0) - HzToLogFreq(100.0), 1e-7);
    r->SetPartialPoint(300.0f, -10.0f, 0.0f, 2, 10); // beyond the last frame: ignored
    r->ClosePartial(2);
    for (int f = 6; f < 10; ++f) {
        EXPECT_EQ(r->GetLevelRow(f)[2], -1.0f);
        EXPECT_EQ(r->GetPitchRow(f)[2], r->GetPitchRow(5)[2]);
    }
    // A slot never written is left alone by ClosePartial.
    r->ClosePartial(3);
    EXPECT_EQ(r->GetPitchRow(9)[3], 0.0f);
    // Out-of-range slots and frames change nothing and do not fault.
    r->SetPartialPoint(100.0f, 0.0f, 0.0f, 4, 0);
    r->SetPartialPoint(100.0f, 0.0f, 0.0f, -1, 0);
    r->SetPartialLevel(1.0f, 9, -1);
    r->SetResidualValue(1.0f, 256, 0);
    r->SetResidualValue(1.0f, -1, 0);
    r->SetResidualValue(2.0f, 255, 9);
    EXPECT_EQ(r->GetResidualValue(255, 9), 2.0f);
}

TEST(Resynator, WritersStoreConvertedCells)
{
    auto r = Make();
    r->Allocate(3, 4, 100.0f, 0.01f, "w");
    r->SetPartialLevel(0.1f, 1, 0);
    r->SetPartialLevel(0.0f, 2, 0);
    r->SetPartialPan(-0.25f, 1, 1);
    r->SetFrameLevel(0.01f, 2);
    r->SetPartialFrequency(400.0f, 3, 1);
    r->SetPartialFrequency(0.0f, 3, 2); // repeats the previous frame's pitch
    r->SetPartialFrequency(0.0f, 1, 0); // frame 0: pitch 0
    EXPECT_NEAR(r->GetLevelRow(0)[1], -0.2f, 1e-6);
    EXPECT_EQ(r->GetLevelRow(0)[2], -1.0f);
    EXPECT_EQ(r->GetPanRow(1)[1], -0.25f);
    EXPECT_NEAR(r->GetFrameLevel(2), -0.4f, 1e-6);
    EXPECT_NEAR(r->GetPitchRow(1)[3], 2.0 / 16.0, 1e-6);
    EXPECT_EQ(r->GetPitchRow(2)[3], r->GetPitchRow(1)[3]);
    EXPECT_EQ(r->GetPitchRow(0)[1], 0.0f);
}

TEST(Resynator, GettersClampAndFallBack)
{
    auto r = Make();
    r->Allocate(2, 4, 100.0f, 0.5f, "g");
    r->SetPartialPoint(200.0f, 50.0f, 3.0f, 1, 0); // level +0.5 and pan 3 are stored as given
    r->SetHasData(true);
    EXPECT_EQ(r->GetPartialLevel(1, 0), 0.0f);
    EXPECT_EQ(r->GetPartialPan(1, 0), 1.0f);
    EXPECT_EQ(r->GetPartialLevel(-1, 0), 0.0f);
    EXPECT_EQ(r->GetPartialLevel(4, 0), -1.0f);
    EXPECT_EQ(r->GetPartialLevel(1, 2), -1.0f);
    EXPECT_NEAR(r->GetPartialFrequency(1, 0), 200.0f, 1e-3);
    EXPECT_NEAR(r->GetPartialPitch(1, 0), 1.0 / 16.0, 1e-7);
    // A slot beyond the partial count reads its base pitch; frames clamp in FrameAtTime.
    EXPECT_EQ(r->GetPartialPitch(7, 0), r->GetBasePitches()[7]);
    EXPECT_EQ(r->FrameAtTime(0.7), 1);
    EXPECT_EQ(r->FrameAtTime(-3.0), 0);
    EXPECT_EQ(r->FrameAtTime(1e30), 1);
    EXPECT_EQ(r->FrameAtTime(std::nan("")), 0);
    EXPECT_EQ(r->GetResidualLevel(3, 0), -1.0f); // magnitude 0 reads as silence
    r->SetResidualValue(0.01f, 3, 0);
    EXPECT_NEAR(r->GetResidualLevel(3, 0), -0.4f, 1e-6);
}

TEST(Resynator, RootKeyAndFineTuneNeedData)
{
    // Before any data the reference does not move; with data it follows root key and fine tune.
    auto r = Make();
    r->Allocate(2, 4, 440.0f, 0.01f, "k");
    r->SetRootKey(12);
    EXPECT_EQ(r->GetRootKey(), 0);
    EXPECT_EQ(r->GetReference(), 440.0f);
    r->SetHasData(true);
    r->SetPartialBase(2, 880.0f, 0.0f);
    r->SetRootKey(12);
    EXPECT_EQ(r->GetRootKey(), 12);
    // 0.3364 Hz instead of 44100/131072 as the base: about 0.29 cent below 880 Hz.
    EXPECT_NEAR(r->GetReference(), 880.0 * 0.3364 / kLogFreqBaseHz, 0.05);
    EXPECT_NEAR(r->GetBasePitches()[2], HzToLogFreq(880.0) - HzToLogFreq(r->GetReference()), 1e-6);
    EXPECT_NEAR(r->GetFundamentalOffset(), HzToLogFreq(440.0) - HzToLogFreq(r->GetReference()),
                1e-6);
    r->SetFineTune(50);
    EXPECT_NEAR(Semitones(r->GetReference(), 880.0), 0.5, 0.01);
}

TEST(Resynator, PartialBaseAndStretch)
{
    auto r = Make();
    r->Allocate(2, 8, 100.0f, 0.01f, "s");
    r->SetPartialBase(3, 300.0f, 600.0f);
    EXPECT_FLOAT_EQ(r->GetBaseRatios()[3], 3.0f);
    EXPECT_FLOAT_EQ(r->GetSecondRatios()[3], 2.0f);
    EXPECT_NEAR(r->GetBasePitches()[3], std::log2(3.0) / 16.0, 1e-6);
    r->SetPartialBase(4, 0.0f, 5.0f);
    EXPECT_EQ(r->GetBasePitches()[4], -100.0f);
    EXPECT_EQ(r->GetBaseRatios()[4], 1.0f);
    EXPECT_EQ(r->GetSecondRatios()[4], 1.0f);
    // No stretch puts every slot back on its base ratio from 1 Hz; full stretch raises high slots.
    r->ApplyStretch(0.0f);
    EXPECT_NEAR(r->GetStretchOffsets()[3],
                HzToLogFreq(3.0) - HzToLogFreq(1.0) - r->GetBasePitches()[3], 1e-6);
    EXPECT_NEAR(r->GetStretchOffsets()[3], 0.0, 1e-6);
    r->ApplyStretch(1.0f);
    const double q = 3.0, b = 1e4 / 1e5;
    EXPECT_NEAR(r->GetStretchOffsets()[3], std::log2(std::sqrt(b * q * q + 1.0)) / 16.0, 1e-6);
}

TEST(Resynator, PlaybackBlendsTwoRowsAndHoldsTheEnd)
{
    // Inside the data the rows around the position are blended; at or beyond the last frame the
    // last two rows are blended with weights 0 and 1.
    auto r = Make();
    r->Allocate(4, 3, 100.0f, 0.5f, "b");
    for (int f = 0; f < 4; ++f)
        r->SetPartialPoint(100.0f, -10.0f * f, 0.0f, 1, f);
    r->SetHasData(true);
    auto at = r->GetPlaybackPosition(0.75);
    EXPECT_EQ(at.frameA, 1);
    EXPECT_EQ(at.frameB, 2);
    EXPECT_FLOAT_EQ(at.w0, 0.5f);
    EXPECT_FLOAT_EQ(at.w1, 0.5f);
    float pitch[511], level[511], pan[511];
    r->BlendFrame(at, pitch, level, pan, 511);
    EXPECT_FLOAT_EQ(level[1], -0.15f);
    EXPECT_EQ(level[2], -1.0f);
    EXPECT_EQ(level[3], -1.0f); // beyond the partial count
    EXPECT_EQ(pitch[3], r->GetBasePitches()[3]);
    for (double t : {1.5, 1.99, 2.0, 50.0}) {
        at = r->GetPlaybackPosition(t);
        EXPECT_EQ(at.frameA, 2) << t;
        EXPECT_EQ(at.frameB, 3) << t;
        EXPECT_EQ(at.w0, 0.0f) << t;
        EXPECT_EQ(at.w1, 1.0f) << t;
    }
    auto one = Make();
    one->Allocate(1, 3, 100.0f, 0.5f, "one");
    at = one->GetPlaybackPosition(0.3);
    EXPECT_EQ(at.frameA, 0);
    EXPECT_EQ(at.frameB, 0);
}

TEST(Resynator, NormalizeFitsTheLoudestFrame)
{
    // A single-partial data set is shifted so its loudest cell becomes 0 dB; with several
    // partials the loudest frame's summed power becomes full scale.
    auto r = Make();
    r->Allocate(3, 2, 100.0f, 0.01f, "n");
    r->SetPartialPoint(100.0f, -30.0f, 0.0f, 1, 0);
    r->SetPartialPoint(100.0f, -20.0f, 0.0f, 1, 1);
    r->SetPartialPoint(100.0f, -95.0f, 0.0f, 1, 2);
    r->Normalize();
    EXPECT_NEAR(r->GetLevelRow(0)[1], -0.1f, 1e-6);
    EXPECT_NEAR(r->GetLevelRow(1)[1], 0.0f, 1e-6);
    EXPECT_NEAR(r->GetLevelRow(2)[1], -0.75f, 1e-6);

    auto m = Make();
    m->Allocate(2, 5, 100.0f, 0.01f, "m");
    for (int k = 1; k < 5; ++k) {
        m->SetPartialPoint(100.0f * k, -12.0f, 0.0f, k, 0);
        m->SetPartialPoint(100.0f * k, -40.0f, 0.0f, k, 1);
    }
    m->Normalize();
    double power = 0.0;
    for (int k = 1; k < 5; ++k)
        power += std::pow(10.0, 10.0 * m->GetLevelRow(0)[k]);
    EXPECT_NEAR(power, 1.0, 1e-5);
    EXPECT_NEAR(m->GetLevelRow(1)[1] - m->GetLevelRow(0)[1], -0.28f, 1e-5);
}

TEST(Resynator, NormalizeResidualFitsTheLoudestFrame)
{
    auto r = Make();
    r->Allocate(2, 2, 100.0f, 0.01f, "r");
    r->NormalizeResidual(); // all zero: a uniform floor about 48 dB down
    const float expected =
        static_cast<float>(std::pow(10.0, 5.0 * (-1.0 + std::log10(1.0 / 256e-5) / 5.0)));
    for (int b : {0, 100, 255})
        EXPECT_NEAR(r->GetResidualValue(b, 1), expected, 1e-7);
    EXPECT_NEAR(20.0 * std::log10(expected), -48.2, 0.1);

    auto s = Make();
    s->Allocate(2, 2, 100.0f, 0.01f, "s");
    s->SetResidualValue(0.5f, 10, 1);
    s->SetResidualValue(0.5f, 11, 1);
    s->SetResidualValue(0.05f, 10, 0);
    s->NormalizeResidual();
    double sum = 0.0;
    for (int b = 0; b < 256; ++b)
        sum += s->GetResidualValue(b, 1);
    EXPECT_NEAR(sum, 1.0, 1e-4);
    EXPECT_NEAR(s->GetResidualValue(10, 0) / s->GetResidualValue(10, 1), 0.1, 1e-4);
}

TEST(Resynator, BandEnvelopesFollowTheLoudestPartials)
{
    // Each frame's bands take the loudest partial level in them, fill downwards from slot 1's
    // band, interpolate upwards and stay at -10 above the highest partial; the global envelope
    // never rises towards higher bands and is read negated.
    auto r = Make();
    r->Allocate(2, 4, 100.0f, 0.01f, "e");
    r->SetPartialPoint(100.0f, -20.0f, 0.0f, 1, 0);
    r->SetPartialPoint(400.0f, -60.0f, 0.0f, 2, 0);
    r->SetPartialPoint(100.0f, -50.0f, 0.0f, 1, 1);
    r->SetPartialPoint(400.0f, -10.0f, 0.0f, 2, 1);
    r->ClosePartial(1);
    r->ClosePartial(2);
    r->SetPartialPoint(400.0f, -100.0f, 0.0f, 3, 0);
    r->SetPartialPoint(400.0f, -100.0f, 0.0f, 3, 1);
    r->SetHasData(true);
    r->RebuildBandEnvelopes();
    const double lf1 = HzToLogFreq(100.0), lf2 = HzToLogFreq(400.0);
    const int b1 = static_cast<int>((lf1 - 0.375) * 96), b2 = static_cast<int>((lf2 - 0.375) * 96);
    ASSERT_EQ(b2 - b1, 12);
    EXPECT_FLOAT_EQ(r->GetBandEnvelope(0, static_cast<float>(0.375 + (b1 + 0.0) / 96)), -0.2f);
    EXPECT_FLOAT_EQ(r->GetBandEnvelope(0, 0.0f), -0.2f);
    EXPECT_NEAR(r->GetBandEnvelope(0, static_cast<float>(0.375 + (b1 + 6.0) / 96)), -0.4f, 1e-3);
    EXPECT_NEAR(r->GetBandEnvelope(0, static_cast<float>(0.375 + (b2 + 0.0) / 96)), -0.6f, 1e-3);
    EXPECT_NEAR(r->GetBandEnvelope(0, static_cast<float>(0.375 + (b2 + 1.0) / 96)), -10.0f, 1e-3);
    EXPECT_FLOAT_EQ(r->GetBandEnvelope(0, 5.0f), -10.0f);
    EXPECT_NEAR(r->GetBandEnvelope(1, static_cast<float>(0.375 + (b2 + 0.0) / 96)), -0.1f, 1e-3);
    // Global: the running maximum from the top band down, starting at -1.
    EXPECT_FLOAT_EQ(r->GetGlobalEnvelope(5.0f), 1.0f);
    EXPECT_NEAR(r->GetGlobalEnvelope(static_cast<float>(0.375 + (b2 + 0.0) / 96)), 0.1f, 1e-4);
    EXPECT_NEAR(r->GetGlobalEnvelope(static_cast<float>(0.375 + (b1 + 0.0) / 96)), 0.1f, 1e-4);
    // Below the first band (0.375 - 1/96) the negated band 0 comes back, like the other branches.
    EXPECT_FLOAT_EQ(r->GetGlobalEnvelope(static_cast<float>(0.375 - 2.0 / 96)), 0.1f);
    EXPECT_FLOAT_EQ(r->GetGlobalEnvelope(-50.0f), 0.1f);
}

TEST(Resynator, MakeHarmonicPutsSlotsOnMultiplesOfTheFirst)
{
    // Each target slot k sits at k times source slot 1's frequency with source slot k's level.
    auto src = Make();
    src->Allocate(3, 6, 200.0f, 0.01f, "Src\\H.ord");
    for (int f = 0; f < 3; ++f) {
        src->SetPartialPoint(200.0f + 10.0f * f, -10.0f, 0.3f, 1, f);
        src->SetPartialPoint(450.0f, -20.0f - f, 0.0f, 2, f);
        src->SetPartialPoint(777.0f, -30.0f, 0.0f, 3, f);
    }
    src->SetHasData(true);
    src->SetHarmonic(true);
    auto dst = Make();
    src->MakeHarmonic(dst.get());
    EXPECT_TRUE(dst->HasData());
    EXPECT_FALSE(dst->IsHarmonic());
    EXPECT_STREQ(dst->GetName(), "Src\\H.ord");
    EXPECT_EQ(dst->GetFrameCount(), 3);
    EXPECT_EQ(dst->GetPartialCount(), 6);
    for (int f = 0; f < 3; ++f) {
        const float f1 = 200.0f + 10.0f * f;
        for (int k = 1; k < 6; ++k) {
            EXPECT_NEAR(dst->GetPartialFrequency(k, f), k * f1, 0.01 * k) << k << "," << f;
            EXPECT_NEAR(dst->GetPartialLevel(k, f), src->GetPartialLevel(k, f), 1e-6);
            EXPECT_EQ(dst->GetPartialPan(k, f), 0.0f);
        }
    }
    EXPECT_NEAR(dst->GetBaseFrequencies()[2], 2 * 210.0f, 0.05);
    // Residual: the loudest point per bin of a 512-point transform at 44000 Hz, -120 dB elsewhere.
    const int bin = static_cast<int>(400.0 * 512.0 / 44000.0);
    EXPECT_NEAR(20.0 * std::log10(dst->GetResidualValue(bin, 0)), -20.0, 1e-3);
    EXPECT_NEAR(20.0 * std::log10(dst->GetResidualValue(200, 0)), -120.0, 1e-3);
    // No target, or the source itself, changes nothing.
    src->MakeHarmonic(nullptr);
    src->MakeHarmonic(src.get());
    EXPECT_TRUE(src->IsHarmonic());
}

TEST(Resynator, MakeWavetableTakesTheLoudestPartialPerCell)
{
    // With reference 100 Hz, slot 3 sits at 300 Hz with the level of the loudest source partial
    // between 250 and 350 Hz; an empty cell takes the first partial above its lower edge.
    auto src = Make();
    src->Allocate(2, 8, 100.0f, 0.01f, "W");
    const struct
    {
        float hz;
        float db;
    } parts[] = {{98.0f, -5.0f},  {260.0f, -30.0f}, {330.0f, -12.0f}, {349.0f, -40.0f},
                 {900.0f, -7.0f}, {1010.0f, -3.0f}, {1500.0f, -60.0f}};
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 7; ++k)
            src->SetPartialPoint(parts[k].hz, parts[k].db, 0.0f, k + 1, f);
    src->SetHasData(true);
    auto dst = Make();
    src->MakeWavetable(dst.get());
    ASSERT_TRUE(dst->HasData());
    EXPECT_NEAR(dst->GetPartialFrequency(3, 0), 300.0f, 0.01f);
    EXPECT_NEAR(dst->GetPartialLevel(3, 0), -0.12f, 1e-6);
    EXPECT_NEAR(dst->GetPartialLevel(1, 1), -0.05f, 1e-6);
    // Cell 2 (150..250 Hz) is empty: the first partial above 150 Hz (260 Hz, -30 dB) is taken,
    // and then only partials inside the cell could join.
    EXPECT_NEAR(dst->GetPartialLevel(2, 0), -0.30f, 1e-6);
    // Cell 4 (350..450 Hz) is empty: the first partial above 350 Hz is 900 Hz.
    EXPECT_NEAR(dst->GetPartialLevel(4, 0), -0.07f, 1e-6);
    // Cell 7 (650..750 Hz) is empty too and takes 900 Hz; 1010 Hz cannot join outside the cell.
    EXPECT_NEAR(dst->GetPartialLevel(7, 0), -0.07f, 1e-6);
    EXPECT_NEAR(dst->GetPartialFrequency(7, 0), 700.0f, 0.02f);
    EXPECT_NEAR(dst->GetBaseFrequencies()[5], 500.0f, 0.01f);
}

TEST(Resynator, UpdatePartialBasesTakesTheMeanFrequency)
{
    auto r = Make();
    r->Allocate(2, 3, 100.0f, 0.01f, "u");
    r->SetPartialPoint(200.0f, 0.0f, 0.0f, 1, 0);
    r->SetPartialPoint(300.0f, 0.0f, 0.0f, 1, 1);
    r->SetHasData(true);
    r->UpdatePartialBases();
    EXPECT_NEAR(r->GetBaseFrequencies()[1], 250.0f, 0.01f);
    EXPECT_NEAR(r->GetBaseRatios()[1], 2.5f, 1e-4);
}

TEST(Resynator, ResidualBandBlendsOrTakesTheLoudestBin)
{
    auto r = Make();
    r->Allocate(2, 2, 100.0f, 0.01f, "rb");
    for (int b = 0; b < 256; ++b) {
        r->SetResidualValue(static_cast<float>(b), b, 0);
        r->SetResidualValue(static_cast<float>(2 * b), b, 1);
    }
    r->SetHasData(true);
    // Narrow bins (scale below 1) interpolate between neighbours and blend the two frames.
    EXPECT_FLOAT_EQ(r->GetResidualBand(0.5f, 5, 1.0f, 0, 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(r->GetResidualBand(0.5f, 5, 0.5f, 0, 0.5f), 3.75f);
    EXPECT_FLOAT_EQ(r->GetResidualBand(0.5f, 0, 1.0f, 0, 0.0f), 0.0f);
    // Wide bins take the loudest blended bin of their range; the top bin ends the scan.
    EXPECT_FLOAT_EQ(r->GetResidualBand(4.0f, 10, 1.0f, 0, 0.0f), 43.0f);
    EXPECT_FLOAT_EQ(r->GetResidualBand(4.0f, 100, 0.0f, 0, 1.0f), 510.0f);
    EXPECT_FLOAT_EQ(r->GetResidualBand(0.5f, 600, 1.0f, 0, 0.0f), 255.0f);
    // Frame A beyond the data is held at the last frame.
    EXPECT_FLOAT_EQ(r->GetResidualBand(0.5f, 5, 1.0f, 7, 0.0f), 5.0f);
}
