// The layout file's reader and writer: header, picture records, object records, the safe save.
#include "gui/GUIResource.h"
#include "gui/GLBitmapCache.h"
#include "pen/BmpBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"
#include "support/UserBitmapSlots.h"

#include "LayoutBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace layoutbytes;

class LayoutFile : public ::testing::Test
{
protected:
    void SetUp() override { FreeAllUserBitmaps(); }
    void TearDown() override { FreeAllUserBitmaps(); }

    // Opens the file and reads its header, then its pictures into the user slots: what the
    // picture pass answers. A file that does not open or whose header is refused fails the test.
    static GUIResource::EBitmapResult ReadPictures(GUIResource& reader, const std::string& path)
    {
        EXPECT_TRUE(reader.OpenForReading(path)) << path;
        EXPECT_TRUE(reader.ReadHeader()) << path;
        CGLBitmapCache cache;
        return reader.ReadBitmaps(cache);
    }

    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "layout.gui")
    {
        const std::string path = mFolder.Root() + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

    static std::vector<uint8_t> Picture(uint8_t grey, int width = 3, int height = 2)
    {
        return MakeBmp(width, height, 24, [grey](int, int) { return Grey(grey); });
    }

    TempDataFolder mFolder;
};

// Only "OGUI", "0101" and a header that arrives whole are taken; the name is not compared.
TEST_F(LayoutFile, HeaderIsCheckedByTagsAndLength)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<uint8_t> otherName = Header();
    otherName[8] = 'X';
    std::vector<uint8_t> shortHeader = Header();
    shortHeader.resize(295);
    const Case cases[] = {
        {"own header", Header(), true},           {"other name", otherName, true},
        {"foreign magic", Header("RIFF"), false}, {"other version", Header("OGUI", "0102"), false},
        {"one byte short", shortHeader, false},   {"empty", {}, false},
    };
    for (const Case& c : cases) {
        GUIResource reader;
        ASSERT_TRUE(reader.OpenForReading(Write(c.bytes))) << c.what;
        EXPECT_EQ(reader.ReadHeader(), c.accepted) << c.what;
    }
    GUIResource missing;
    EXPECT_FALSE(missing.OpenForReading(mFolder.Root() + "/none.gui"));
}

// Every field of a record comes back as written; positions above 65000 lose 65000, negative
// positions are stored as 0, the extras are signed and pages above 15 are gone.
TEST_F(LayoutFile, RecordFieldsRoundTrip)
{
    GUILayoutRecord out;
    std::memcpy(out.tag, "KNOB", 4);
    out.group = 0;
    out.index = 65;
    out.subIndex = 3;
    out.x = 65010;
    out.y = -7;
    out.width = 44;
    out.height = 65000;
    out.pageMask = 0x18002;
    out.dialogId = 10;
    out.layer = 5;
    out.extras[0] = 2;
    out.extras[1] = -1;
    out.extras[2] = 200;
    out.extras[3] = -300;
    for (int i = 0; i < 16; ++i)
        out.imageIds[i] = i * 31;

    const std::string path = mFolder.Root() + "/records.gui";
    {
        GUIResource writer;
        ASSERT_TRUE(writer.OpenForWriting(path));
        writer.WriteRecord(out);
        ASSERT_TRUE(writer.Commit());
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), GUIResource::kRecordSize);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KNOB");
    EXPECT_EQ(bytes[4 + 2 * 3], 65010 & 0xFF); // x stored as given, low byte first
    EXPECT_EQ(bytes[4 + 2 * 3 + 1], 65010 >> 8);
    for (int w = 14; w < 30; ++w)
        EXPECT_EQ(bytes[4 + 2 * w] | bytes[5 + 2 * w] << 8, 0xFFFF) << "word " << w;

    GUIResource reader;
    ASSERT_TRUE(reader.OpenForReading(path));
    GUILayoutRecord in;
    ASSERT_TRUE(reader.ReadRecord(in));
    EXPECT_EQ(std::string(in.tag, 4), "KNOB");
    EXPECT_EQ(in.index, 65);
    EXPECT_EQ(in.subIndex, 3);
    EXPECT_EQ(in.x, 10);
    EXPECT_EQ(in.y, 0);
    EXPECT_EQ(in.width, 44);
    EXPECT_EQ(in.height, 65000);
    EXPECT_EQ(in.pageMask, 0x8002u);
    EXPECT_EQ(in.dialogId, 10);
    EXPECT_EQ(in.layer, 5);
    EXPECT_EQ(in.extras[0], 2);
    EXPECT_EQ(in.extras[1], -1);
    EXPECT_EQ(in.extras[2], 200);
    EXPECT_EQ(in.extras[3], -300);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(in.imageIds[i], i * 31);
    EXPECT_FALSE(reader.ReadRecord(in));
}

