// Pictures read as spectrograms: levels and residual floors of white and black pictures, which
// pixel feeds which frame and slot, the kept frame duration, refused files, the bitmap dialog,
// and the image import of the plug-in that writes the result and tunes the program.
#include "BmpBytes.h"

#include "common/sys/OSFile.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"
#include "support/OpenSynthTest.h"
#include "support/ScriptedDialogs.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// -log10(sqrt(n)) / 5: the level n equally loud slots get from the normalisation.
double SharedLevel(int n)
{
    return -std::log10(std::sqrt(double(n))) / 5.0;
}

class BitmapImport : public ::testing::Test
{
protected:
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = mFolder.Root() + "/" + name;
        WriteFile(path, bytes);
        return path;
    }
    bool Import(CResynator& set, const std::vector<uint8_t>& bytes, const char* title = "Sky")
    {
        OSFile file;
        EXPECT_TRUE(file.Open(Put("picture.bmp", bytes), "rb"));
        return set.ImportBitmap(title, file);
    }

    TempDataFolder mFolder;
};

} // namespace

TEST_F(BitmapImport, WhiteAndBlackPicturesGiveEqualLevelsAndTheirResidualFloors)
{
    // Every slot of both ends up at -0.27084 after normalising; the residual tells them apart:
    // 1 (white) or 1e-5 (black) in the bins the 40 Hz harmonics reach (0..237 at 44000 Hz) and
    // the -120 dB floor above them.
    struct Case
    {
        uint8_t grey;
        double reached;
    };
    for (const Case c : {Case{255, 1.0}, Case{0, 1e-5}}) {
        SCOPED_TRACE(int(c.grey));
        auto set = std::make_unique<CResynator>();
        ASSERT_TRUE(Import(*set, MakeBmp(4, 16, 24, [&](int, int) { return Grey(c.grey); })));
        EXPECT_STREQ(set->GetName(), "User\\Sky.ord");
        EXPECT_TRUE(set->HasData());
        EXPECT_FALSE(set->IsHarmonic());
        EXPECT_EQ(set->GetFrameCount(), 4);
        EXPECT_EQ(set->GetPartialCount(), 512);
        EXPECT_EQ(set->GetRootKey(), -42); // 40 Hz is about 41.5 semitones below A4
        EXPECT_FLOAT_EQ(set->GetReference(), 40.0f);
        EXPECT_NEAR(SharedLevel(511), -0.27084, 1e-5);
        int wrongLevels = 0, wrongPitches = 0;
        for (int f = 0; f < 4; ++f)
            for (int h = 1; h < 512; ++h) {
                wrongLevels += std::fabs(set->GetPartialLevel(h, f) - SharedLevel(511)) > 1e-5;
                wrongPitches += std::fabs(set->GetPartialFrequency(h, f) - 40.0 * h) > 1e-3 * h;
            }
        EXPECT_EQ(wrongLevels, 0);
        EXPECT_EQ(wrongPitches, 0);
        for (int h : {1, 100, 511})
            EXPECT_NEAR(set->GetBaseFrequencies()[h], 40.0 * h, 1e-3 * h) << h;
        for (int f = 0; f < 4; ++f) {
            const float* row = set->GetResidualRow(f);
            ASSERT_NE(row, nullptr);
            for (int b = 0; b < 256; ++b)
                EXPECT_NEAR(row[b], b <= 237 ? c.reached : 1e-6,
                            (b <= 237 ? c.reached : 1e-6) * 1e-5)
                    << "frame " << f << " bin " << b;
        }
    }
}

TEST_F(BitmapImport, ColumnsAreFramesAndRowsRunFromTheTopDown)
{
    // Bottom half black, top half white: the low harmonics read the bottom rows. Slot 272
    // (10880 Hz) reads row 50 of 100 from the top, slot 273 row 49; the 239 white slots share
    // full scale.
    {
        auto set = std::make_unique<CResynator>();
        ASSERT_TRUE(
            Import(*set, MakeBmp(2, 100, 24, [](int, int y) { return Grey(y < 50 ? 255 : 0); })));
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(set->GetPartialLevel(1, f), -1.0f);
            EXPECT_EQ(set->GetPartialLevel(272, f), -1.0f);
            EXPECT_NEAR(set->GetPartialLevel(273, f), SharedLevel(239), 1e-5);
            EXPECT_NEAR(set->GetPartialLevel(511, f), SharedLevel(239), 1e-5);
            EXPECT_NEAR(set->GetResidualRow(f)[100], 1e-5, 1e-10);
            EXPECT_NEAR(set->GetResidualRow(f)[200], 1.0, 1e-5);
        }
    }
    // Only the left column white: frame 0 sounds, frames 1 and 2 are silent.
    {
        auto set = std::make_unique<CResynator>();
        ASSERT_TRUE(
            Import(*set, MakeBmp(3, 4, 32, [](int x, int) { return Grey(x == 0 ? 255 : 0); })));
        EXPECT_NEAR(set->GetPartialLevel(10, 0), SharedLevel(511), 1e-5);
        EXPECT_EQ(set->GetPartialLevel(10, 1), -1.0f);
        EXPECT_EQ(set->GetPartialLevel(10, 2), -1.0f);
    }
}

