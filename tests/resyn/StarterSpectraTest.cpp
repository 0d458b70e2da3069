// The spectra the build makes from code: present in the build's data folder, readable, and with
// the characters they are meant to have.
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kSpectra[] = {"Other\\_init.ord",     "Other\\Bright.ord",  "Pads\\WarmPad.ord",
                                "Bells\\GlassBell.ord", "Bass\\DeepBass.ord", "Noise\\Wind.ord"};

std::string Native(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::vector<char> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Copies the build's spectra into the temporary data folder.
class StarterSpectra : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kSpectra) {
            const fs::path from = fs::path(TESSARAN_DATA_BUILD_DIR) / "Data" / Native(name);
            ASSERT_TRUE(fs::exists(from)) << from;
            const fs::path to = fs::path(mFolder.DataFolder()) / "Data" / Native(name);
            fs::create_directories(to.parent_path());
            fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        }
    }
    TempDataFolder mFolder;
};

// Largest change of a slot's level and pitch between any two frames.
struct Motion
{
    double level = 0.0;
    double pitch = 0.0;
};
Motion MotionOf(const CResynator& r, int slot)
{
    Motion m;
    for (int f = 1; f < r.GetFrameCount(); ++f) {
        m.level =
            std::max<double>(m.level, std::fabs(r.GetLevelRow(f)[slot] - r.GetLevelRow(1)[slot]));
        m.pitch =
            std::max<double>(m.pitch, std::fabs(r.GetPitchRow(f)[slot] - r.GetPitchRow(1)[slot]));
    }
    return m;
}

} // namespace

TEST_F(StarterSpectra, EveryFileReadsBack)
{
    // Each file reads as a current-version data set with normalised partials and a residual.
    for (const char* name : kSpectra) {
        CResynator r;
        ReadSpectrumFile(r, name);
        ASSERT_TRUE(r.HasData()) << name;
        EXPECT_STREQ(r.GetName(), name);
        EXPECT_GE(r.GetFrameCount(), 100) << name;
        EXPECT_GE(r.GetPartialCount(), 20) << name;
        EXPECT_EQ(r.GetFFTSize(), 512) << name;
        EXPECT_EQ(r.GetSampleRate(), 44100.0f) << name;
        // Normalised: the loudest cell lies within a few dB of full scale (the rest of its frame
        // takes the remaining headroom).
        float loudest = -2.0f;
        double residual = 0.0;
        for (int f = 0; f < r.GetFrameCount(); ++f) {
            for (int k = 1; k < r.GetPartialCount(); ++k)
                loudest = std::max(loudest, r.GetLevelRow(f)[k]);
            for (int b = 0; b < 256; ++b)
                residual += r.GetResidualValue(b, f);
        }
        EXPECT_GT(loudest, -0.35f) << name;
        EXPECT_LE(loudest, 0.0f) << name;
        EXPECT_GT(residual, 0.0) << name;
    }
}

TEST_F(StarterSpectra, StarterToneIsAMovingHarmonicToneOnTheDefaultTuning)
{
    // The default program's tone: harmonic, on the tuning the built-in default program stores
    // (sample key 18 and fine tune 98: root key -42, +48 cents, a 40 Hz fundamental), so that
    // program plays every key at its own pitch; partial levels, pitches and the residual all
    // change over its frames, and the last frame is steady.
    CResynator r;
    ReadSpectrumFile(r, "Other\\_init.ord");
    ASSERT_TRUE(r.HasData());
    EXPECT_EQ(r.GetRootKey(), -42);
    EXPECT_EQ(r.GetFineTune(), 48);
    EXPECT_GE(r.GetPartialCount(), 40);
    const int last = r.GetFrameCount() - 1;
    for (int k = 2; k < 20; ++k)
        EXPECT_NEAR(r.GetPartialFrequency(k, last) / r.GetPartialFrequency(1, last), k, 0.01 * k)
            << k;
    EXPECT_NEAR(r.GetPartialFrequency(1, last), 40.0, 0.15);
    // Many partials sound at once, and their balance changes over time.
    int sounding = 0;
    for (int k = 1; k < r.GetPartialCount(); ++k)
        sounding += r.GetLevelRow(last)[k] > -0.6f;
    EXPECT_GE(sounding, 20);
    EXPECT_GT(MotionOf(r, 10).level, 0.05);
    EXPECT_GT(MotionOf(r, 1).pitch, 0.0005); // vibrato and attack scoop: over a tenth of a semitone
    double early = 0.0, late = 0.0;
    for (int b = 0; b < 256; ++b) {
        early += r.GetResidualValue(b, 2);
        late += r.GetResidualValue(b, last);
    }
    EXPECT_GT(early, 3.0 * late);
    EXPECT_GT(late, 0.0);
}

TEST_F(StarterSpectra, CharactersDiffer)
{
    // The bell is inharmonic; the bright tone carries far more upper partials than the pad.
    CResynator bell, bright, pad;
    ReadSpectrumFile(bell, "Bells\\GlassBell.ord");
    ReadSpectrumFile(bright, "Other\\Bright.ord");
    ReadSpectrumFile(pad, "Pads\\WarmPad.ord");
    ASSERT_TRUE(bell.HasData() && bright.HasData() && pad.HasData());
    const int f = 20;
    int offGrid = 0;
    const double f0 = bell.GetPartialFrequency(1, f);
    for (int k = 1; k < bell.GetPartialCount(); ++k) {
        const double ratio = bell.GetPartialFrequency(k, f) / f0;
        offGrid += std::fabs(ratio - std::round(ratio)) > 0.05;
    }
    EXPECT_GE(offGrid, 8);
    auto energyAbove = [](CResynator& r, int frame, double hz) {
        double above = 0.0, all = 0.0;
        for (int k = 1; k < r.GetPartialCount(); ++k) {
            const double a = std::pow(10.0, 10.0 * r.GetPartialLevel(k, frame));
            all += a;
            if (r.GetPartialFrequency(k, frame) > hz)
                above += a;
        }
        return above / all;
    };
    const double brightShare = energyAbove(bright, 50, 1000.0);
    const double padShare = energyAbove(pad, 100, 1000.0);
    EXPECT_GT(brightShare, 0.05);
    EXPECT_GT(brightShare, 20.0 * padShare) << padShare;
}

TEST(StarterSpectraTool, OutputIsReproducible)
{
    // Running the tool again gives the same bytes as the build's data.
    const fs::path root =
        fs::temp_directory_path() / ("tessaran-spectra-" + std::to_string(::getpid()));
    const std::string command = std::string(TESSARAN_BUILD_DIR) + "/tool_make_spectra \"" +
                                (root / "out").string() + "\" \"" + (root / "stage").string() +
                                "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : kSpectra) {
        const auto built = Bytes(fs::path(TESSARAN_DATA_BUILD_DIR) / "Data" / Native(name));
        const auto again = Bytes(root / "out" / "Data" / Native(name));
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(built, again) << name;
    }
    fs::remove_all(root);
}