// A record cut short reads its missing words as 0; a lone partial tag still is a record.
TEST_F(LayoutFile, ShortRecordReadsZeros)
{
    std::vector<uint8_t> bytes;
    Record r;
    r.x = 300;
    r.y = 400;
    Object(bytes, r);
    bytes.resize(4 + 2 * 4); // tag, group, index, sub-index, x
    GUIResource reader;
    ASSERT_TRUE(reader.OpenForReading(Write(bytes)));
    GUILayoutRecord in;
    ASSERT_TRUE(reader.ReadRecord(in));
    EXPECT_EQ(in.x, 300);
    EXPECT_EQ(in.y, 0);
    EXPECT_EQ(in.width, 0);
    EXPECT_EQ(in.pageMask, 0u);
    EXPECT_EQ(in.extras[0], 0);
    EXPECT_FALSE(reader.ReadRecord(in));
}

// Pictures land in their named slots; ids 0 and 600 are read past and dropped, so the next
// picture and the objects after "IEND" still read right.
TEST_F(LayoutFile, PicturesFillSlotsAndForeignIdsAreSkipped)
{
    std::vector<uint8_t> bytes = Header();
    Bitmap(bytes, 0, "zero", Picture(10));
    Bitmap(bytes, 7, "seven", Picture(70, 5, 4));
    Bitmap(bytes, 600, "six hundred", Picture(60));
    std::vector<uint8_t> longName(70, 'n');
    longName.push_back(0);
    Bitmap(bytes, 511, reinterpret_cast<const char*>(longName.data()), Picture(51));
    End(bytes);
    Record r;
    r.x = 123;
    Object(bytes, r);

    GUIResource reader;
    EXPECT_EQ(ReadPictures(reader, Write(bytes)), GUIResource::EBitmapResult::kComplete);
    CGLBitmapCache cache;
    GUILayoutRecord in;
    ASSERT_TRUE(reader.ReadRecord(in));
    EXPECT_EQ(in.x, 123);

    char name[CGLBitmapCache::kNameSize];
    ASSERT_TRUE(cache.GetUserBitmapName(7, name));
    EXPECT_STREQ(name, "seven");
    int32_t w = 0, h = 0;
    cache.GetUserBitmap(7)->GetSize(w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    EXPECT_NEAR(cache.GetUserBitmap(7)->GetBrightness(0.5f, 0.5f), 70.0f / 255.0f, 1e-3f);
    ASSERT_TRUE(cache.GetUserBitmapName(511, name));
    EXPECT_EQ(std::string(name), std::string(63, 'n')); // byte 63 forced to the terminator
    for (int32_t id = 1; id < CGLBitmapCache::kSlotCount; ++id)
        if (id != 7 && id != 511) {
            EXPECT_TRUE(cache.IsUserBitmapFree(id)) << id;
        }
}

// A file read again (as every editor of the process reads the same layout) leaves alone each slot
// that holds its record's name and picture already: the pixels a drawing took from it before
// stay where they were, whole (a drawing on another thread goes on reading them); a slot whose
// record changed its picture or its name takes the new one.
TEST_F(LayoutFile, ReadingTheSamePicturesAgainLeavesTheirSlotsAlone)
{
    const auto layout = [](uint8_t thirdGrey, const char* thirdName) {
        std::vector<uint8_t> bytes = Header();
        Bitmap(bytes, 1, "one", Picture(10));
        Bitmap(bytes, 2, "two", Picture(20, 4, 4));
        Bitmap(bytes, 3, thirdName, Picture(thirdGrey));
        End(bytes);
        return bytes;
    };
    CGLBitmapCache cache;
    // What a drawing holds of slots 1 and 2: the pixels' address and what it reads there.
    struct Held
    {
        const uint8_t* pixels = nullptr;
        std::vector<uint8_t> bytes;
    };
    Held held[3];
    GUIResource first;
    ASSERT_EQ(ReadPictures(first, Write(layout(30, "three"))),
              GUIResource::EBitmapResult::kComplete);
    for (int32_t id = 1; id <= 2; ++id) {
        const CGLBitmap* picture = cache.GetUserBitmap(id);
        ASSERT_NE(picture, nullptr);
        held[id].pixels = picture->GetPixels();
        held[id].bytes.assign(picture->GetPixels(), picture->GetPixels() + picture->GetImageSize());
    }

    struct Case
    {
        const char* what;
        uint8_t thirdGrey;
        const char* thirdName;
    };
    const Case cases[] = {
        {"the same file", 30, "three"},
        {"slot 3 with another picture", 31, "three"},
        {"slot 3 under another name", 31, "third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIResource again;
        ASSERT_EQ(ReadPictures(again, Write(layout(c.thirdGrey, c.thirdName), "again.gui")),
                  GUIResource::EBitmapResult::kComplete);
        for (int32_t id = 1; id <= 2; ++id) {
            ASSERT_NE(cache.GetUserBitmap(id), nullptr);
            EXPECT_EQ(cache.GetUserBitmap(id)->GetPixels(), held[id].pixels) << id;
            // Read where the drawing reads (freed memory if the slot had been written again).
            EXPECT_EQ(std::memcmp(held[id].pixels, held[id].bytes.data(), held[id].bytes.size()), 0)
                << id;
        }
        ASSERT_NE(cache.GetUserBitmap(3), nullptr);
        EXPECT_NEAR(cache.GetUserBitmap(3)->GetBrightness(0.5f, 0.5f), c.thirdGrey / 255.0f, 1e-3f);
        char name[CGLBitmapCache::kNameSize];
        ASSERT_TRUE(cache.GetUserBitmapName(3, name));
        EXPECT_STREQ(name, c.thirdName);
    }
}

// A refused picture ends the load; a section cut before "IEND" ends the pictures cleanly.
TEST_F(LayoutFile, RefusedPictureStopsAndShortSectionEnds)
{
    std::vector<uint8_t> bad = Picture(40);
    bad[0] = 'X'; // not "BM"
    std::vector<uint8_t> refused = Header();
    Bitmap(refused, 3, "bad", bad);
    End(refused);
    {
        GUIResource reader;
        EXPECT_EQ(ReadPictures(reader, Write(refused, "refused.gui")),
                  GUIResource::EBitmapResult::kRefused);
        EXPECT_TRUE(CGLBitmapCache().IsUserBitmapFree(3));
    }
    std::vector<uint8_t> cut = Header();
    Bitmap(cut, 4, "good", Picture(40));
    cut.push_back('I');
    cut.push_back('E');
    {
        GUIResource reader;
        EXPECT_EQ(ReadPictures(reader, Write(cut, "cut.gui")),
                  GUIResource::EBitmapResult::kComplete);
        EXPECT_FALSE(CGLBitmapCache().IsUserBitmapFree(4));
        GUILayoutRecord in;
        EXPECT_FALSE(reader.ReadRecord(in));
    }
}

// A file cut anywhere (inside the header, a picture record, its image or an object record)
// reads without a fault and never leaves a half-read picture in a slot.
TEST_F(LayoutFile, FilesCutAtAnyOffsetReadClean)
{
    std::vector<uint8_t> whole = Header();
    Bitmap(whole, 9, "nine", Picture(90, 4, 3));
    End(whole);
    Object(whole, Record{});
    Object(whole, Record{});
    const size_t offsets[] = {0,
                              3,
                              8,
                              100,
                              295,
                              296,
                              299,
                              302,
                              365,
                              366,
                              380,
                              400,
                              whole.size() - 100,
                              whole.size() - 96,
                              whole.size() - 1};
    for (size_t cut : offsets) {
        FreeAllUserBitmaps();
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
        GUIResource reader;
        ASSERT_TRUE(reader.OpenForReading(Write(bytes)));
        if (!reader.ReadHeader())
            continue;
        CGLBitmapCache cache;
        const auto result = reader.ReadBitmaps(cache);
        if (result == GUIResource::EBitmapResult::kRefused) {
            EXPECT_TRUE(cache.IsUserBitmapFree(9)) << "cut at " << cut;
            continue;
        }
        int records = 0;
        GUILayoutRecord in;
        while (reader.ReadRecord(in))
            ++records;
        EXPECT_LE(records, 2) << "cut at " << cut;
    }
}

// Pictures the writer marks used come back byte for byte; unmarked or unnamed slots are left
// out; "IEND" closes the section.
TEST_F(LayoutFile, WrittenPicturesReadBack)
{
    CGLBitmapCache cache;
    const std::vector<uint8_t> picture = Picture(123, 6, 5);
    for (int32_t id : {2, 300, 9}) {
        CGLBitmap* bitmap = cache.PrepareUserBitmap(id, id == 9 ? "" : "pic");
        OSFile file;
        const std::string path = Write(picture, "p.bmp");
        ASSERT_TRUE(file.Open(path, "rb"));
        ASSERT_TRUE(bitmap->ReadBMP(file));
    }
    cache.SetUserBitmapUsed(2, true);
    cache.SetUserBitmapUsed(9, true); // unnamed: not written
    const std::string path = mFolder.Root() + "/pictures.gui";
    {
        GUIResource writer;
        ASSERT_TRUE(writer.OpenForWriting(path));
        writer.WriteHeader();
        writer.WriteBitmaps(cache);
        ASSERT_TRUE(writer.Commit());
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), GUIResource::kHeaderSize + 70);
    EXPECT_EQ(std::string(bytes.begin() + 296, bytes.begin() + 300), "IBMP");
    EXPECT_EQ(bytes[300], 2);
    EXPECT_EQ(bytes[301], 0);
    EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "IEND");

    FreeAllUserBitmaps();
    GUIResource reader;
    EXPECT_EQ(ReadPictures(reader, path), GUIResource::EBitmapResult::kComplete);
    GUILayoutRecord none;
    EXPECT_FALSE(reader.ReadRecord(none));
    ASSERT_NE(cache.GetUserBitmap(2), nullptr);
    int32_t w = 0, h = 0;
    cache.GetUserBitmap(2)->GetSize(w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 5);
    EXPECT_NEAR(cache.GetUserBitmap(2)->GetBrightness(0.3f, 0.7f), 123.0f / 255.0f, 1e-3f);
    EXPECT_TRUE(cache.IsUserBitmapFree(9));
    EXPECT_TRUE(cache.IsUserBitmapFree(300));
}

// A save that is abandoned or fails leaves the old file whole and no temporary file behind.
TEST_F(LayoutFile, AbandonedSaveKeepsOldFile)
{
    const std::string path = Write({'o', 'l', 'd'}, "keep.gui");
    {
        GUIResource writer;
        ASSERT_TRUE(writer.OpenForWriting(path));
        writer.WriteHeader();
        EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    } // never committed
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    for (const std::string& name : FolderNames(mFolder.Root()))
        EXPECT_NE(name.rfind(".keep.gui.", 0), 0u) << "a temporary file was left: " << name;

    GUIResource writer;
    EXPECT_FALSE(writer.OpenForWriting(mFolder.Root() + "/no such folder/x.gui"));
    EXPECT_FALSE(writer.Commit());
}

} // namespace
