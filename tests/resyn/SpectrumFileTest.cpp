// Analysed-spectrum files: the written layout byte by byte, the quantised round trip, the readers
// of every version, and the refusal of missing, foreign, truncated and hostile files and names.
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"

#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Little-endian byte builder for fixtures written by hand.
struct Bytes
{
    std::vector<std::uint8_t> v;
    Bytes& U8(int b)
    {
        v.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    Bytes& U16(int w)
    {
        U8(w & 0xff);
        return U8((w >> 8) & 0xff);
    }
    Bytes& I32(std::int32_t i)
    {
        const auto u = static_cast<std::uint32_t>(i);
        for (int s = 0; s < 32; s += 8)
            U8((u >> s) & 0xff);
        return *this;
    }
    Bytes& F32(float f) { return I32(std::bit_cast<std::int32_t>(f)); }
    Bytes& Zeros(std::size_t n)
    {
        v.insert(v.end(), n, 0);
        return *this;
    }
    Bytes& Text(const char* t)
    {
        while (*t)
            U8(*t++);
        return *this;
    }
    Bytes& Append(const Bytes& b)
    {
        v.insert(v.end(), b.v.begin(), b.v.end());
        return *this;
    }
};

// The 160-byte header with the three version digits (units, tens, hundreds).
Bytes Header(int units, int tens, int hundreds, int partials100 = 0, std::int32_t quads100 = 0)
{
    Bytes h;
    h.Text("OMBREL").Zeros(2).Text("RESYN").U8(units).U8(tens).U8(hundreds).Text("OTSR").Zeros(134);
    h.U16(partials100).I32(quads100);
    return h;
}

// Fields 1 to 11 of the version-200 and current bodies.
Bytes Leading(std::int32_t frames, std::int32_t partials, std::int32_t fft, float fundamental,
              float duration, float reference, float harmonic, float rate)
{
    Bytes b;
    b.I32(1).I32(frames).I32(partials).I32(fft).F32(fundamental).F32(duration).F32(reference);
    b.F32(1.0f).F32(harmonic).F32(rate).Zeros(15 * 4);
    return b;
}

// 512 slots of six floats: slot k holds (k, 0, 0, k, 0, 0.5).
Bytes SlotTables()
{
    Bytes b;
    for (int k = 0; k < 512; ++k)
        b.F32(static_cast<float>(k))
            .F32(0.0f)
            .F32(0.0f)
            .F32(static_cast<float>(k))
            .F32(0.0f)
            .F32(0.5f);
    return b;
}

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SpectrumFile : public ::testing::Test
{
protected:
    std::string DataDir() const { return mFolder.DataFolder() + "Data/"; }
    void Put(const std::string& rel, const Bytes& bytes) const
    {
        std::string native = rel;
        for (char& c : native)
            if (c == '\\')
                c = '/';
        const fs::path p = DataDir() + native;
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.v.data()),
                  static_cast<std::streamsize>(bytes.v.size()));
    }
    // A data set with recognisable content, to see that a refused file leaves it alone.
    static std::unique_ptr<CResynator> Marked()
    {
        auto r = std::make_unique<CResynator>();
        r->Allocate(3, 5, 300.0f, 0.1f, "Marker");
        r->SetPartialPoint(600.0f, -25.0f, 0.25f, 2, 1);
        r->SetHasData(true);
        return r;
    }
    static void ExpectMarked(const CResynator& r)
    {
        EXPECT_STREQ(r.GetName(), "Marker");
        EXPECT_TRUE(r.HasData());
        EXPECT_EQ(r.GetFrameCount(), 3);
        EXPECT_EQ(r.GetPartialCount(), 5);
        EXPECT_EQ(r.GetFrameDuration(), 0.1f);
        ASSERT_NE(r.GetLevelRow(1), nullptr);
        EXPECT_FLOAT_EQ(r.GetLevelRow(1)[2], -0.25f);
    }

    TempDataFolder mFolder;
};

} // namespace