TEST_F(BitmapImport, APictureOnePixelWideGivesOneFiniteFrame)
{
    for (int height : {1, 5}) {
        auto set = std::make_unique<CResynator>();
        ASSERT_TRUE(Import(*set, MakeBmp(1, height, 24, [](int, int) { return Grey(255); })));
        EXPECT_EQ(set->GetFrameCount(), 1);
        for (int h = 1; h < 512; ++h)
            ASSERT_NEAR(set->GetPartialLevel(h, 0), SharedLevel(511), 1e-5) << h;
    }
}

TEST_F(BitmapImport, KeepsTheDataSetsFrameDurationAndSampleRate)
{
    const auto white = MakeBmp(100, 8, 24, [](int, int) { return Grey(255); });
    // A fresh data set plays one engine block per column: 100 columns last 100 x 128 / 44000 s.
    auto fresh = std::make_unique<CResynator>();
    ASSERT_TRUE(Import(*fresh, white));
    EXPECT_EQ(fresh->GetFrameCount(), 100);
    EXPECT_NEAR(fresh->GetFrameCount() * fresh->GetFrameDuration(), 100 * 128 / 44000.0, 1e-6);
    // A cleared data set has 1 s frames.
    auto cleared = std::make_unique<CResynator>();
    cleared->Clear();
    ASSERT_TRUE(Import(*cleared, white));
    EXPECT_EQ(cleared->GetFrameDuration(), 1.0f);

    // At 20000 Hz the harmonics above 10 kHz lie above the picture and read black.
    auto slow = std::make_unique<CResynator>();
    slow->SetSampleRate(20000.0f);
    ASSERT_TRUE(Import(*slow, MakeBmp(2, 10, 24, [](int, int) { return Grey(255); })));
    EXPECT_EQ(slow->GetSampleRate(), 20000.0f);
    EXPECT_GT(slow->GetPartialLevel(200, 0), -0.5f); // 8000 Hz
    EXPECT_EQ(slow->GetPartialLevel(300, 0), -1.0f); // 12000 Hz
}

TEST_F(BitmapImport, AFileThatIsNotABitmapLeavesTheDataSetAsItWas)
{
    auto set = std::make_unique<CResynator>();
    ASSERT_TRUE(Import(*set, MakeBmp(7, 4, 24, [](int, int) { return Grey(128); }), "Keep"));
    const std::vector<float> levels(set->GetLevelRow(3), set->GetLevelRow(3) + 512);
    std::vector<uint8_t> text(200, 'x');
    std::vector<uint8_t> cut = MakeBmp(7, 4, 24, [](int, int) { return Grey(255); });
    cut.resize(cut.size() - 3);
    for (const auto& bytes : {text, cut}) {
        EXPECT_FALSE(Import(*set, bytes, "Other"));
        EXPECT_STREQ(set->GetName(), "User\\Keep.ord");
        EXPECT_EQ(set->GetFrameCount(), 7);
        EXPECT_TRUE(set->HasData());
        EXPECT_EQ(std::vector<float>(set->GetLevelRow(3), set->GetLevelRow(3) + 512), levels);
    }
}

TEST_F(BitmapImport, TheBitmapDialogChoosesTheFileAndItsTitleNamesTheDataSet)
{
    ScriptedFileDialogs dialogs;
    const std::string sky = Put("Sky.bmp", MakeBmp(3, 3, 24, [](int, int) { return Grey(255); }));
    auto set = std::make_unique<CResynator>();
    set->SetName("User\\Before.ord");

    dialogs.QueueCancel();
    EXPECT_FALSE(set->OpenBitmap());
    dialogs.QueueChoice(mFolder.Root() + "/Missing.bmp");
    EXPECT_FALSE(set->OpenBitmap());
    EXPECT_STREQ(set->GetName(), "User\\Before.ord");
    EXPECT_FALSE(set->HasData());

    dialogs.QueueChoice(sky);
    EXPECT_TRUE(set->OpenBitmap());
    EXPECT_STREQ(set->GetName(), "User\\Sky.ord");
    EXPECT_EQ(set->GetFrameCount(), 3);

    ASSERT_EQ(dialogs.Requests().size(), 3u);
    const platform::FileDialogRequest& r = dialogs.Requests().back();
    EXPECT_EQ(r.kind, platform::FileDialogKind::Open);
    EXPECT_EQ(r.title, "Open bitmap...");
    ASSERT_FALSE(r.filters.empty());
    EXPECT_EQ(r.filters[0].description, "Bitmap files (*.bmp)");
}

