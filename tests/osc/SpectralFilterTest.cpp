// The spectral filter's effect on partial levels and noise bins, type by type, measured on the
// levels a voice computes for its block; the pole-zero filter against a direct evaluation in
// double precision.
#include "OscTestSupport.h"

#include "engine/SpectralFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

using namespace osctest;

namespace {
constexpr float kPartialAmplitude = 0.1f;

struct FilterSetting
{
    int type;
    float delta;     // partial 1's pitch minus the cutoff
    float width;     // D
    float resonance; // B
    float slope;     // C
};

// Sets the filter of an engine whose voice 0 plays a harmonic data set on key 69 (partial 1 at
// the voice pitch); the cutoff sits `delta` below partial 1.
void SetFilter(CEngine& e, const FilterSetting& s)
{
    SetSlotInt(e, 149, s.type);
    SetSlot(e, 18, 1.0f);    // the cutoff follows the voice pitch
    SetSlot(e, 2, -s.delta); // ... offset by -delta
    SetSlot(e, 5, std::sqrt(4.0f * s.width));
    SetSlot(e, 4, s.resonance);
    SetSlot(e, 3, s.slope);
}

std::unique_ptr<CEngine> MakeFilterEngine(const FilterSetting& s)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetFilter(e, s);
    SetSlotInt(e, 45, 16);
    MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f, [](int) { return kPartialAmplitude; });
    StartNote(e, 0, 69);
    return engine;
}

// Measures level changes on one engine: each measurement restarts the note, so the first block's
// levels are taken without blur.
class FilterProbe
{
public:
    FilterProbe() : mEngine(MakeFilterEngine({100, 0.0f, 0.0f, 0.0f, 0.0f}))
    {
        mEngine->ControlUpdate();
        for (int k = 0; k < 16; ++k)
            mPlain[k] = mEngine->Data.Voices[0].PartialLevel[k];
    }

    // The level change the filter makes to partial k in the first block of a note.
    float PartialChange(const FilterSetting& s, int k)
    {
        SetFilter(*mEngine, s);
        StartNote(*mEngine, 0, 69);
        mEngine->ControlUpdate();
        return mEngine->Data.Voices[0].PartialLevel[k] - mPlain[k];
    }

private:
    std::unique_ptr<CEngine> mEngine;
    float mPlain[16];
};

double Lf(double hz)
{
    return std::log2(hz * 131072.0 / 44100.0) / 16.0;
}
} // namespace