TEST_F(SpectrumFile, WrittenFileHasHeaderAndExactSize)
{
    // The file lands at Data/User/Pad.ord with the fixed header and exactly the layout's size.
    CResynator r;
    r.Allocate(5, 7, 220.0f, 0.01f, "User\\Pad.ord");
    r.SetHarmonic(true);
    r.SetSampleRate(44100.0f);
    WriteSpectrumFile(r, false);
    const auto bytes = ReadAll(DataDir() + "User/Pad.ord");
    ASSERT_EQ(bytes.size(), 160u + 12388u + 4u * 5 * 6 + 5 + 4u * 5 * 256);
    const std::uint8_t head[] = {'O', 'M', 'B', 'R', 'E', 'L', 0,   0,   'R', 'E',
                                 'S', 'Y', 'N', 1,   0,   2,   'O', 'T', 'S', 'R'};
    EXPECT_EQ(0, std::memcmp(bytes.data(), head, sizeof head));
    for (std::size_t i = 20; i < 160; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    Bytes expect = Leading(5, 7, 512, 220.0f, 0.01f, 220.0f, 1.0f, 44100.0f);
    EXPECT_TRUE(std::equal(expect.v.begin(), expect.v.end(), bytes.begin() + 160));
    // Silent cells: level byte 0, pitch 32760, pan 127; frame levels 0 dB.
    const std::size_t cells = 160 + 12388;
    EXPECT_EQ(bytes[cells], 0);
    EXPECT_EQ(bytes[cells + 1] | (bytes[cells + 2] << 8), 32760);
    EXPECT_EQ(bytes[cells + 3], 127);
    EXPECT_EQ(bytes[cells + 4 * 5 * 6], 255);
}

// A data set whose body spans many of the pieces the file is written in (a row of cells or of
// residual values crossing a piece's end included) is written byte for byte as its whole body
// held at once, with every cell, frame level and residual value in its place.
TEST_F(SpectrumFile, LongBodyIsWrittenInPiecesAsAWhole)
{
    CResynator r;
    const int frames = 300;
    r.Allocate(frames, 97, 110.0f, 0.0058f, "User\\Long.ord");
    for (int f = 0; f < frames; ++f) {
        for (int k = 1; k < 97; k += 3)
            r.SetPartialPoint(110.0f * static_cast<float>(k) * (1.0f + 0.0001f * f),
                              -0.1f * static_cast<float>((f + k) % 300), 0.0f, k, f);
        r.SetFrameLevel(f % 7 == 0 ? 0.0f : 1.0f, f);
        for (int b = 0; b < 256; b += 5)
            r.SetResidualValue(1e-4f * static_cast<float>(b + f), b, f);
    }
    r.SetHasData(true);
    std::vector<std::uint8_t> whole;
    CResynator::WriteHeader(whole);
    r.WriteBody(whole);
    ASSERT_GT(whole.size(), 4 * CResynatorFile::kBodyPieceBytes);
    WriteSpectrumFile(r, false);
    const auto bytes = ReadAll(DataDir() + "User/Long.ord");
    ASSERT_EQ(bytes.size(), whole.size());
    EXPECT_TRUE(bytes == whole);
}

TEST_F(SpectrumFile, QuantisedCellsRoundTrip)
{
    // Levels, pitches and pans are clamped, truncated into bytes and read back as the layout says.
    struct Case
    {
        float level, pitch, pan;
        int lb, pw, nb;
        float lr, pr, nr;
    } cases[] = {
        {-0.5f, 0.0f, 0.0f, 127, 32760, 127, -0.501961f, 0.0f, -0.003922f},
        {0.0f, 1.0f, 1.0f, 255, 65520, 255, 0.0f, 1.0f, 1.0f},
        {-1.0f, -1.0f, -1.0f, 0, 0, 0, -1.0f, -1.0f, -1.0f},
        {-7.0f, 5.0f, -3.0f, 0, 65520, 0, -1.0f, 1.0f, -1.0f},
        {0.4f, 0.5f, 0.5f, 255, 49140, 191, 0.0f, 0.5f, 0.498039f},
        {-0.25f, -0.25f, -0.25f, 191, 24570, 95, -0.250980f, -0.25f, -0.254902f},
    };
    const int n = static_cast<int>(std::size(cases));
    CResynator r;
    r.Allocate(n, 2, 100.0f, 0.01f, "Cells.ord");
    for (int f = 0; f < n; ++f) {
        r.SetPartialLevel(std::pow(10.0f, 5.0f * cases[f].level), 1, f);
        r.SetPartialPan(cases[f].pan, 1, f);
    }
    // Pitches are set relative to the fundamental (100 Hz), exactly as stored.
    for (int f = 0; f < n; ++f)
        r.SetPartialFrequency(static_cast<float>(ShiftedFrequency(cases[f].pitch, 100.0)), 1, f);
    r.SetHarmonic(true);
    r.SetHasData(true);
    WriteSpectrumFile(r, false);
    const auto bytes = ReadAll(DataDir() + "Cells.ord");
    ASSERT_EQ(bytes.size(), 160u + 12388u + 4u * n + n + 4u * n * 256);
    CResynator back;
    ASSERT_TRUE(LoadSpectrumFile(back, "Cells.ord"));
    EXPECT_FALSE(back.IsHarmonic());
    for (int f = 0; f < n; ++f) {
        const std::uint8_t* c = &bytes[160 + 12388 + 4 * f];
        const auto& k = cases[f];
        // Pitch cells pass through lf and back; a cell within a few 1e-7 of a step may fall below it.
        EXPECT_EQ(c[0], k.lb) << f;
        EXPECT_NEAR(c[1] | (c[2] << 8), k.pw, 1) << f;
        EXPECT_EQ(c[3], k.nb) << f;
        EXPECT_NEAR(back.GetLevelRow(f)[1], k.lr, 1e-6) << f;
        EXPECT_NEAR(back.GetPitchRow(f)[1], k.pr, 4e-5) << f;
        EXPECT_NEAR(back.GetPanRow(f)[1], k.nr, 1e-6) << f;
    }
    // Pitch 0 reads back exactly 0.
    EXPECT_EQ(back.GetPitchRow(0)[1], 0.0f);
    // The harmonic flag is not restored, so a second write stores 0.0.
    WriteSpectrumFile(back, false);
    const auto again = ReadAll(DataDir() + "Cells.ord");
    float harmonic = 1.0f;
    std::memcpy(&harmonic, &again[160 + 32], 4);
    EXPECT_EQ(harmonic, 0.0f);
}

TEST_F(SpectrumFile, CurrentVersionFixtureReads)
{
    // A hand-written current-version file (versions 201 and, say, 300 alike) reads field by field.
    for (int hundreds : {2, 3}) {
        Bytes b = Header(1, 0, hundreds);
        b.Append(Leading(2, 3, 8, 150.0f, 0.25f, 100.0f, 1.0f, 0.5f)).Append(SlotTables());
        // Cells, frame-major: frame 0 slots 1 and 2, frame 1 slots 1 and 2.
        b.U8(255).U16(32760).U8(127).U8(0).U16(65520).U8(255);
        b.U8(127).U16(0).U8(0).U8(51).U16(16380).U8(200);
        b.U8(255).U8(0); // frame levels
        for (int i = 0; i < 8; ++i)
            b.F32(i == 1 ? 1.0f : 0.0f); // residual, 2 frames x 4 bins
        Put("Fix\\Current.ord", b);
        CResynator r;
        ASSERT_TRUE(LoadSpectrumFile(r, "Fix\\Current.ord")) << hundreds;
        EXPECT_STREQ(r.GetName(), "Fix\\Current.ord");
        EXPECT_TRUE(r.HasData());
        EXPECT_TRUE(r.TakeChanged());
        EXPECT_EQ(r.GetFrameCount(), 2);
        EXPECT_EQ(r.GetPartialCount(), 3);
        EXPECT_EQ(r.GetFFTSize(), 8);
        EXPECT_EQ(r.GetFFTOrder(), 3);
        EXPECT_EQ(r.GetFundamental(), 150.0f);
        EXPECT_EQ(r.GetReference(), 100.0f);
        EXPECT_EQ(r.GetFrameDuration(), 0.25f);
        EXPECT_EQ(r.GetSampleRate(), 44100.0f); // a rate below 1 reads as 44100
        EXPECT_FALSE(r.IsHarmonic());
        EXPECT_EQ(r.GetRootKey(), -26);
        EXPECT_EQ(r.GetBaseFrequencies()[7], 7.0f);
        EXPECT_EQ(r.GetWeights()[300], 0.5f);
        EXPECT_EQ(r.GetLevelRow(0)[1], 0.0f);
        EXPECT_EQ(r.GetPitchRow(0)[1], 0.0f);
        EXPECT_EQ(r.GetLevelRow(0)[2], -1.0f);
        EXPECT_EQ(r.GetPitchRow(0)[2], 1.0f);
        EXPECT_EQ(r.GetPanRow(0)[2], 1.0f);
        EXPECT_EQ(r.GetPitchRow(1)[1], -1.0f);
        EXPECT_NEAR(r.GetLevelRow(1)[2], 51.0 / 255 - 1, 1e-7);
        EXPECT_NEAR(r.GetPitchRow(1)[2], -0.5, 1e-7);
        EXPECT_EQ(r.GetFrameLevel(0), 0.0f);
        EXPECT_EQ(r.GetFrameLevel(1), -1.0f);
        // The residual is normalised after reading: the loudest frame's bins sum to full scale.
        EXPECT_NEAR(r.GetResidualValue(1, 0), 1.0f, 1e-4);
        EXPECT_NEAR(r.GetResidualValue(0, 0), 1e-5f, 1e-7);
    }
}

TEST_F(SpectrumFile, Version200FixtureReadsSlotMajor)
{
    // Version 200: cells slot by slot, no frame levels, the reference becomes the fundamental and
    // the slot bases are the mean frequencies.
    Bytes b = Header(0, 0, 2);
    b.Append(Leading(3, 3, 8, 999.0f, 0.1f, 200.0f, 1.0f, 22050.0f)).Append(SlotTables());
    // Slot 1 over frames 0..2, then slot 2.
    b.U8(255).U16(32760).U8(127).U8(200).U16(32760 + 2048).U8(127).U8(100).U16(32760).U8(0);
    b.U8(0).U16(0).U8(255).U8(0).U16(0).U8(255).U8(0).U16(0).U8(255);
    for (int i = 0; i < 12; ++i)
        b.F32(static_cast<float>(i));
    Put("Fix\\V200.ord", b);
    CResynator r;
    ASSERT_TRUE(LoadSpectrumFile(r, "Fix\\V200.ord"));
    EXPECT_EQ(r.GetFundamental(), r.GetReference());
    EXPECT_EQ(r.GetReference(), 200.0f);
    EXPECT_EQ(r.GetSampleRate(), 22050.0f);
    EXPECT_EQ(r.GetFrameCount(), 3);
    EXPECT_EQ(r.GetLevelRow(1)[1], static_cast<float>(200.0 / 255 - 1));
    EXPECT_NEAR(r.GetPitchRow(1)[1], 2048.0 / 32760, 1e-7);
    EXPECT_EQ(r.GetPanRow(2)[1], -1.0f);
    EXPECT_EQ(r.GetPitchRow(2)[2], -1.0f);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(r.GetFrameLevel(f), 0.0f);
    // Not normalised: the stored magnitudes come back as they were.
    EXPECT_EQ(r.GetResidualValue(3, 2), 11.0f);
    const double expectedBase = (200.0 + 200.0 * std::exp2(16.0 * 2048.0 / 32760) + 200.0) / 3.0;
    EXPECT_NEAR(r.GetBaseFrequencies()[1], expectedBase, 0.01);
    EXPECT_NEAR(r.GetBaseRatios()[1], expectedBase / 200.0, 1e-4);
}

TEST_F(SpectrumFile, Version100FixtureReadsQuads)
{
    // Version 100: 10 quads give 40 frames in groups of four; a level under -0.9 is silence; a
    // slot that never sounds is parked at pitch 1; no residual; the reference is the fundamental.
    Bytes b = Header(0, 0, 1, /*partials*/ 4, /*quads*/ 10);
    b.F32(777.0f).F32(0.005f).F32(440.0f).F32(1.0f).Append(SlotTables());
    for (int q = 0; q < 10; ++q)
        b.U8(255 - q).U16(32760 + 100 * q).U8(127); // slot 1
    for (int q = 0; q < 10; ++q)
        b.U8(20).U16(40000).U8(0); // slot 2: quiet
    for (int q = 0; q < 10; ++q)
        b.U8(q == 4 ? 30 : 0).U16(1000).U8(255); // slot 3
    Put("V100.ord", b);
    CResynator r;
    ASSERT_TRUE(LoadSpectrumFile(r, "V100.ord"));
    EXPECT_EQ(r.GetFrameCount(), 40);
    EXPECT_EQ(r.GetPartialCount(), 4);
    EXPECT_EQ(r.GetFFTSize(), 512);
    EXPECT_EQ(r.GetSampleRate(), 44100.0f);
    EXPECT_EQ(r.GetFundamental(), r.GetReference());
    EXPECT_EQ(r.GetReference(), 440.0f);
    EXPECT_EQ(r.GetRootKey(), 0);
    for (int q = 0; q < 10; ++q)
        for (int i = 0; i < 4; ++i) {
            const int f = 4 * q + i;
            EXPECT_EQ(r.GetLevelRow(f)[1], static_cast<float>((255.0 - q) / 255 - 1)) << f;
            EXPECT_EQ(r.GetPitchRow(f)[1], static_cast<float>((32760.0 + 100 * q) / 32760 - 1))
                << f;
            EXPECT_EQ(r.GetLevelRow(f)[2], -1.0f) << f;
            EXPECT_EQ(r.GetPitchRow(f)[2], 1.0f) << f;
            EXPECT_EQ(r.GetLevelRow(f)[3], q == 4 ? static_cast<float>(30.0 / 255 - 1) : -1.0f)
                << f;
            EXPECT_EQ(r.GetPitchRow(f)[3], static_cast<float>(1000.0 / 32760 - 1)) << f;
            EXPECT_EQ(r.GetPanRow(f)[3], 1.0f) << f;
            EXPECT_EQ(r.GetResidualValue(7, f), 0.0f);
            EXPECT_EQ(r.GetFrameLevel(f), 0.0f);
        }
}

TEST_F(SpectrumFile, MissingFileClearsOnReadAndIsKeptOnLoad)
{
    auto r = Marked();
    EXPECT_FALSE(LoadSpectrumFile(*r, "Nothing\\Here.ord"));
    ExpectMarked(*r);
    ReadSpectrumFile(*r, "Nothing\\Here.ord");
    EXPECT_FALSE(r->HasData());
    EXPECT_EQ(r->GetFrameCount(), 4);
    EXPECT_EQ(r->GetFrameDuration(), 1.0f);
    EXPECT_STREQ(r->GetName(), "Marker");
}

TEST_F(SpectrumFile, ForeignHeaderChangesNothing)
{
    // Bytes 8..12 must read "RESYN"; the rest of the header is not compared.
    const char* foreign[] = {"RESYX", "RESXN", "resyn", "OMBRE"};
    for (const char* tag : foreign) {
        Bytes b;
        b.Text("OMBREL").Zeros(2).Text(tag).U8(1).U8(0).U8(2).Zeros(144);
        b.Append(Leading(2, 3, 8, 100.0f, 0.1f, 100.0f, 0.0f, 44100.0f))
            .Append(SlotTables())
            .Zeros(100);
        Put("Foreign.ord", b);
        auto r = Marked();
        EXPECT_FALSE(LoadSpectrumFile(*r, "Foreign.ord")) << tag;
        ReadSpectrumFile(*r, "Foreign.ord");
        ExpectMarked(*r);
    }
    // Another maker's name and id are accepted.
    Bytes b = Header(1, 0, 2);
    std::memcpy(b.v.data(), "SOMEONE", 7);
    std::memcpy(b.v.data() + 16, "XXXX", 4);
    b.Append(Leading(1, 2, 8, 100.0f, 0.1f, 100.0f, 0.0f, 44100.0f))
        .Append(SlotTables())
        .Zeros(4 + 1 + 16);
    Put("Other.ord", b);
    CResynator r;
    EXPECT_TRUE(LoadSpectrumFile(r, "Other.ord"));
    // A file shorter than a header is foreign too.
    Put("Short.ord", Bytes().Text("OMBREL"));
    auto m = Marked();
    EXPECT_FALSE(LoadSpectrumFile(*m, "Short.ord"));
    ExpectMarked(*m);
}

TEST_F(SpectrumFile, TruncatedFileReadsZerosFromTheCut)
{
    // A file cut inside its residual keeps what it holds and reads zeros after the cut.
    Bytes b = Header(0, 0, 2);
    b.Append(Leading(4, 2, 8, 100.0f, 0.1f, 100.0f, 0.0f, 44100.0f)).Append(SlotTables());
    for (int f = 0; f < 4; ++f)
        b.U8(200).U16(32760).U8(127);
    for (int i = 0; i < 16; ++i)
        b.F32(5.0f);
    b.v.resize(b.v.size() - 4 * 6); // the last six bins are missing
    Put("Cut.ord", b);
    CResynator r;
    ASSERT_TRUE(LoadSpectrumFile(r, "Cut.ord"));
    EXPECT_EQ(r.GetResidualValue(1, 2), 5.0f);
    EXPECT_EQ(r.GetResidualValue(2, 2), 0.0f);
    EXPECT_EQ(r.GetResidualValue(3, 3), 0.0f);
    EXPECT_EQ(r.GetLevelRow(3)[1], static_cast<float>(200.0 / 255 - 1));

    // A current-version file cut inside its cells: the missing cells read level -1, pitch -1,
    // pan -1, and the missing residual becomes the normalised floor.
    Bytes c = Header(1, 0, 2);
    c.Append(Leading(4, 64, 8, 100.0f, 0.1f, 100.0f, 0.0f, 44100.0f)).Append(SlotTables());
    for (int f = 0; f < 4; ++f)
        for (int k = 1; k < 64; ++k)
            c.U8(255).U16(32760).U8(127);
    c.U8(255).U8(255).U8(255).U8(255);
    for (int i = 0; i < 16; ++i)
        c.F32(1.0f);
    c.v.resize(c.v.size() - (4 * 63 * 2 + 4 + 64) + 40); // cut after frame 2's tenth cell
    Put("CutCells.ord", c);
    ASSERT_TRUE(LoadSpectrumFile(r, "CutCells.ord"));
    EXPECT_EQ(r.GetLevelRow(1)[63], 0.0f);
    EXPECT_EQ(r.GetLevelRow(2)[10], 0.0f);
    EXPECT_EQ(r.GetLevelRow(2)[11], -1.0f);
    EXPECT_EQ(r.GetLevelRow(3)[5], -1.0f);
    EXPECT_EQ(r.GetPitchRow(3)[5], -1.0f);
    EXPECT_EQ(r.GetPanRow(3)[5], -1.0f);
    EXPECT_EQ(r.GetFrameLevel(0), -1.0f);
    EXPECT_EQ(r.GetResidualValue(0, 3), r.GetResidualValue(3, 0));
}

TEST_F(SpectrumFile, HostileFilesAreRefusedWhole)
{
    // Counts outside the limits, or far beyond what the file holds, refuse the file before
    // anything is allocated or read; the data set stays as it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int version;
        std::int32_t frames, partials, fft;
        float duration, reference;
    };
    const Case cases[] = {
        {"partials 513", 201, 2, 513, 512, 0.1f, 100.0f},
        {"partials 0", 201, 2, 0, 512, 0.1f, 100.0f},
        {"partials -1", 200, 2, -1, 512, 0.1f, 100.0f},
        {"frames 0", 201, 0, 3, 512, 0.1f, 100.0f},
        {"frames -1", 200, -1, 3, 512, 0.1f, 100.0f},
        {"frames huge", 201, 0x40000000, 3, 512, 0.1f, 100.0f},
        {"frames beyond the file", 201, 100000, 512, 512, 0.1f, 100.0f},
        {"fft 0", 201, 2, 3, 0, 0.1f, 100.0f},
        {"fft 3", 200, 2, 3, 3, 0.1f, 100.0f},
        {"fft huge", 201, 2, 3, 1 << 30, 0.1f, 100.0f},
        {"fft negative", 201, 2, 3, -512, 0.1f, 100.0f},
        {"duration 0", 201, 2, 3, 512, 0.0f, 100.0f},
        {"duration negative", 200, 2, 3, 512, -1.0f, 100.0f},
        {"duration NaN", 201, 2, 3, 512, nan, 100.0f},
        {"duration infinite", 201, 2, 3, 512, inf, 100.0f},
        {"reference NaN", 201, 2, 3, 512, 0.1f, nan},
        {"reference infinite", 200, 2, 3, 512, 0.1f, inf},
        {"v100 quads 0", 100, 0, 3, 512, 0.1f, 100.0f},
        {"v100 quads -1", 100, -4, 3, 512, 0.1f, 100.0f},
        {"v100 partials 0", 100, 8, 0, 512, 0.1f, 100.0f},
        {"v100 partials 600", 100, 8, 600, 512, 0.1f, 100.0f},
        {"v100 quads beyond the file", 100, 4 * 1000000, 200, 512, 0.1f, 100.0f},
        {"v100 duration NaN", 100, 8, 3, 512, nan, 100.0f},
    };
    for (const auto& c : cases) {
        Bytes b;
        if (c.version == 100) {
            b = Header(0, 0, 1, c.partials, c.frames / 4);
            b.F32(100.0f).F32(c.duration).F32(c.reference).F32(0.0f).Append(SlotTables());
        } else {
            b = c.version == 200 ? Header(0, 0, 2) : Header(1, 0, 2);
            b.Append(Leading(c.frames, c.partials, c.fft, 100.0f, c.duration, c.reference, 0.0f,
                             44100.0f));
            b.Append(SlotTables());
        }
        b.Zeros(256);
        Put("Hostile.ord", b);
        auto r = Marked();
        EXPECT_FALSE(LoadSpectrumFile(*r, "Hostile.ord")) << c.what;
        ExpectMarked(*r);
        ReadSpectrumFile(*r, "Hostile.ord");
        ExpectMarked(*r);
    }
}

