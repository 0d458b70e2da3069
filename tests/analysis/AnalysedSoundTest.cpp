// What the sample analyser makes of sounds whose content is known: tones of a few harmonics, pure
// sines and a vibrato tone give exactly their partials and their root keys, and short notes
// rendered from a General MIDI sound font give their root keys and the spectra written before.
#include "AnalysisFixture.h"
#include "analysis/SMSAnalyzer.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "common/sys/GlobalData.h"
#include "plugin/VSTProgram.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kSlice = 10;

// A tone of `harmonics` harmonics of f0 at 1/k amplitude, its pitch swung by `vibrato` (a fraction
// of f0) at 5 Hz, as a 16-bit WAV of `seconds`.
void WriteTone(const std::string& path, double f0, int harmonics, double vibrato, double seconds)
{
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * f0 * (1.0 + vibrato * std::sin(2 * kPi * 5.0 * t)) / kRate;
        double v = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            v += 0.25 / k * std::sin(k * phase);
        samples[i] = static_cast<float>(v);
    }
    analysistest::WriteWav(path, samples, 1, SF_FORMAT_PCM_16, kRate);
}

// Cents from A4 that the part took: 100 per root-key semitone plus the fine tune.
int PartCents(const CResynator& part)
{
    return 100 * part.GetRootKey() + part.GetFineTune();
}

class AnalysedSound : public analysistest::PartFixture
{
protected:
    // The whole analysis of a sound type (the second pass included) imported into part 0.
    bool Analyse(int soundType, const std::string& path)
    {
        auto analyzer = std::make_unique<CSMSAnalyzer>();
        analyzer->SetSoundType(soundType);
        mDialogs.QueueChoice(path);
        if (!analyzer->Start(kSlice))
            return false;
        while (analyzer->ProcessSlice()) { }
        if (analyzer->StartSecondPass(kSlice))
            while (analyzer->ProcessSlice()) { }
        analyzer->ImportResult(*mPi, 0);
        return analyzer->IsFinished() && Part().HasData();
    }

    // Each slot's loudest level over the middle half of the frames, in dB below the loudest slot
    // (a part's levels are hundredths of decibels below its loudest cell; -100 dB is silence).
    std::vector<double> SlotLevels() const
    {
        const CResynator& part = Part();
        const int frames = part.GetFrameCount();
        std::vector<double> level(static_cast<size_t>(part.GetPartialCount()), -100.0);
        for (int slot = 1; slot < part.GetPartialCount(); ++slot)
            for (int f = frames / 4; f < 3 * frames / 4; ++f)
                level[static_cast<size_t>(slot)] = std::max(level[static_cast<size_t>(slot)],
                                                            100.0 * part.GetPartialLevel(slot, f));
        const double loudest = *std::max_element(level.begin(), level.end());
        for (double& l : level)
            l -= loudest;
        return level;
    }
};
} // namespace

// The harmonic analyses (Harmonic I in one pass, Harmonic II in two) give a tone exactly its
// harmonics: every slot up to the last harmonic sounds, no slot beyond it does (a peak fills only
// the slot of the harmonic nearest to it, so the last harmonic is not copied into the next ones),
// and the root key is the tone's pitch. A pure sine is its own fundamental.
TEST_F(AnalysedSound, TonesGiveExactlyTheirHarmonicsAndTheirPitch)
{
    struct Tone
    {
        const char* name;
        double f0;
        int harmonics;
        double vibrato;
        int cents; // from A4
    };
    const Tone tones[] = {
        {"five", 220.0, 5, 0.0, -1200},    {"eight", 261.63, 8, 0.0, -900},
        {"thirty", 220.0, 30, 0.0, -1200}, {"sine220", 220.0, 1, 0.0, -1200},
        {"sine440", 440.0, 1, 0.0, 0},     {"vibrato", 196.0, 8, 0.01, -1400},
    };
    for (const Tone& tone : tones) {
        const std::string path = mSounds + tone.name + ".wav";
        WriteTone(path, tone.f0, tone.harmonics, tone.vibrato, 1.0);
        for (int type : {CSMSAnalyzer::kHarmonicI, CSMSAnalyzer::kHarmonicII}) {
            SCOPED_TRACE(std::string(tone.name) + " type " + std::to_string(type));
            ASSERT_TRUE(Analyse(type, path));
            EXPECT_NEAR(PartCents(Part()), tone.cents, 10);
            const std::vector<double> level = SlotLevels();
            ASSERT_GT(static_cast<int>(level.size()), tone.harmonics + 1);
            for (int slot = 1; slot <= tone.harmonics; ++slot)
                EXPECT_GT(level[static_cast<size_t>(slot)], -45.0) << "harmonic " << slot;
            // A copied harmonic sounds at its own level (-14 to -30 dB here); what the vibrato's
            // sweep smears into the spectrum stays below -50 dB.
            for (size_t slot = static_cast<size_t>(tone.harmonics) + 1; slot < level.size(); ++slot)
                EXPECT_LT(level[slot], -50.0) << "slot " << slot << " beyond the last harmonic";
        }
    }
}

