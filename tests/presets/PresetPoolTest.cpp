// The preset pool: folder scan with header checks and byte-order sort, masks by header version,
// category vocabularies, the category test, user-preset paths and storing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "presets/PresetFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"
#include "common/sys/GlobalData.h"
#include "plugin/PresetPool.h"

using namespace presettest;

namespace {

std::string PresetDir()
{
    return GlobalData().GetPresetPath();
}

std::vector<std::string> Names(const CPresetPool& pool)
{
    std::vector<std::string> out;
    const PresetSnapshot entries = pool.Entries();
    for (const CPreset& p : *entries)
        out.push_back(p.GetName());
    return out;
}

TEST(PresetPool, FixtureTreeListsEveryValidHeaderInUnsignedByteOrder)
{
    // Nested folders are walked, any file with a program header counts whatever its extension,
    // bad magics and short headers are skipped, duplicates are kept in the order met, and the
    // names sort bytewise as unsigned (upper case before lower, 0xC3 after 'z', prefix first).
    TempDataFolder temp;
    const std::string d = PresetDir() + "/";
    FxpSpec s;
    s.name = "beta";
    ASSERT_TRUE(WriteFxp(d + "b.fxp", s));
    s.name = "Beta";
    ASSERT_TRUE(WriteFxp(d + "Deep/Er/B2.fxp", s));
    s.name = "alpha";
    s.fill = 1;
    ASSERT_TRUE(WriteFxp(d + "A/one.fxp", s));
    s.name = "alpha";
    s.fill = 2;
    ASSERT_TRUE(WriteFxp(d + "Z/two.fxp", s));
    s.name = "\xC3\xA9t\xC3\xA9";
    s.fill = 0;
    ASSERT_TRUE(WriteFxp(d + "utf.fxp", s));
    s.name = "alph";
    ASSERT_TRUE(WriteFxp(d + "notes.txt", s));
    s.name = "bad0";
    s.magic0 = "CcnX";
    ASSERT_TRUE(WriteFxp(d + "bad0.fxp", s));
    s.magic0 = "CcnK";
    s.name = "bad8";
    s.magic8 = "FBCh";
    ASSERT_TRUE(WriteFxp(d + "bad8.fxp", s));
    s.magic8 = "FPCh";
    s.name = "bad16";
    s.magic16 = "XXXX";
    ASSERT_TRUE(WriteFxp(d + "bad16.fxp", s));
    s.magic16 = "OTSR";
    s.name = "short chunk";
    s.chunkBytes = 10;
    ASSERT_TRUE(WriteFxp(d + "sh.fxp", s));
    {
        std::FILE* f = std::fopen((d + "tiny.fxp").c_str(), "wb");
        std::fwrite("CcnK", 1, 4, f);
        std::fclose(f);
    }

    CPresetPool pool;
    EXPECT_FALSE(pool.IsScanned());
    pool.ScanOnce();
    EXPECT_TRUE(pool.IsScanned());
    // The file cut after 10 chunk bytes keeps the 6 name bytes it holds; the rest reads as zeros.
    const std::vector<std::string> want = {
        "Beta", "alph", "alpha", "alpha", "beta", "short ", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(Names(pool), want);

    const PresetSnapshot entries = pool.Entries();
    auto it = entries->begin();
    std::advance(it, 2);
    EXPECT_EQ(it->GetPath(), d + "A/one.fxp");
    EXPECT_EQ(it->GetChunk()[40], 1);
    EXPECT_EQ(it->GetFolderText(), "A");
    ++it;
    EXPECT_EQ(it->GetChunk()[40], 2);
    EXPECT_EQ(pool.Entries()->front().GetFolderText(), "Deep/Er");
    EXPECT_EQ(pool.Entries()->back().GetFolderText(), "");

    // A second ScanOnce adds nothing; a Rescan rebuilds the same list under a new generation.
    const uint32_t g = pool.Generation();
    pool.ScanOnce();
    EXPECT_EQ(Names(pool), want);
    pool.Rescan();
    EXPECT_EQ(Names(pool), want);
    EXPECT_NE(pool.Generation(), g);
}

TEST(PresetPool, MissingFolderGivesAnEmptyPool)
{
    TempDataFolder temp;
    ASSERT_TRUE(RemoveTree(PresetDir()));
    CPresetPool pool;
    pool.ScanOnce();
    EXPECT_TRUE(pool.Entries()->empty());
    EXPECT_TRUE(pool.IsScanned());
}

TEST(PresetPool, MasksComeFromTheRecordTheHeaderVersionNames)
{
    // Header version 1 reads the masks at chunk offset 932, every other version at 1188, all 32
    // bits; a file of the other layout reads zeros there.
    TempDataFolder temp;
    struct Case
    {
        uint8_t version;
        size_t at;
    };
    const Case cases[] = {{1, kPresetOldAttributeOffset},
                          {2, kPresetAttributeOffset},
                          {3, kPresetAttributeOffset},
                          {0x21, kPresetAttributeOffset}};
    for (const Case& c : cases) {
        FxpSpec s;
        s.name = "m";
        s.headerVersionLow = c.version;
        for (int k = 0; k < 5; ++k)
            s.masks[k] = 0x80000001u << 0 | (1u << (k + 3));
        const std::string path = PresetDir() + "/m.fxp";
        ASSERT_TRUE(WriteFxp(path, s));
        CPreset p;
        ASSERT_TRUE(p.readPresetFile(path)) << int(c.version);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(p.GetMask(k), s.masks[k]) << int(c.version) << " word " << k;
        EXPECT_EQ(p.GetMask(5), 0u);
    }
    // Masks written at 1188 but a header saying version 1: the old offset holds zeros.
    std::vector<uint8_t> bytes;
    FxpSpec s;
    s.name = "x";
    s.masks[0] = 7;
    ASSERT_TRUE(WriteFxp(PresetDir() + "/x.fxp", s));
    bytes = ReadFileBytes(PresetDir() + "/x.fxp");
    bytes[15] = 1;
    std::FILE* f = std::fopen((PresetDir() + "/x.fxp").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CPreset p;
    ASSERT_TRUE(p.readPresetFile(PresetDir() + "/x.fxp"));
    EXPECT_EQ(p.GetMask(0), 0u);
}

TEST(PresetPool, UnopenableFileIsNotAPreset)
{
    TempDataFolder temp;
    CPreset p;
    EXPECT_FALSE(p.readPresetFile(PresetDir() + "/nothing.fxp"));
    EXPECT_FALSE(p.readPresetFile(PresetDir()));
}

TEST(PresetCategories, VocabulariesAnswerNamesAndEmptyTextOutOfRange)
{
    struct Case
    {
        int type;
        int index;
        const char* text;
    };
    const Case cases[] = {{0, 0, "Ambient"},
                          {0, 14, "Other"},
                          {0, 15, ""},
                          {0, 17, "Favourites"},
                          {0, 18, ""},
                          {0, 31, ""},
                          {0, 32, ""},
                          {0, -1, ""},
                          {1, 10, "Physical model"},
                          {1, 16, "Sequence"},
                          {1, 17, ""},
                          {2, 14, "Wooden"},
                          {2, 15, ""},
                          {3, 2, "Slow attack"},
                          {3, 14, "Random"},
                          {4, 13, "World Music"},
                          {4, 14, ""},
                          {5, 0, ""},
                          {-1, 0, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetCategoryName(c.type, c.index), c.text) << c.type << "," << c.index;
    const char* types[] = {"Category", "Source", "Timbre", "Expression", "Style", "", ""};
    const int typeArgs[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetCategoryTypeName(typeArgs[i]), types[i]);
    // Every vocabulary: 32 entries, none null, nothing past the 18 button rows.
    for (int t = 0; t < kCategoryTypes; ++t)
        for (int i = kCategoryButtons; i < kCategoryEntries; ++i)
            EXPECT_STREQ(GetCategoryName(t, i), "");
}

TEST(PresetCategories, MatchesNeedsOneSharedBitInEveryNonZeroFilter)
{
    struct Case
    {
        uint32_t masks[5];
        uint32_t f[5];
        bool pass;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true},
        {{1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, true},
        {{2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, true},
        {{4, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, false},
        {{1, 0, 0x10, 0, 0}, {3, 0, 0x10, 0, 0}, true},
        {{1, 0, 0x20, 0, 0}, {3, 0, 0x10, 0, 0}, false},
        {{0, 0, 0x10, 0, 0}, {3, 0, 0x10, 0, 0}, false},
        {{0, 0, 0, 0, 0x80000000u}, {0, 0, 0, 0, 0x80000000u}, true},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {1, 1, 1, 1, 1}, false},
        {{0x20000, 0, 0, 0, 0}, {0x20000, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        CPreset p;
        for (int k = 0; k < 5; ++k)
            p.masks[k] = c.masks[k];
        EXPECT_EQ(p.Matches(c.f[0], c.f[1], c.f[2], c.f[3], c.f[4]), c.pass)
            << std::hex << c.masks[0] << " " << c.f[0] << " " << c.f[2];
    }
}

TEST(PresetPool, SetUserPathSanitisesTheFileNameAndKeepsTheName)
{
    TempDataFolder temp;
    const std::string user = PresetDir() + "/User/";
    struct Case
    {
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        {"Warm Pad", "Warm Pad"},
        {"a/b#1", "a b 1"},
        {"   Lead", "Lead"},
        {"(x) y-z_1.2", "(x) y z 1 2"},
        {std::string(40, 'q'), std::string(31, 'q')},
        {"../../etc/passwd", "      etc passwd"},
        {"caf\xC3\xA9", "caf  "},
        {" " + std::string(35, 'w'), std::string(30, 'w')},
    };
    for (const Case& c : cases) {
        CPreset p;
        p.SetUserPath(c.name);
        EXPECT_EQ(p.GetName(), c.name);
        EXPECT_EQ(p.GetPath(), user + c.file + ".fxp") << c.name;
    }
}

TEST(PresetPool, StoreUnderANewNameWritesAUserPresetAndRescans)
{
    // The file appears as Presets/User/<sanitised>.fxp with a zero name field and our chunk;
    // the rescanned pool holds it with its name and masks.
    TempDataFolder temp;
    CPresetPool pool;
    pool.ScanOnce();
    FxpSpec s;
    s.name = "My/Sound";
    s.masks[0] = 0x20000;
    s.fill = 9;
    const std::vector<uint8_t> chunk = MakeChunk(s);
    const uint32_t g = pool.Generation();
    EXPECT_TRUE(pool.storeUserPreset("My/Sound", chunk.data()));
    EXPECT_NE(pool.Generation(), g);
    const std::vector<uint8_t> file = ReadFileBytes(PresetDir() + "/User/My Sound.fxp");
    ASSERT_EQ(file.size(), kPresetFileHeaderSize + kPresetChunkSize);
    const uint8_t head[24] = {'C', 'c', 'n', 'K', 0,   0,   0,   0,   'F', 'P', 'C', 'h',
                              0,   0,   0,   3,   'O', 'T', 'S', 'R', 0,   0,   0,   1};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 24),
              std::vector<uint8_t>(head, head + 24));
    EXPECT_EQ(file[26], 4);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 28, file.begin() + 56),
              std::vector<uint8_t>(28, 0));
    EXPECT_EQ(file[58], 0x05);
    EXPECT_EQ(file[59], 0x00);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 60, file.end()), chunk);
    ASSERT_EQ(pool.Entries()->size(), 1u);
    EXPECT_EQ(pool.Entries()->front().GetName(), "My/Sound");
    EXPECT_EQ(pool.Entries()->front().GetMask(0), 0x20000u);
    EXPECT_EQ(pool.Entries()->front().GetFolderText(), "User");
}

TEST(PresetPool, StoreUnderAnExistingNameOverwritesTheFirstInListOrder)
{
    // Two presets named "Dup" in different folders: the store rewrites the first one's file in
    // place and leaves the other alone; no rescan happens, so the masks stay as last read.
    TempDataFolder temp;
    FxpSpec s;
    s.name = "Dup";
    s.masks[1] = 5;
    s.fill = 1;
    ASSERT_TRUE(WriteFxp(PresetDir() + "/A/dup.fxp", s));
    s.fill = 2;
    ASSERT_TRUE(WriteFxp(PresetDir() + "/B/dup.fxp", s));
    CPresetPool pool;
    pool.ScanOnce();
    ASSERT_EQ(pool.Entries()->size(), 2u);
    const uint32_t g = pool.Generation();
    FxpSpec n;
    n.name = "Dup";
    n.fill = 7;
    const std::vector<uint8_t> chunk = MakeChunk(n);
    EXPECT_TRUE(pool.storeUserPreset("Dup", chunk.data()));
    EXPECT_EQ(pool.Generation(), g);
    EXPECT_EQ(ReadFileBytes(PresetDir() + "/A/dup.fxp")[60 + 40], 7);
    EXPECT_EQ(ReadFileBytes(PresetDir() + "/B/dup.fxp")[60 + 40], 2);
    EXPECT_EQ(pool.Entries()->front().GetMask(1), 5u);
    EXPECT_EQ(pool.Entries()->front().GetChunk()[40], 7);
    // "dup" differs in case: a new user preset.
    EXPECT_TRUE(pool.storeUserPreset("dup", chunk.data()));
    EXPECT_EQ(pool.Entries()->size(), 3u);
}

TEST(PresetPool, HiddenFilesAreNotPresetsAndALeftTemporaryFileGoesAtTheNextStore)
{
    // Files and folders whose names begin with '.' are never listed, among them the temporary
    // file a store killed part-way left beside its preset (a whole program file named
    // ".Finger Bass.fxp.tessaran-tmp.Zz9Yy8", which would list "Finger Bass" twice); storing that
    // preset again removes it, and nothing else hidden (a user's ".Finger Bass.fxp.Zz9Yy8"
    // stays).
    TempDataFolder temp;
    FxpSpec s;
    s.name = "Finger Bass";
    ASSERT_TRUE(WriteFxp(PresetDir() + "/User/Finger Bass.fxp", s));
    ASSERT_TRUE(WriteFxp(PresetDir() + "/User/.Finger Bass.fxp.tessaran-tmp.Zz9Yy8", s));
    ASSERT_TRUE(WriteFxp(PresetDir() + "/User/.Finger Bass.fxp.Zz9Yy8", s));
    s.name = "Dotted";
    ASSERT_TRUE(WriteFxp(PresetDir() + "/.Dotted.fxp", s));
    s.name = "In A Hidden Folder";
    ASSERT_TRUE(WriteFxp(PresetDir() + "/.trash/In A Hidden Folder.fxp", s));
    CPresetPool pool;
    pool.ScanOnce();
    EXPECT_EQ(Names(pool), std::vector<std::string>{"Finger Bass"});

    FxpSpec n;
    n.name = "Finger Bass";
    n.fill = 7;
    const std::vector<uint8_t> chunk = MakeChunk(n);
    ASSERT_TRUE(pool.storeUserPreset("Finger Bass", chunk.data()));
    EXPECT_EQ(FolderNames(PresetDir() + "/User"),
              (std::vector<std::string>{".Finger Bass.fxp.Zz9Yy8", "Finger Bass.fxp"}));
    EXPECT_EQ(FolderNames(PresetDir()),
              (std::vector<std::string>{".Dotted.fxp", ".trash", "User"}));
    pool.Rescan();
    EXPECT_EQ(Names(pool), std::vector<std::string>{"Finger Bass"});
    EXPECT_EQ(pool.Entries()->front().GetChunk()[40], 7);
}

TEST(PresetPool, StoreIntoAnUnwritableFolderReportsFailure)
{
    // Without a "User" folder (or with a read-only one) nothing is written, the store answers
    // false and the rescanned pool does not claim the preset exists.
    TempDataFolder temp;
    ASSERT_TRUE(RemoveTree(PresetDir() + "/User"));
    CPresetPool pool;
    pool.ScanOnce();
    const std::vector<uint8_t> chunk = MakeChunk(FxpSpec{"Lost"});
    EXPECT_FALSE(pool.storeUserPreset("Lost", chunk.data()));
    EXPECT_TRUE(pool.Entries()->empty());
    if (geteuid() != 0) {
        ASSERT_EQ(mkdir((PresetDir() + "/User").c_str(), 0555), 0);
        EXPECT_FALSE(pool.storeUserPreset("Lost", chunk.data()));
        EXPECT_TRUE(pool.Entries()->empty());
        chmod((PresetDir() + "/User").c_str(), 0755);
    }
    CPreset p;
    p.path = PresetDir() + "/no/such/folder.fxp";
    EXPECT_FALSE(p.writePresetFile());
    EXPECT_FALSE(pool.storeUserPreset("Lost", nullptr));
}

} // namespace