TEST_F(SpectrumFile, HostileNamesReadAndWriteNothing)
{
    // A name that would leave the Data folder opens nothing and creates nothing.
    Put("Inside.ord", Bytes());
    const std::string outside = mFolder.DataFolder() + "Escape.ord";
    {
        std::ofstream(outside) << "x";
    }
    const char* names[] = {"..\\Escape.ord",
                           "../Escape.ord",
                           "User\\..\\..\\Escape.ord",
                           "/tmp/Escape.ord",
                           "\\Escape.ord",
                           "C:\\Escape.ord",
                           "C:Escape.ord",
                           ""};
    for (const char* name : names) {
        EXPECT_EQ(SpectrumFilePath(name), "") << name;
        auto r = Marked();
        EXPECT_FALSE(LoadSpectrumFile(*r, name)) << name;
        ExpectMarked(*r);
        r->SetName(name);
        WriteSpectrumFile(*r, false);
    }
    EXPECT_EQ(ReadAll(outside).size(), 1u);
    EXPECT_FALSE(fs::exists(mFolder.Root() + "/Escape.ord"));
    EXPECT_FALSE(fs::exists(mFolder.DataHome() + "/Escape.ord"));
    // A folder in place of the file reads as a foreign file.
    fs::create_directories(DataDir() + "Folder.ord");
    auto r = Marked();
    EXPECT_FALSE(LoadSpectrumFile(*r, "Folder.ord"));
    ExpectMarked(*r);
    EXPECT_EQ(SpectrumFilePath("User\\Pad.ord"), DataDir() + "User/Pad.ord");
    EXPECT_EQ(SpectrumFilePath(nullptr), "");
}