namespace {

// A plug-in instance built through its entry, opened at 44.1 kHz with no block size set, in a
// fresh, empty data folder.
class ImageImport : public OpenSynthTest
{
protected:
    ImageImport()
    {
        mWithData = false;
        mBlockSize = 0;
    }

    // Parameter k of the current program as the host's program chunk carries it.
    float ChunkParam(int k)
    {
        void* data = nullptr;
        const VstIntPtr size = SpineTestHost::Dispatch(mEffect, effGetChunk, 1, 0, &data);
        EXPECT_GE(size, VstIntPtr(CVSTProgram::kProgramChunkSize));
        float v = 0.0f;
        if (data != nullptr && size >= VstIntPtr(CVSTProgram::kProgramChunkSize))
            std::memcpy(&v, static_cast<const uint8_t*>(data) + 4 + 32 + 4 * k, 4);
        return v;
    }
    std::string SourceName()
    {
        char text[CVSTProgram::kSourceSize] = {};
        mSynth->GetProgramBank().GetSourceName(0, text);
        return text;
    }
};

} // namespace

TEST_F(ImageImport, SkyBecomesUserSkyOrdAndTunesTheProgram)
{
    // The chosen Sky.bmp is written as Data/User/Sky.ord, read back into part 0's data set, and
    // the program's sample key and fine tune take its tuning; the source name is not touched.
    ScriptedFileDialogs dialogs;
    const std::string sky = mFolder.Root() + "/Sky.bmp";
    WriteFile(sky, MakeBmp(6, 20, 24, [](int x, int) { return Grey(x < 3 ? 255 : 60); }));
    const std::string source = SourceName();
    const std::string ord = mFolder.DataFolder() + "Data/User/Sky.ord";
    mSynth->GetProgramBank().GetParams(0)[52] = 0.0f;

    dialogs.QueueCancel();
    mSynth->GetParameterInterface().ImportImage();
    EXPECT_FALSE(fs::exists(ord));
    EXPECT_EQ(ChunkParam(52), 0.0f);

    dialogs.QueueChoice(sky);
    mSynth->GetParameterInterface().ImportImage();
    ASSERT_TRUE(fs::exists(ord));
    const size_t frames = 6, partials = 512;
    EXPECT_EQ(fs::file_size(ord),
              160 + 12388 + 4 * frames * (partials - 1) + frames + 4 * frames * 256);

    const CResynator& set = mSynth->GetEngine().DataSets[0];
    EXPECT_STREQ(set.GetName(), "User\\Sky.ord");
    EXPECT_TRUE(set.HasData());
    EXPECT_EQ(set.GetFrameCount(), 6);
    EXPECT_EQ(set.GetRootKey(), -42);
    EXPECT_EQ(ChunkParam(52), 18.0f); // root key -42 + 60
    EXPECT_EQ(ChunkParam(53), float(set.GetFineTune() + 50));
    EXPECT_GE(ChunkParam(53), 0.0f);
    EXPECT_LE(ChunkParam(53), 100.0f);
    EXPECT_EQ(SourceName(), source);
    EXPECT_EQ(mSynth->GetEngine().PartBusy[0].load(), 0);
    // What the part plays is the file's quantised content: -0.27084 stored as byte 185.
    EXPECT_NEAR(set.GetPartialLevel(5, 0), 185.0 / 255.0 - 1.0, 1e-6);

    // A later cancel leaves file, data set and program alone.
    const auto written = fs::last_write_time(ord);
    mSynth->GetProgramBank().GetParams(0)[53] = 77.0f;
    dialogs.QueueCancel();
    mSynth->GetParameterInterface().ImportImage();
    EXPECT_EQ(fs::last_write_time(ord), written);
    EXPECT_EQ(ChunkParam(53), 77.0f);
    EXPECT_STREQ(set.GetName(), "User\\Sky.ord");
}