// Partial 1's level change for each filter type in each of its regions (width 0.02, resonance
// 0.4, slope 3 level units per octave x 16), as the filter table gives it.
TEST(SpectralFilter, EachTypeChangesPartialLevelsAsTheTableGives)
{
    const double M = kA4Pitch; // partial 1 of the voice
    const auto ripple = [&](double N) { return -(1.0 - std::fabs(std::sin(6.28 * N * N))) * 0.4; };
    const auto combP = [&](double N, double D) {
        double P = (M + N) / D;
        return (P - std::trunc(P) - 0.5) * 2.0;
    };
    const auto analog = [](double x) {
        const std::complex<double> d4 = std::pow(std::complex<double>(1.0, x), 4.0) + 1.6;
        return 0.1 * std::log10(1.0 / std::norm(d4));
    };
    struct Case
    {
        const char* what;
        FilterSetting setting;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"low-pass, below the band", {0, -0.05f, 0.02f, 0.4f, 3.0f}, -0.4 + 0.096, 1e-5},
        {"low-pass, lower ramp", {0, -0.01f, 0.02f, 0.4f, 3.0f}, -0.2 + 0.096, 1e-5},
        {"low-pass, upper ramp", {0, 0.005f, 0.02f, 0.4f, 3.0f}, -0.1 + 0.096, 1e-5},
        {"low-pass, above the band",
         {0, 0.05f, 0.02f, 0.4f, 3.0f},
         -(0.03 * 3.0 + 0.4) + 0.096,
         1e-5},
        {"high-pass, above the band", {1, 0.05f, 0.02f, 0.4f, 3.0f}, -0.4 + 0.096, 1e-5},
        {"high-pass, ramp", {1, 0.005f, 0.02f, 0.4f, 3.0f}, -0.1 + 0.096, 1e-5},
        {"high-pass, below the cutoff", {1, -0.05f, 0.02f, 0.4f, 3.0f}, -0.15 + 0.096, 1e-5},
        {"antiresonance, just above the cutoff",
         {4, 0.005f, 0.02f, 0.4f, 3.0f},
         -0.7 + 0.096,
         1e-5},
        {"antiresonance, just below the cutoff",
         {4, -0.01f, 0.02f, 0.4f, 3.0f},
         -0.2 + 0.096,
         1e-5},
        {"antiresonance, above the band",
         {4, 0.05f, 0.02f, 0.4f, 3.0f},
         -(0.03 * 3.0 + 0.4) + 0.096,
         1e-5},
        {"comb I", {2, 0.0f, 0.02f, 0.4f, 3.0f}, -3.0 * 0.2 * std::pow(combP(M, 0.021), 2), 1e-4},
        {"comb II",
         {3, 0.0f, 0.02f, 0.4f, 3.0f},
         -(1.0 - std::pow(combP(M, 0.021), 2)) * 3.0 * 0.2,
         1e-4},
        {"sine ripple", {5, 0.0f, 0.02f, 0.4f, 3.0f}, ripple(M), 1e-4},
        {"analog, at the cutoff", {7, 0.0f, 0.02f, 0.4f, 3.0f}, analog(1.0), 2e-3},
        {"analog, an octave below", {7, -0.0625f, 0.02f, 0.4f, 3.0f}, analog(0.5), 2e-3},
        {"analog, an octave above", {7, 0.0625f, 0.02f, 0.4f, 3.0f}, analog(2.0), 2e-3},
        {"no filter", {100, 0.0f, 0.02f, 0.4f, 3.0f}, 0.0, 0.0},
        {"unknown type", {9, 0.0f, 0.02f, 0.4f, 3.0f}, 0.0, 0.0},
    };
    FilterProbe probe;
    for (const Case& c : cases)
        EXPECT_NEAR(probe.PartialChange(c.setting, 1), c.expected, c.tolerance) << c.what;
}

// The antiresonance's level just above the cutoff lies 2 x resonance below the level just below.
TEST(SpectralFilter, AntiresonanceDropsByTwiceTheResonanceAtTheCutoff)
{
    FilterProbe probe;
    const float below = probe.PartialChange({4, -0.0001f, 0.02f, 0.4f, 3.0f}, 1);
    const float above = probe.PartialChange({4, 0.0001f, 0.02f, 0.4f, 3.0f}, 1);
    EXPECT_NEAR(below - above, 0.8f, 0.01f);
}

// The comb widens by 0.001 for every partial it processes: partial k meets width D + 0.001 k.
TEST(SpectralFilter, CombWidensWithEveryPartial)
{
    const FilterSetting s{2, 0.0f, 0.02f, 0.4f, 3.0f};
    FilterProbe probe;
    for (int k = 1; k <= 8; ++k) {
        const double M = kA4Pitch + std::log2(static_cast<double>(k)) / 16.0;
        const double D = 0.02 + 0.001 * k;
        double P = (M + kA4Pitch) / D;
        P = (P - std::trunc(P) - 0.5) * 2.0;
        EXPECT_NEAR(probe.PartialChange(s, k), -0.6 * P * P, 2e-3) << k;
    }
}

