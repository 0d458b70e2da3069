// Every factory program keeps its level whatever the host's sample rate: a few notes rendered at
// 22.05, 96 and 192 kHz are within 1 dB of the same notes at 44.1 kHz. Each range of programs is
// its own test, so the renders run side by side; a failure prints, for each rate, the table of
// every program that is off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>

#include "support/BuiltDataTest.h"
#include "support/SanitizedBuild.h"
#include "support/TestSynth.h"

namespace {
constexpr double kLevelHeldSeconds = 0.25;
constexpr double kLevelTailSeconds = 0.25;
// Every sample costs many times more under the sanitizers: there every fourth program is measured
// (the same notes, so the levels are the plain build's).
constexpr int kProgramStep = kSanitizedBuild ? 4 : 1;
// Each note alone: partials of two voices on one frequency (an octave's second harmonic and the
// upper note, or a long release under the next note) add by their chance phases, which would blur
// the measure.
constexpr int kNotes[] = {48, 64, 72};
constexpr float kRates[] = {22050.0f, 96000.0f, 192000.0f};
constexpr int kLevelBlock = 128;
constexpr int kProgramsPerRange = 16;
// Closest to the bound: the Bright Lead family at 22.05 kHz (-0.97 dB: its partials above
// 11,025 Hz, which that rate cannot play) and Dark Pad Hall at 22.05 kHz (+1.00 dB). The hall's
// line lengths are primes near the same time at each rate, a few samples apart, so one note's
// partials fall differently among the network's narrow modes: single notes of the Hall programs
// differ by up to 4 dB between rates, the mean of the three notes by at most 1 dB.
constexpr double kToleranceDb = 1.0;

// The sum of squares of one note, held and released (both channels), and the frames rendered.
double NoteEnergy(TestSynth& synth, float rate, int key, int& frames)
{
    const int heldBlocks = static_cast<int>(std::lround(kLevelHeldSeconds * rate / kLevelBlock));
    const int blocks =
        heldBlocks + static_cast<int>(std::lround(kLevelTailSeconds * rate / kLevelBlock));
    synth.SendNotes(0x90, {key}, 110);
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b) {
        if (b == heldBlocks)
            synth.SendNotes(0x80, {key}, 0);
        synth.RenderBlock(kLevelBlock);
        for (int f = 0; f < kLevelBlock; ++f) {
            const double l = synth.Left()[static_cast<size_t>(f)];
            const double r = synth.Right()[static_cast<size_t>(f)];
            sum += l * l + r * r;
        }
    }
    frames = blocks * kLevelBlock;
    return sum;
}

// The program's level at the given rate in dB of full scale: the mean power of its notes, played
// one after another in one instance at the rate. Between the notes the instance is suspended and
// resumed, which stops every voice, clears every effect's lines and seeds the generators again:
// each note sounds as in a fresh instance, to the last bit.
double Level(int program, float rate, std::string& name)
{
    TestSynth synth;
    EXPECT_TRUE(synth.Open(rate, kLevelBlock));
    synth.SetProgram(program);
    char text[kVstMaxProgNameLen + 1] = {};
    synth.Dispatch(effGetProgramName, 0, 0, text);
    name = text;
    double sum = 0.0;
    double samples = 0.0;
    for (int key : kNotes) {
        if (key != kNotes[0]) {
            synth.Suspend();
            synth.Resume();
        }
        int frames = 0;
        sum += NoteEnergy(synth, rate, key, frames);
        samples += 2.0 * frames;
    }
    return 10.0 * std::log10(sum / samples);
}

class FactoryLevelAcrossRates : public BuiltDataTest, public ::testing::WithParamInterface<int>
{ };
} // namespace

TEST_P(FactoryLevelAcrossRates, ProgramsKeepTheirLevel)
{
    // The 44.1 kHz level of each program is rendered once and compared at every other rate.
    const int first = GetParam();
    constexpr size_t kRateCount = std::size(kRates);
    std::ostringstream offenders[kRateCount];
    double worst[kRateCount] = {};
    int count[kRateCount] = {};
    for (int p = first; p < first + kProgramsPerRange; p += kProgramStep) {
        std::string name;
        const double reference = Level(p, 44100.0f, name);
        for (size_t r = 0; r < kRateCount; ++r) {
            const double level = Level(p, kRates[r], name);
            const double offset = level - reference;
            if (!(std::fabs(offset) <= kToleranceDb)) {
                char line[160];
                std::snprintf(line, sizeof(line),
                              "  %3d %-24s %8.2f dB at 44.1 kHz %8.2f dB %+7.2f\n", p,
                              ("\"" + name + "\"").c_str(), reference, level, offset);
                offenders[r] << line;
                ++count[r];
                if (!(std::fabs(offset) <= std::fabs(worst[r])))
                    worst[r] = offset;
            }
        }
    }
    for (size_t r = 0; r < kRateCount; ++r)
        EXPECT_EQ(count[r], 0) << count[r] << " programs more than " << kToleranceDb
                               << " dB off at " << kRates[r] << " Hz (worst " << worst[r]
                               << " dB):\n"
                               << offenders[r].str();
}

INSTANTIATE_TEST_SUITE_P(FactoryBank, FactoryLevelAcrossRates,
                         ::testing::Range(0, 128, kProgramsPerRange),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Programs" + std::to_string(info.param) + "To" +
                                    std::to_string(info.param + kProgramsPerRange - 1);
                         });