TEST_F(SpectrumFile, WriteCreatesMissingFoldersAndReadsBack)
{
    // Writing below a folder that does not exist yet creates it; the data set reads back whole.
    CResynator r;
    r.Allocate(6, 9, 261.63f, 0.02f, "New\\Deep\\Tone.ord");
    for (int f = 0; f < 6; ++f)
        for (int k = 1; k < 9; ++k)
            r.SetPartialPoint(261.63f * k, -6.0f * k - f, 0.1f * (k - 4), k, f);
    for (int f = 0; f < 6; ++f)
        r.SetResidualValue(0.5f, 10 + f, f);
    r.SetHasData(true);
    WriteSpectrumFile(r, true);
    ASSERT_TRUE(fs::exists(DataDir() + "New/Deep/Tone.ord"));
    CResynator back;
    ReadSpectrumFile(back, "New\\Deep\\Tone.ord");
    ASSERT_TRUE(back.HasData());
    EXPECT_EQ(back.GetRootKey(), -9);
    EXPECT_EQ(back.GetFineTune(), 0);
    for (int f = 0; f < 6; ++f)
        for (int k = 1; k < 9; ++k) {
            // Pitch steps are 1/32760 of the lf range, about 0.034 %, truncated.
            EXPECT_NEAR(back.GetPartialFrequency(k, f), 261.63f * k, 261.63f * k * 4e-4);
            EXPECT_NEAR(back.GetLevelRow(f)[k], r.GetLevelRow(f)[k], 1.0 / 255);
            EXPECT_NEAR(back.GetPanRow(f)[k], r.GetPanRow(f)[k], 2.0 / 255);
        }
    EXPECT_GT(back.GetResidualValue(12, 2), back.GetResidualValue(11, 2));
}