// The pole-zero filter, morphed between its two sets, matches the response computed directly in
// double precision (exact sines and logarithms), normalised to its largest value at the poles;
// the display voice publishes the pairs it used.
TEST(SpectralFilter, PoleZeroMatchesADirectDoublePrecisionEvaluation)
{
    const int pairs = 3;
    const float morph = 0.3f;
    const float delta = 0.05f;
    auto engine = MakeFilterEngine({8, delta, morph * morph / 4.0f, 0.0f, 0.0f});
    CEngine& e = *engine;
    SetSlotInt(e, 218, pairs);
    // Set A and set B: pole frequency and radius from 154 / 186, zero frequency and radius from
    // 170 / 202.
    const float poleA[3][2] = {{0.05f, 0.9f}, {0.2f, 0.8f}, {1.2f, 0.7f}};
    const float poleB[3][2] = {{0.1f, 0.95f}, {0.3f, 0.6f}, {0.5f, 0.85f}};
    const float zeroA[3][2] = {{0.001f, 0.5f}, {0.1f, 0.9f}, {0.6f, 0.8f}};
    const float zeroB[3][2] = {{0.02f, 0.7f}, {0.97f, 0.3f}, {0.4f, 0.95f}};
    for (int j = 0; j < pairs; ++j) {
        for (int i = 0; i < 2; ++i) {
            SetSlot(e, 154 + 2 * j + i, poleA[j][i]);
            SetSlot(e, 186 + 2 * j + i, poleB[j][i]);
            SetSlot(e, 170 + 2 * j + i, zeroA[j][i]);
            SetSlot(e, 202 + 2 * j + i, zeroB[j][i]);
        }
    }
    e.ControlUpdate();

    // The direct evaluation.
    const double m = morph;
    const double N = kA4Pitch - delta;
    const double fc = std::exp2(16.0 * N) / 65536.0;
    const double fr = std::exp2(16.0 * 0.78125) / 65536.0;
    const double K = fc / fr;
    const double Nz = 20000.0 / 22050.0;
    std::complex<double> z[3], p[3];
    double H[3];
    for (int j = 0; j < pairs; ++j) {
        double g = m * zeroB[j][0] + (1 - m) * zeroA[j][0];
        g = (0.0015 < g && g < 0.95) ? std::min(g * Nz * K, 0.98) : g * Nz;
        z[j] = std::polar(m * zeroB[j][1] + (1 - m) * zeroA[j][1], std::numbers::pi * g);
        const double h = (1 - m) * poleA[j][0] + m * poleB[j][0];
        H[j] = std::min(h < 1.0 ? h * Nz * K : h * Nz, 0.9);
        p[j] = std::polar((1 - m) * poleA[j][1] + m * poleB[j][1], std::numbers::pi * H[j]);

        EXPECT_NEAR(e.FilterDisplay.ZeroFreq[j], g / Nz, 1e-4);
        EXPECT_NEAR(e.FilterDisplay.ZeroRadius[j], std::abs(z[j]), 1e-6);
        EXPECT_NEAR(e.FilterDisplay.PoleFreq[j], H[j] / Nz, 1e-4);
        EXPECT_NEAR(e.FilterDisplay.PoleRadius[j], std::abs(p[j]), 1e-6);
    }
    EXPECT_NEAR(e.FilterDisplay.CutoffScale, K, 1e-4 * K);
    const auto R = [&](double theta) {
        const std::complex<double> u = std::polar(1.0, -theta);
        std::complex<double> num = 1.0, den = 1.0;
        for (int j = 0; j < pairs; ++j) {
            num *= 1.0 - z[j] * u;
            den *= 1.0 - p[j] * u;
        }
        return std::norm(num) / std::norm(den);
    };
    double norm = -1000.0;
    for (int j = 0; j < pairs; ++j)
        norm = std::max(norm, 0.1 * std::log10(R(std::numbers::pi * H[j])) - 0.4);

    auto plain = MakeFilterEngine({100, delta, morph * morph / 4.0f, 0.0f, 0.0f});
    plain->ControlUpdate();
    for (int k = 1; k < 16; ++k) {
        const double M = kA4Pitch + std::log2(static_cast<double>(k)) / 16.0;
        const double theta = std::numbers::pi * std::exp2(16.0 * M) / 65536.0;
        const double expected = 0.1 * std::log10(R(theta)) - 0.4 - norm;
        const double change =
            e.Data.Voices[0].PartialLevel[k] - plain->Data.Voices[0].PartialLevel[k];
        EXPECT_NEAR(change, expected, 2e-3) << k;
    }

    // The noise bins meet the same response at j pi / 256.
    SetSlot(e, 7, 0.5f);
    for (int f = 0; f < 4; ++f)
        for (int b = 0; b < 256; ++b)
            e.DataSets[0].SetResidualValue(0.5f, b, f);
    StartNote(e, 0, 69);
    e.ControlUpdate();
    for (int j : {1, 10, 40, 100, 200, 255}) {
        const double expected = 0.1 * std::log10(R(j * std::numbers::pi / 256.0)) - 0.4 - norm;
        EXPECT_NEAR(std::log10(e.Data.Voices[0].NoiseSpectrum[j] / 0.5) / 5.0, expected, 2e-3) << j;
    }
}

