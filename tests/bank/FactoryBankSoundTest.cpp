// Our factory bank as it sounds: with the generated data installed, a host stepping through the
// 128 programs hears every one of them without clipping, the pitched families play their keys
// in tune, the recorded instruments play their own notes at their pitch and at the bank's level,
// and every program carries the tuning of the spectrum it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "host/VstHost.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/BuiltDataTest.h"
#include "support/SanitizedBuild.h"
#include "support/TestSynth.h"

namespace {
// Every sample costs many times more under the sanitizers: the sweep plays shorter notes there.
constexpr double kHeldSeconds = kSanitizedBuild ? 0.5 : 1.2;
constexpr double kTailSeconds = 0.3;
constexpr double kRate = 44100.0;

int64_t Frames(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * kRate));
}

double HzOfKey(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// A plug-in opened in a data folder holding the data the build generated: the factory bank is
// loaded at open and every program finds its spectrum.
class FactoryBankSound : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        std::string error;
        ASSERT_TRUE(TestSynth::OpenIn(mHost, error)) << error;
    }
    void TearDown() override
    {
        if (mHost.IsLoaded())
            mHost.Close();
    }

    // Selects the program and plays the keys together for `held` seconds, then lets them go and
    // renders the release; the rendered stereo signal lands in left and right.
    void Play(int program, const std::vector<int>& keys, int velocity, double held)
    {
        mHost.SetProgram(program);
        const int64_t start = mHost.Position();
        for (int key : keys) {
            mHost.ScheduleMidi(start, 0x90, static_cast<uint8_t>(key),
                               static_cast<uint8_t>(velocity));
            mHost.ScheduleMidi(start + Frames(held), 0x80, static_cast<uint8_t>(key), 0);
        }
        mLeft.clear();
        mRight.clear();
        mHost.Render(Frames(held + kTailSeconds), {512}, mLeft, mRight);
    }

    CVstHost mHost;
    std::vector<float> mLeft, mRight;
};
} // namespace

TEST_F(FactoryBankSound, EveryProgramSoundsWithoutClipping)
{
    // A four-note chord at a firm velocity on every program, as a host steps through the bank:
    // finite samples, peaks below full scale, and a level well above silence. The failures are
    // collected so one run names every program that needs attention.
    std::ostringstream failures;
    for (int p = 0; p < mHost.NumPrograms(); ++p) {
        Play(p, {60, 64, 67, 72}, 110, kHeldSeconds);
        const float peak = std::max(PeakLevel(mLeft), PeakLevel(mRight));
        const double rms = std::max(RmsDecibels(mLeft), RmsDecibels(mRight));
        std::string name;
        mHost.ProgramNameIndexed(p, name);
        if (!AllFinite(mLeft) || !AllFinite(mRight))
            failures << "  " << p << " \"" << name << "\": not finite\n";
        else if (peak >= 0.95f)
            failures << "  " << p << " \"" << name << "\": peak " << peak << "\n";
        else if (rms < -60.0)
            failures << "  " << p << " \"" << name << "\": RMS " << rms << " dB\n";
    }
    EXPECT_TRUE(failures.str().empty()) << "programs out of range:\n" << failures.str();
}

TEST_F(FactoryBankSound, PitchedFamiliesPlayTheirKeysInTune)
{
    // One held A3 (or A4) on the plain program of each pitched family: the strongest spectral
    // line of the sustained part is the note's fundamental (the bass and dark-pad families sound
    // an octave lower, as they are set). Init sound is the built-in default program on the
    // starter tone.
    struct Case
    {
        int program;
        const char* name;
        int key;
        double expectedHz;
        double from; // seconds into the note where the measurement starts
    };
    const Case cases[] = {
        {0, "Init sound", 57, HzOfKey(57), 0.3}, {8, "Bright Lead", 57, HzOfKey(57), 0.3},
        {24, "Warm Pad", 57, HzOfKey(57), 0.6},  {56, "Deep Bass", 57, HzOfKey(45), 0.2},
        {120, "Dark Pad", 57, HzOfKey(45), 0.6},
    };
    for (const Case& c : cases) {
        Play(c.program, {c.key}, 100, 1.2);
        ASSERT_EQ(mHost.ProgramName(), c.name);
        const auto slice = SliceSeconds(mLeft, kRate, c.from, 1.2 - c.from);
        ASSERT_GT(RmsDecibels(slice), -60.0) << c.name;
        // 1 %: about a sixth of a semitone, far below a wrong key or a wrong sample tuning.
        EXPECT_NEAR(DominantFrequency(slice, kRate) / c.expectedHz, 1.0, 0.01) << c.name;
    }
}

