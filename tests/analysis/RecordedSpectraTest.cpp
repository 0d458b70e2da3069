// The spectra the build analyses from recorded instrument notes (data/recordings into
// Data/Recorded): each reads back with its note's pitch, a harmonic analysis has its partials at
// the note's harmonics, the marimba's free partials lie where the recording's spectrum peaks,
// and analysing a recording again gives the build's bytes.
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "support/AudioMeasure.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Recording
{
    const char* name; // data/recordings/<name>.wav, Data/Recorded/<name>.ord
    int key;          // the MIDI key it was played on
    int soundType;    // what the build analysed it as: 5 Harmonic II, 4 the own partial tracker
};

// The data build's list (data/CMakeLists.txt).
const Recording kRecordings[] = {
    {"Piano", 60, 5},   {"NylonGuitar", 55, 5}, {"Violin", 67, 5},  {"Flute", 67, 5},
    {"Trumpet", 65, 5}, {"Choir", 60, 5},       {"Marimba", 72, 4}, {"FingerBass", 40, 5},
};

double HzOfKey(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

double Cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

std::vector<char> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A partial's loudest level (dB below the spectrum's loudest cell), its energy (the sum of its
// power over the frames) and its median frequency over the frames where it sounds within 20 dB of
// its loudest.
struct PartialSummary
{
    int slot = 0;
    double peakDb = -100.0;
    double energy = 0.0;
    double hz = 0.0;
};

PartialSummary Summarise(CResynator& r, int slot)
{
    PartialSummary s;
    s.slot = slot;
    for (int f = 0; f < r.GetFrameCount(); ++f) {
        const double db = 100.0 * r.GetPartialLevel(slot, f);
        s.peakDb = std::max(s.peakDb, db);
        s.energy += std::pow(10.0, db / 10.0);
    }
    std::vector<double> hz;
    for (int f = 0; f < r.GetFrameCount(); ++f)
        if (100.0 * r.GetPartialLevel(slot, f) > s.peakDb - 20.0)
            hz.push_back(r.GetPartialFrequency(slot, f));
    if (!hz.empty()) {
        std::nth_element(hz.begin(), hz.begin() + static_cast<long>(hz.size() / 2), hz.end());
        s.hz = hz[hz.size() / 2];
    }
    return s;
}

// Magnitudes (dB) of a Hann-windowed, zero-padded FFT of `size` points (a power of two) of the
// samples from `start`; bin i is i * rate / size Hz.
std::vector<double> SpectrumDb(const std::vector<float>& samples, size_t start, size_t length,
                               size_t size)
{
    std::vector<std::complex<double>> x(size);
    for (size_t i = 0; i < length && start + i < samples.size(); ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(length));
        x[i] = w * samples[start + i];
    }
    for (size_t i = 1, j = 0; i < size; ++i) {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < size; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = x[i + k];
                const std::complex<double> v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<double> db(size / 2);
    for (size_t i = 0; i < db.size(); ++i)
        db[i] = 20.0 * std::log10(std::abs(x[i]) + 1e-12);
    return db;
}

// The build's recorded spectra and their licence, copied into a fresh data folder.
class RecordedSpectra : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path from = fs::path(TESSARAN_DATA_BUILD_DIR) / "Data" / "Recorded";
        ASSERT_TRUE(fs::is_directory(from)) << from;
        const fs::path to = fs::path(mFolder.DataFolder()) / "Data" / "Recorded";
        fs::create_directories(to);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // The recording's spectrum read back under the name programs store.
    std::unique_ptr<CResynator> Read(const Recording& rec)
    {
        auto r = std::make_unique<CResynator>();
        const std::string name = std::string("Recorded\\") + rec.name + ".ord";
        if (!LoadSpectrumFile(*r, name.c_str()) || !r->HasData())
            return nullptr;
        return r;
    }

    TempDataFolder mFolder;
};
} // namespace