// The inverse filter draws the partials at the data set's spectral envelope (relative to the
// negated global envelope at partial 1), silences partials above the top pitch, and shapes the
// noise from the envelope with a flat residual of 0.1.
TEST(SpectralFilter, InverseFilterDrawsTheDataSetsEnvelope)
{
    auto engine = MakeOscEngine();
    CEngine& e = *engine;
    SetSlotInt(e, 149, 6);
    SetSlot(e, 2, 0.3125f); // no shift
    SetSlot(e, 7, 0.5f);
    SetSlotInt(e, 45, 64);
    CResynator& d = e.DataSets[0];
    MakeHarmonicDataSet(d, 220.0f, 4, 0.1f,
                        [](int k) { return static_cast<float>(std::pow(10.0, -0.1 * k)); });
    d.RebuildBandEnvelopes();
    StartNote(e, 0, 57);
    e.ControlUpdate();
    const VoiceRecord& voice = e.Data.Voices[0];
    const double g0 = d.GetGlobalEnvelope(voice.Pitch);
    for (int k = 1; k < 64; ++k) {
        const float M = voice.Pitch + static_cast<float>(std::log2(static_cast<double>(k)) / 16.0);
        const float pitch = static_cast<float>(std::log2(static_cast<double>(k)) / 16.0);
        if (M > 0.99f) {
            EXPECT_EQ(voice.PartialLevel[k], -1.0f) << k;
            continue;
        }
        // Brightness 0 takes 0.12 off the -0.12 the inverse filter starts from.
        const double expected = -0.24 + d.GetBandEnvelope(0, M) + g0;
        EXPECT_NEAR(voice.PartialLevel[k], expected, 1e-4) << k;
        (void)pitch;
    }
    const double g1 = d.GetGlobalEnvelope(e.BinPitch[1]);
    for (int j : {2, 20, 60, 120, 250}) {
        const double expected =
            std::pow(10.0, 5.0 * (d.GetBandEnvelope(0, e.BinPitch[j]) + g1)) * 0.1;
        EXPECT_NEAR(voice.NoiseSpectrum[j], expected, 1e-4 * expected) << j;
    }
}

// The noise bins follow the band filters too (here the low-pass), but the analog low-pass
// filters the partials only.
TEST(SpectralFilter, NoiseFollowsTheBandFiltersButNotTheAnalogLowPass)
{
    for (int type : {0, 7}) {
        SCOPED_TRACE(type);
        auto engine = MakeFilterEngine({type, 0.0f, 0.02f, 0.4f, 3.0f});
        CEngine& e = *engine;
        SetSlot(e, 7, 0.5f);
        SetSlot(e, 18, 0.0f);
        SetSlot(e, 2, 0.2f); // cutoff 0.6375, about 6 bins up
        for (int f = 0; f < 4; ++f)
            for (int b = 0; b < 256; ++b)
                e.DataSets[0].SetResidualValue(0.5f, b, f);
        e.ControlUpdate();
        const float N = 0.6375f;
        for (int j = 0; j < 256; j += 5) {
            const double g = e.BinPitch[j];
            double change = 0.0;
            if (type == 0) {
                if (g < N - 0.02)
                    change = -0.4;
                else if (g < N)
                    change = -(1.0 - (g - (N - 0.02)) / 0.02) * 0.4;
                else if (g <= N + 0.02)
                    change = -(1.0 - ((N + 0.02) - g) / 0.02) * 0.4;
                else
                    change = -((g - (N + 0.02)) * 3.0 + 0.4);
                change += 0.096;
            }
            const double expected = std::pow(10.0, 5.0 * change) * 0.5;
            EXPECT_NEAR(e.Data.Voices[0].NoiseSpectrum[j], expected, 1e-3 * expected) << j;
        }
    }
}