namespace {
// The magnitude of a Hann-windowed DFT of the samples at one frequency.
double MagnitudeAt(std::span<const float> samples, double hz, double rate)
{
    const double n = static_cast<double>(samples.size());
    const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / rate);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        sum += w * static_cast<double>(samples[i]) * turn;
        turn *= step;
    }
    return std::abs(sum);
}

// The strongest frequency between low and high Hz, on a grid of 0.1 %.
double StrongestBetween(std::span<const float> samples, double low, double high, double rate)
{
    double best = low, bestMagnitude = -1.0;
    for (double hz = low; hz <= high; hz *= 1.001) {
        const double m = MagnitudeAt(samples, hz, rate);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = hz;
        }
    }
    return best;
}
} // namespace

TEST_F(FactoryBankSound, RecordedInstrumentsPlayTheirNotesInTuneAtTheBanksLevel)
{
    // The plain program of each family on a recorded instrument, played on the note it was
    // recorded on: the strongest line from a fourth below the octave under the note to a fifth
    // above it is the note's fundamental within 1 % (an analysis an octave off, or a program not
    // tuned from its spectrum, lands elsewhere), and the note's level (RMS of the held note and
    // its release) is within 3 dB of the median of the other families' plain programs on C4.
    struct Case
    {
        int program;
        const char* name;
        int key;
        double from; // seconds into the note: the struck and plucked ones fade, the bowed, blown
                     // and sung ones settle after their attack
    };
    const Case recorded[] = {
        {16, "Nylon Guitar", 55, 0.05}, {32, "Violin", 67, 0.4}, {48, "Marimba", 72, 0.05},
        {64, "Finger Bass", 40, 0.05},  {80, "Flute", 67, 0.4},  {88, "Trumpet", 65, 0.4},
        {96, "Piano", 60, 0.05},        {104, "Choir", 60, 0.5},
    };
    std::vector<double> others;
    for (int program : {0, 8, 24, 40, 56, 72, 112, 120}) {
        Play(program, {60}, 100, 1.2);
        others.push_back(std::max(RmsDecibels(mLeft), RmsDecibels(mRight)));
    }
    std::sort(others.begin(), others.end());
    const double median = 0.5 * (others[3] + others[4]);
    for (const Case& c : recorded) {
        Play(c.program, {c.key}, 100, 1.2);
        ASSERT_EQ(mHost.ProgramName(), c.name);
        const double hz = HzOfKey(c.key);
        const auto slice = SliceSeconds(mLeft, kRate, c.from, 0.5);
        const double found = StrongestBetween(slice, hz / 2.0 * 0.75, hz * 1.5, kRate);
        const double level = std::max(RmsDecibels(mLeft), RmsDecibels(mRight));
        EXPECT_NEAR(found / hz, 1.0, 0.01) << c.name;
        EXPECT_NEAR(level, median, 3.0) << c.name;
    }
}

TEST_F(FactoryBankSound, ProgramsCarryTheTuningOfTheirSpectrum)
{
    // Parameters 52 and 53 of each program are the root key + 60 and fine tune + 50 of the
    // spectrum the program names, so reloading a program never re-tunes its data set.
    auto& bank = TestSynth::SynthOf(mHost.Effect()).GetProgramBank();
    ASSERT_STREQ(bank.GetBankName(), "FactoryBank");
    for (int p = 0; p < CVSTProgram::kPrograms; ++p) {
        char source[CVSTProgram::kSourceField] = {};
        bank.CopySourceName(p, 0, source);
        auto spectrum = std::make_unique<CResynator>();
        ReadSpectrumFile(*spectrum, source);
        ASSERT_TRUE(spectrum->HasData()) << p << " " << source;
        const float* v = bank.GetProgramParams(p);
        EXPECT_EQ(v[52], static_cast<float>(spectrum->GetRootKey() + 60)) << p << " " << source;
        EXPECT_EQ(v[53], static_cast<float>(spectrum->GetFineTune() + 50)) << p << " " << source;
    }
}