// Every recorded spectrum reads back under its stored name with a good length of frames and
// the pitch of the note it was played on as its own tuning (root key and fine tune).
TEST_F(RecordedSpectra, EverySpectrumReadsBackWithItsNotesPitch)
{
    for (const Recording& rec : kRecordings) {
        SCOPED_TRACE(rec.name);
        auto r = Read(rec);
        ASSERT_NE(r, nullptr);
        EXPECT_GT(r->GetFrameCount() * r->GetFrameDuration(), 1.5);
        EXPECT_GT(r->GetPartialCount(), 8);
        const int cents = 100 * r->GetRootKey() + r->GetFineTune();
        EXPECT_NEAR(cents, 100 * (rec.key - 69), 25);
    }
}

// The editor's analysis browser lists every file under Data/, so the recorded folder holds only
// spectra that load: each file in it is one of the build's recordings and reads back under its
// stored name. The recordings' licence and README ship with the data, outside Data/.
TEST_F(RecordedSpectra, DataHoldsOnlySpectraAndTheLicenceShipsOutsideIt)
{
    const fs::path recorded = fs::path(mFolder.DataFolder()) / "Data" / "Recorded";
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(recorded)) {
        const std::string file = entry.path().filename().string();
        SCOPED_TRACE(file);
        ASSERT_TRUE(entry.is_regular_file());
        ++files;
        const auto rec =
            std::find_if(std::begin(kRecordings), std::end(kRecordings),
                         [&](const Recording& r) { return file == r.name + std::string(".ord"); });
        ASSERT_NE(rec, std::end(kRecordings)) << "not a recorded spectrum";
        EXPECT_NE(Read(*rec), nullptr);
    }
    EXPECT_EQ(files, std::size(kRecordings));

    const fs::path licences = fs::path(TESSARAN_DATA_BUILD_DIR) / "Licences";
    const auto copying = Bytes(licences / "Recordings-COPYING");
    EXPECT_NE(std::string(copying.begin(), copying.end()).find("MIT license"), std::string::npos);
    const auto readme = Bytes(licences / "Recordings-README");
    EXPECT_NE(std::string(readme.begin(), readme.end()).find("COPYING"), std::string::npos);
}

// A harmonic analysis keeps harmonic k in slot k: every slot that sounds within 40 dB of the
// loudest, among the first twelve, lies at k times the note's frequency within a quarter of
// a semitone (the choir's voices spread around each harmonic by up to a fifth), and the lowest
// harmonics sound.
TEST_F(RecordedSpectra, HarmonicSpectraHaveTheirPartialsAtTheNotesHarmonics)
{
    for (const Recording& rec : kRecordings) {
        if (rec.soundType != 5)
            continue;
        SCOPED_TRACE(rec.name);
        auto r = Read(rec);
        ASSERT_NE(r, nullptr);
        const double f0 = HzOfKey(rec.key);
        int sounding = 0;
        for (int k = 1; k <= 12 && k < r->GetPartialCount(); ++k) {
            const PartialSummary s = Summarise(*r, k);
            if (s.peakDb < -40.0)
                continue;
            ++sounding;
            const double off = Cents(s.hz, k * f0);
            EXPECT_NEAR(off, 0.0, 25.0) << "harmonic " << k << " at " << s.hz << " Hz";
        }
        EXPECT_GE(sounding, 4);
    }
}

