// Every factory program keeps its level whatever the host's sample rate: a few notes rendered at
// 22.05, 96 and 192 kHz are within 1 dB of the same notes at 44.1 kHz. Each rate and range of
// programs is its own test, so the renders run side by side; a failure prints the table of every
// program that is off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuiltData.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {
constexpr double kHeldSeconds = 0.25;
constexpr double kTailSeconds = 0.25;
// Every sample costs many times more under the sanitizers: there every fourth program is measured
// (the same notes, so the levels are the plain build's).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kProgramStep = 4;
#else
constexpr int kProgramStep = 1;
#endif
// Each note in an instance of its own: partials of two voices on one frequency (an octave's
// second harmonic and the upper note, or a long release under the next note) add by their chance
// phases, which would blur the measure.
constexpr int kNotes[] = {48, 64, 72};
constexpr int kBlock = 128;
constexpr int kProgramsPerRange = 32;
// Closest to the bound: the Bright Lead family at 22.05 kHz (-0.97 dB: its partials above
// 11,025 Hz, which that rate cannot play) and Dark Pad Hall at 22.05 kHz (+1.00 dB). The hall's
// line lengths are primes near the same time at each rate, a few samples apart, so one note's
// partials fall differently among the network's narrow modes: single notes of the Hall programs
// differ by up to 4 dB between rates, the mean of the three notes by at most 1 dB.
constexpr double kToleranceDb = 1.0;

struct Case
{
    float rate;
    int firstProgram;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.rate << " Hz from program " << c.firstProgram;
}

// The sum of squares of one note, held and released, in a fresh instance at the given rate (both
// channels), and the frames rendered.
double NoteEnergy(int program, float rate, int key, std::string& name, int& frames)
{
    TestSynth synth;
    EXPECT_TRUE(synth.Open(rate, kBlock));
    synth.SetProgram(program);
    char text[kVstMaxProgNameLen + 1] = {};
    synth.Dispatch(effGetProgramName, 0, 0, text);
    name = text;
    const int heldBlocks = static_cast<int>(std::lround(kHeldSeconds * rate / kBlock));
    const int blocks = heldBlocks + static_cast<int>(std::lround(kTailSeconds * rate / kBlock));
    synth.SendNotes(0x90, {key}, 110);
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b) {
        if (b == heldBlocks)
            synth.SendNotes(0x80, {key}, 0);
        synth.RenderBlock(kBlock);
        for (int f = 0; f < kBlock; ++f) {
            const double l = synth.Left()[static_cast<size_t>(f)];
            const double r = synth.Right()[static_cast<size_t>(f)];
            sum += l * l + r * r;
        }
    }
    frames = blocks * kBlock;
    return sum;
}

// The program's level at the given rate in dB of full scale: the mean power of its notes.
double Level(int program, float rate, std::string& name)
{
    double sum = 0.0;
    double samples = 0.0;
    for (int key : kNotes) {
        int frames = 0;
        sum += NoteEnergy(program, rate, key, name, frames);
        samples += 2.0 * frames;
    }
    return 10.0 * std::log10(sum / samples);
}

class FactoryLevelAcrossRates : public ::testing::TestWithParam<Case>
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(InstallBuiltData(mFolder.DataFolder(), error)) << error;
    }

private:
    TempDataFolder mFolder;
};
} // namespace

TEST_P(FactoryLevelAcrossRates, ProgramsKeepTheirLevel)
{
    const Case c = GetParam();
    std::ostringstream offenders;
    double worst = 0.0;
    int count = 0;
    for (int p = c.firstProgram; p < c.firstProgram + kProgramsPerRange; p += kProgramStep) {
        std::string name;
        const double reference = Level(p, 44100.0f, name);
        const double level = Level(p, c.rate, name);
        const double offset = level - reference;
        if (!(std::fabs(offset) <= kToleranceDb)) {
            char line[160];
            std::snprintf(line, sizeof(line), "  %3d %-24s %8.2f dB at 44.1 kHz %8.2f dB %+7.2f\n",
                          p, ("\"" + name + "\"").c_str(), reference, level, offset);
            offenders << line;
            ++count;
            if (!(std::fabs(offset) <= std::fabs(worst)))
                worst = offset;
        }
    }
    EXPECT_EQ(count, 0) << count << " programs more than " << kToleranceDb << " dB off at "
                        << c.rate << " Hz (worst " << worst << " dB):\n"
                        << offenders.str();
}

namespace {
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (float rate : {22050.0f, 96000.0f, 192000.0f})
        for (int first = 0; first < 128; first += kProgramsPerRange)
            cases.push_back({rate, first});
    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(FactoryBank, FactoryLevelAcrossRates, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "At" + std::to_string(static_cast<int>(info.param.rate)) +
                                    "Programs" + std::to_string(info.param.firstProgram) + "To" +
                                    std::to_string(info.param.firstProgram + kProgramsPerRange - 1);
                         });