TEST_F(SpectrumFile, OpenDialogReadsTheChosenFile)
{
    // The chosen file is read under its name relative to the Data folder; a cancel reads nothing.
    CResynator r;
    r.Allocate(3, 4, 330.0f, 0.05f, "User\\Chosen.ord");
    r.SetHasData(true);
    WriteSpectrumFile(r, false);
    ScriptedFileDialogs dialogs;
    dialogs.QueueChoice(DataDir() + "User/Chosen.ord");
    dialogs.QueueCancel();
    CResynator target;
    EXPECT_TRUE(OpenSpectrumFile(target));
    EXPECT_TRUE(target.HasData());
    EXPECT_STREQ(target.GetName(), "User\\Chosen.ord");
    EXPECT_EQ(target.GetReference(), 330.0f);
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests()[0].title, "Open analyzed spectrum from file...");
    EXPECT_FALSE(OpenSpectrumFile(target));
    EXPECT_TRUE(target.HasData());
    EXPECT_EQ(SpectrumNameFromPath(DataDir() + "A/B.ord"), "A\\B.ord");
    EXPECT_EQ(SpectrumNameFromPath("/elsewhere/B.ord"), "");
}

TEST_F(SpectrumFile, SlotTableValuesBeyondTheirRangeAreHeldToIt)
{
    // A file whose slot tables hold absurd but finite values reads them held to their ranges
    // (pitch offsets to +-4, frequencies, ratios and weights to +-1e6), so the voices never
    // compute with infinities; values inside the ranges read as stored.
    Bytes tables;
    for (int k = 0; k < 512; ++k) {
        const bool odd = k == 1;
        tables.F32(odd ? -1e20f : static_cast<float>(k)).F32(odd ? -4.25e37f : 0.125f);
        tables.F32(odd ? 1e17f : -0.5f).F32(odd ? 1e30f : static_cast<float>(k));
        tables.F32(odd ? -3e9f : 2.0f).F32(odd ? 7e12f : 0.5f);
    }
    Bytes b = Header(1, 0, 2);
    b.Append(Leading(1, 3, 8, 100.0f, 0.25f, 100.0f, 0.0f, 44100.0f)).Append(tables);
    b.Zeros(2 * 4 + 1 + 4 * 4); // cells, frame level, residual
    Put("Fix\\Absurd.ord", b);
    CResynator r;
    ASSERT_TRUE(LoadSpectrumFile(r, "Fix\\Absurd.ord"));
    EXPECT_EQ(r.GetBaseFrequencies()[1], -1e6f);
    EXPECT_EQ(r.GetStretchOffsets()[1], -4.0f);
    EXPECT_EQ(r.GetBasePitches()[1], 4.0f);
    EXPECT_EQ(r.GetBaseRatios()[1], 1e6f);
    EXPECT_EQ(r.GetSecondRatios()[1], -1e6f);
    EXPECT_EQ(r.GetWeights()[1], 1e6f);
    EXPECT_EQ(r.GetBaseFrequencies()[2], 2.0f);
    EXPECT_EQ(r.GetStretchOffsets()[2], 0.125f);
    EXPECT_EQ(r.GetBasePitches()[2], -0.5f);
    EXPECT_EQ(r.GetSecondRatios()[2], 2.0f);
    EXPECT_EQ(r.GetWeights()[2], 0.5f);
}

TEST_F(SpectrumFile, Version100FileCannotClaimFramesItDoesNotHold)
{
    // A version-100 file of one partial stores no cells, so its quad count is backed by nothing:
    // a million frames of tables would be allocated for a file of a few kilobytes. Such a file is
    // refused and the data set stays as it was; the same file with a modest quad count reads.
    for (const std::int32_t quads : {262144, 100}) {
        SCOPED_TRACE(quads);
        Bytes b = Header(0, 0, 1, /*partials*/ 1, quads);
        b.F32(440.0f).F32(0.005f).F32(440.0f).F32(0.0f).Append(SlotTables());
        Put("Claim.ord", b);
        auto r = Marked();
        const bool read = LoadSpectrumFile(*r, "Claim.ord");
        if (quads > 1000) {
            EXPECT_FALSE(read);
            ExpectMarked(*r);
        } else {
            ASSERT_TRUE(read);
            EXPECT_EQ(r->GetFrameCount(), 4 * quads);
        }
    }
}