// A complex analysis keeps free partials: the marimba's strongest ones (its fundamental and the
// bar's fourth partial) each lie on a peak of the recording's own spectrum (a Hann-windowed FFT
// of its first half second), within 1 %, and the recording's strongest peak is among them.
TEST_F(RecordedSpectra, ComplexSpectrumHasItsStrongestPartialsWhereTheRecordingPeaks)
{
    for (const Recording& rec : kRecordings) {
        if (rec.soundType == 5)
            continue;
        SCOPED_TRACE(rec.name);
        auto r = Read(rec);
        ASSERT_NE(r, nullptr);
        StereoAudio wav;
        std::string error;
        ASSERT_TRUE(ReadWavFile(
            std::string(TESSARAN_SOURCE_DIR) + "/data/recordings/" + rec.name + ".wav", wav, error))
            << error;
        constexpr size_t kSize = 32768;
        const std::vector<double> db =
            SpectrumDb(wav.left, 0, static_cast<size_t>(0.5 * wav.sampleRate), kSize);
        const double binHz = static_cast<double>(wav.sampleRate) / kSize;
        const auto loudestBin =
            static_cast<size_t>(std::max_element(db.begin() + 1, db.end()) - db.begin());
        const double loudestHz = static_cast<double>(loudestBin) * binHz;

        std::vector<PartialSummary> partials;
        for (int slot = 1; slot < r->GetPartialCount(); ++slot)
            partials.push_back(Summarise(*r, slot));
        std::sort(partials.begin(), partials.end(),
                  [](const auto& a, const auto& b) { return a.energy > b.energy; });
        // The partials that carry the sound: energy within 25 dB of the strongest's. The weaker
        // ones are mostly the strike's short tracks, which a window over half a second smears.
        const double strongest = partials.front().energy;
        partials.erase(std::find_if(partials.begin(), partials.end(),
                                    [&](const auto& p) { return p.energy < 0.003 * strongest; }),
                       partials.end());
        EXPECT_GE(partials.size(), 2u);
        bool loudestFound = false;
        for (const PartialSummary& p : partials) {
            // The strongest bin within 1 % of the partial is a local maximum of the spectrum,
            // not a flank of a peak elsewhere, and stands within 30 dB of the loudest.
            const auto lo = static_cast<size_t>(p.hz * 0.99 / binHz);
            const auto hi = static_cast<size_t>(p.hz * 1.01 / binHz) + 1;
            ASSERT_LT(hi + 1, db.size());
            const auto peak =
                static_cast<size_t>(std::max_element(db.begin() + static_cast<long>(lo),
                                                     db.begin() + static_cast<long>(hi) + 1) -
                                    db.begin());
            EXPECT_TRUE(peak > lo && peak < hi) << "slot " << p.slot << " at " << p.hz << " Hz";
            EXPECT_GT(db[peak], db[loudestBin] - 30.0) << "slot " << p.slot;
            loudestFound = loudestFound || std::fabs(p.hz / loudestHz - 1.0) < 0.01;
        }
        EXPECT_TRUE(loudestFound) << "the recording peaks at " << loudestHz << " Hz";
    }
}

// The analysis is reproducible: our analyser tool run again on a harmonic and on the complex
// recording, as the build runs it, writes the build's bytes.
TEST(RecordedSpectraTool, AnalysingAgainGivesTheSameBytes)
{
    const fs::path root =
        fs::temp_directory_path() / ("tessaran-recorded-" + std::to_string(::getpid()));
    for (const Recording& rec : kRecordings) {
        if (std::string(rec.name) != "Violin" && std::string(rec.name) != "Marimba")
            continue;
        const fs::path out = root / (std::string(rec.name) + ".ord");
        const std::string command = "env XDG_DATA_HOME=\"" + (root / "data").string() +
                                    "\" XDG_CONFIG_HOME=\"" + (root / "config").string() + "\" \"" +
                                    TESSARAN_BUILD_DIR + "/tool_analyse_sample\" --type " +
                                    std::to_string(rec.soundType) + " \"" + TESSARAN_SOURCE_DIR +
                                    "/data/recordings/" + rec.name + ".wav\" \"" + out.string() +
                                    "\" > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto built = Bytes(fs::path(TESSARAN_DATA_BUILD_DIR) / "Data/Recorded" /
                                 (std::string(rec.name) + ".ord"));
        EXPECT_FALSE(built.empty()) << rec.name;
        EXPECT_TRUE(built == Bytes(out)) << rec.name;
    }
    fs::remove_all(root);
}