// Lf of the test's pitches as the data set computes them (sanity of the fixture's assumptions).
TEST(SpectralFilter, FixturePartialOneSitsAtTheVoicePitch)
{
    EXPECT_NEAR(Lf(440.0), kA4Pitch, 3e-6);
    auto engine = MakeFilterEngine({100, 0.0f, 0.02f, 0.4f, 3.0f});
    engine->ControlUpdate();
    EXPECT_NEAR(engine->Data.Voices[0].Pitch, kA4Pitch, 1e-7);
    EXPECT_NEAR(engine->Data.Voices[0].PartialPitch[1], 0.0f, 1e-7);
}

// The filter over a whole row of partials (four at a time where the type allows) gives every
// partial the bits the one-at-a-time form gives, for every type, on odd row lengths, at pitches
// below, inside and above both ramps and at NaN, with a zero width too; the noise bins likewise.
TEST(SpectralFilter, RowFormEqualsOneAtATime)
{
    const int types[] = {0, 1, 2, 3, 4, 5, 7, 8, 100};
    const float widths[] = {0.0f, 0.03f};
    for (int type : types)
        for (float width : widths)
            for (int end : {2, 7, 12, 511}) {
                SCOPED_TRACE(::testing::Message()
                             << "type " << type << ", width " << width << ", end " << end);
                const auto begin = [&](CSpectralFilter& f) {
                    f.Begin(type, 0.5f, width, 0.3f, 4.0f, 0.05f);
                    if (type == CSpectralFilter::kPoleZero) {
                        const double zr[1] = {0.5}, zi[1] = {0.5}, pr[1] = {0.6}, pi[1] = {-0.3};
                        const float at[1] = {0.3f};
                        f.SetPoleZero(1, zr, zi, pr, pi, at);
                    }
                };
                CSpectralFilter one, row;
                begin(one);
                begin(row);
                float level[kEnginePartials], pitch[kEnginePartials];
                for (int k = 0; k < kEnginePartials; ++k) {
                    level[k] = -0.01f * static_cast<float>(k % 7);
                    pitch[k] = 0.4f + 0.0004f * static_cast<float>(k); // through both ramps
                }
                pitch[5] = std::numeric_limits<float>::quiet_NaN();
                pitch[6] = 0.5f - width; // the ramps' edges
                pitch[8] = 0.5f;
                pitch[9] = 0.5f + width;
                float expected[kEnginePartials];
                for (int k = 1; k < end; ++k)
                    expected[k] = one.Partial(level[k], pitch[k], k);
                row.Partials(level, pitch, 1, end);
                for (int k = 1; k < end; ++k) {
                    const bool same = std::memcmp(&expected[k], &level[k], sizeof(float)) == 0;
                    ASSERT_TRUE(same)
                        << "partial " << k << ": " << expected[k] << " vs " << level[k];
                }

                float bins[kNoiseBins], change[kNoiseBins];
                bool replaceOne = false, replaceRow = false;
                for (int j = 0; j < kNoiseBins; ++j)
                    bins[j] = j < end ? pitch[j] : 0.3f;
                row.NoiseBins(bins, change, kNoiseBins, replaceRow);
                for (int j = 0; j < kNoiseBins; ++j) {
                    const float e = one.NoiseBin(bins[j], j, replaceOne);
                    ASSERT_TRUE(std::memcmp(&e, &change[j], sizeof(float)) == 0)
                        << "bin " << j << ": " << e << " vs " << change[j];
                }
                EXPECT_EQ(replaceOne, replaceRow);
            }
}