// The other sound types find a pure sine's pitch too, where the fundamental search once climbed to
// its lowest divisor (about 34 Hz) and the part sounded three and a half octaves low.
TEST_F(AnalysedSound, PureSineIsItsOwnFundamentalForEverySoundType)
{
    for (const double hz : {220.0, 440.0}) {
        const std::string path = mSounds + "sine" + std::to_string(static_cast<int>(hz)) + ".wav";
        WriteTone(path, hz, 1, 0.0, 1.0);
        for (int type : {1, 2, 4, 5, 6}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, type " + std::to_string(type));
            ASSERT_TRUE(Analyse(type, path));
            EXPECT_NEAR(PartCents(Part()), 1200.0 * std::log2(hz / 440.0), 10);
        }
    }
}

// Notes rendered from a General MIDI sound font (tests/analysis/notes, made by
// tools/render_notes.py): a choir "aah", a clarinet with its weak even harmonics and a vibraphone
// whose partials are not harmonic. Each note is its own test, analysed once with the own partial
// tracker (type 4) and once with Harmonic II; each analysis gives the note's root key within a
// semitone, and the spectrum file it writes matches the reference file written by an earlier
// build (tests/analysis/notes/reference), partial by partial: the same frames and slots, levels
// within 0.01 dB and, where a partial sounds above -80 dB, frequencies within 0.01 cent. A change
// of the transforms may change their rounding, not the analysis. With
// TESSARAN_WRITE_ANALYSIS_REFERENCES set, the test writes the references instead.
namespace {
struct CommittedNote
{
    const char* file;
    int key; // MIDI key it was played on
};

void PrintTo(const CommittedNote& note, std::ostream* out)
{
    *out << note.file;
}

const CommittedNote kCommittedNotes[] = {
    {"choir60.wav", 60}, {"clarinet58.wav", 58}, {"vibes60.wav", 60}};

class AnalysedCommittedNote : public AnalysedSound,
                              public ::testing::WithParamInterface<CommittedNote>
{ };
} // namespace

TEST_P(AnalysedCommittedNote, GivesItsRootKeyAndItsReferenceSpectra)
{
    const std::string notes = std::string(TESSARAN_SOURCE_DIR) + "/tests/analysis/notes/";
    const bool write = std::getenv("TESSARAN_WRITE_ANALYSIS_REFERENCES") != nullptr;
    struct Case
    {
        int type;
        const char* folder; // where the import writes the type's file, below the data folder
    };
    const Case cases[] = {{CSMSAnalyzer::kPartialTracks, "Data/"},
                          {CSMSAnalyzer::kHarmonicII, "Data/User/"}};
    const CommittedNote& note = GetParam();
    // Copied beside the data folder: the analysis name comes from the file name.
    const std::string path = mSounds + note.file;
    fs::copy_file(notes + note.file, path, fs::copy_options::overwrite_existing);
    for (const Case& c : cases) {
        const std::string reference =
            notes + "reference/" + note.file + ".type" + std::to_string(c.type) + ".ord";
        SCOPED_TRACE(reference);
        ASSERT_TRUE(Analyse(c.type, path));
        EXPECT_NEAR(PartCents(Part()), 100 * (note.key - 69), 100);
        const std::string written = mFolder.DataFolder() + c.folder + note.file + ".ord";
        ASSERT_TRUE(fs::exists(written));
        if (write) {
            fs::create_directories(notes + "reference");
            fs::copy_file(written, reference, fs::copy_options::overwrite_existing);
            continue;
        }
        fs::copy_file(written, mFolder.DataFolder() + "Data/now.ord",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(reference, mFolder.DataFolder() + "Data/then.ord",
                      fs::copy_options::overwrite_existing);
        CResynator now;
        CResynator then;
        ASSERT_TRUE(LoadSpectrumFile(now, "now.ord"));
        ASSERT_TRUE(LoadSpectrumFile(then, "then.ord"));
        ASSERT_EQ(now.GetFrameCount(), then.GetFrameCount());
        ASSERT_EQ(now.GetPartialCount(), then.GetPartialCount());
        int compared = 0;
        for (int slot = 1; slot < now.GetPartialCount(); ++slot)
            for (int f = 0; f < now.GetFrameCount(); ++f) {
                // Levels are hundredths of decibels below the loudest cell.
                const double a = 100.0 * now.GetPartialLevel(slot, f);
                const double b = 100.0 * then.GetPartialLevel(slot, f);
                ASSERT_NEAR(a, b, 0.01) << "slot " << slot << " frame " << f;
                const double fa = now.GetPartialFrequency(slot, f);
                const double fb = then.GetPartialFrequency(slot, f);
                if (b <= -80.0 || !(fa > 0.0 && fb > 0.0)) {
                    ASSERT_EQ(fa > 0.0, fb > 0.0) << "slot " << slot << " frame " << f;
                    continue;
                }
                ASSERT_NEAR(1200.0 * std::log2(fa / fb), 0.0, 0.01)
                    << "slot " << slot << " frame " << f << ": " << fa << " Hz, was " << fb;
                ++compared;
            }
        EXPECT_GT(compared, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Notes, AnalysedCommittedNote, ::testing::ValuesIn(kCommittedNotes),
                         [](const ::testing::TestParamInfo<CommittedNote>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });
