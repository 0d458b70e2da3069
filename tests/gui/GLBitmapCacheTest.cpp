// The bitmap cache: key pictures by note and state, and the 511 named user slots.
#include "gui/GLBitmapCache.h"
#include "pen/BmpBytes.h"
#include "support/TempDataFolder.h"
#include "support/UserBitmapSlots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// The user slots are process-wide: every test starts from all slots free.
class UserSlots : public ::testing::Test
{
protected:
    void SetUp() override { FreeAllUserBitmaps(); }
    void TearDown() override { FreeAllUserBitmaps(); }

    // A small picture file whose pixels carry `tag`.
    std::string Picture(const std::string& file, uint8_t tag, int width = 3)
    {
        const std::string path = mFolder.Root() + "/" + file;
        WriteFile(path, MakeBmp(width, 2, 24, [tag](int, int) { return Grey(tag); }));
        return path;
    }

    // Makes `bitmap` a 24-bit picture in memory, 3 x 2, every pixel grey `tag`; nothing for a
    // negative tag.
    static CGLBitmap& Solid(CGLBitmap& bitmap, int tag)
    {
        if (tag >= 0 && bitmap.Create(3, 2, 24))
            std::memset(bitmap.GetPixels(), tag, bitmap.GetImageSize());
        return bitmap;
    }

    static int32_t Width(CGLBitmap* bitmap)
    {
        int32_t w = 0, h = 0;
        if (bitmap != nullptr)
            bitmap->GetSize(w, h);
        return w;
    }

    TempDataFolder mFolder;
    CGLBitmapCache mCache;
};

} // namespace

// Proves the key-picture table: one case per note class and state, negative notes as black keys.
TEST(GLBitmapCache, KeyPicturesByNoteAndState)
{
    struct Case
    {
        int32_t note, state, id;
    };
    const Case cases[] = {
        {60, 0, 1077},  {60, 1, 1085},
        {60, 2, 1092}, // C
        {61, 0, 1099},  {61, 1, 1098},
        {61, 2, 1098}, // C sharp
        {62, 0, 1078},  {62, 1, 1086},
        {62, 2, 1093},                 // D
        {63, 0, 1099},  {63, 1, 1098}, // D sharp
        {64, 0, 1079},  {64, 1, 1087},
        {64, 2, 1094}, // E
        {65, 0, 1080},  {65, 1, 1088},
        {65, 2, 1095},                 // F
        {66, 0, 1099},  {66, 1, 1098}, // F sharp
        {67, 0, 1081},  {67, 1, 1089},
        {67, 2, 1096},                 // G
        {68, 0, 1099},  {68, 2, 1098}, // G sharp
        {69, 0, 1083},  {69, 1, 1084},
        {69, 2, 1091},                 // A
        {70, 0, 1099},  {70, 1, 1098}, // A sharp
        {71, 0, 1082},  {71, 1, 1090},
        {71, 2, 1097}, // B
        {12, 1, 1085},  {107, 2, 1097},
        {0, 0, 1077}, // other octaves
        {-1, 0, 1099},  {-5, 2, 1098},
        {-12, 1, 1085}, // negative remainders: black keys; -12 is a C
        {60, 7, 1077},  {60, -1, 1077},
        {61, -1, 1098}, // states outside 0..2
    };
    CGLBitmapCache cache;
    for (const Case& c : cases) {
        EXPECT_EQ(CGLBitmapCache::GetKeyResourceId(c.note, c.state), c.id)
            << c.note << "/" << c.state;
        EXPECT_EQ(cache.GetKeyBitmap(c.note, c.state), cache.GetResourceBitmap(c.id));
        EXPECT_NE(cache.GetKeyBitmap(c.note, c.state), nullptr);
    }
}

// Proves the other built-in pictures are reached by their getters, fonts limited to 0..3.
TEST(GLBitmapCache, BuiltInPicturesByGetter)
{
    CGLBitmapCache cache;
    EXPECT_EQ(cache.GetKnobImage(), cache.GetResourceBitmap(1543));
    EXPECT_EQ(cache.GetKnobMask(), cache.GetResourceBitmap(1542));
    EXPECT_EQ(cache.GetArrowBitmap(), cache.GetResourceBitmap(1846));
    EXPECT_EQ(cache.GetCheckBitmap(), cache.GetResourceBitmap(1868));
    EXPECT_EQ(cache.GetFontBitmap(0), cache.GetResourceBitmap(672));
    EXPECT_EQ(cache.GetFontBitmap(1), cache.GetResourceBitmap(669));
    EXPECT_EQ(cache.GetFontBitmap(2), cache.GetResourceBitmap(1842));
    EXPECT_EQ(cache.GetFontBitmap(3), cache.GetResourceBitmap(1843));
    EXPECT_EQ(cache.GetFontBitmap(-4), cache.GetFontBitmap(0));
    EXPECT_EQ(cache.GetFontBitmap(9), cache.GetFontBitmap(3));
    for (int32_t id = 1823; id <= 1826; ++id)
        EXPECT_NE(cache.GetResourceBitmap(id), nullptr);
    EXPECT_EQ(cache.GetResourceBitmap(1), nullptr);
    // Every handle sees the same tables, also when the first ones are made on two threads.
    CGLBitmap* seen[2] = {};
    std::thread a([&] { seen[0] = CGLBitmapCache().GetKnobImage(); });
    std::thread b([&] { seen[1] = CGLBitmapCache().GetKnobImage(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], cache.GetKnobImage());
    EXPECT_EQ(seen[1], cache.GetKnobImage());
}

// Proves importing the same name twice reuses its slot with the new picture, and that names
// compare exactly.
TEST_F(UserSlots, SameNameReusesItsSlot)
{
    const int32_t first = mCache.LoadUserBitmap("knob back", Picture("a.bmp", 10, 3).c_str());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Width(mCache.GetUserBitmap(first)), 3);
    EXPECT_EQ(mCache.LoadUserBitmap("Knob back", Picture("b.bmp", 20).c_str()), 2); // case counts
    EXPECT_EQ(mCache.LoadUserBitmap("knob back", Picture("c.bmp", 30, 5).c_str()), first);
    EXPECT_EQ(Width(mCache.GetUserBitmap(first)), 5);
    char name[CGLBitmapCache::kNameSize];
    EXPECT_TRUE(mCache.GetUserBitmapName(first, name));
    EXPECT_STREQ(name, "knob back");

    // A freed slot keeps its name, so importing that name again takes the same slot.
    mCache.FreeUserBitmap(first);
    EXPECT_EQ(mCache.GetUserBitmap(first), nullptr);
    EXPECT_TRUE(mCache.IsUserBitmapFree(first));
    EXPECT_EQ(mCache.LoadUserBitmap("knob back", Picture("d.bmp", 40).c_str()), first);
}

// Proves 511 names fill every slot, the 512th import answers 0, and freeing one makes room.
TEST_F(UserSlots, FiveHundredElevenNamesFillEverySlot)
{
    const std::string path = Picture("p.bmp", 50);
    for (int32_t i = 1; i < CGLBitmapCache::kSlotCount; ++i)
        ASSERT_EQ(mCache.LoadUserBitmap(("picture " + std::to_string(i)).c_str(), path.c_str()), i);
    EXPECT_EQ(mCache.LoadUserBitmap("one too many", path.c_str()), 0);
    // A name already held still imports into its own slot.
    EXPECT_EQ(mCache.LoadUserBitmap("picture 300", path.c_str()), 300);
    mCache.FreeUserBitmap(17);
    EXPECT_EQ(mCache.LoadUserBitmap("one too many", path.c_str()), 17);
}

// Proves a free slot reads "<empty>", and ids outside 1..511 are refused by every operation.
TEST_F(UserSlots, FreeSlotsAndForeignIds)
{
    char name[CGLBitmapCache::kNameSize] = "junk";
    EXPECT_FALSE(mCache.GetUserBitmapName(5, name));
    EXPECT_STREQ(name, "<empty>");
    for (int32_t id : {0, -1, 512, 100000}) {
        std::strcpy(name, "junk");
        EXPECT_FALSE(mCache.GetUserBitmapName(id, name));
        EXPECT_STREQ(name, "<empty>");
        EXPECT_EQ(mCache.GetUserBitmap(id), nullptr);
        EXPECT_EQ(mCache.PrepareUserBitmap(id, "x"), nullptr);
        mCache.FreeUserBitmap(id);
        mCache.SetUserBitmapUsed(id, true);
        EXPECT_FALSE(mCache.IsUserBitmapUsed(id));
        EXPECT_TRUE(mCache.IsUserBitmapFree(id));
    }
    // A slot in use without a name also reads "<empty>".
    ASSERT_NE(mCache.PrepareUserBitmap(9, ""), nullptr);
    EXPECT_FALSE(mCache.GetUserBitmapName(9, name));
    EXPECT_STREQ(name, "<empty>");
}

// Proves the layout reader's preparation: the slot is named, in use and emptied; long names are
// cut to 63 characters; the used flag is kept apart.
TEST_F(UserSlots, PreparedSlotsAreNamedAndEmpty)
{
    ASSERT_EQ(mCache.LoadUserBitmap("old", Picture("a.bmp", 1).c_str()), 1);
    CGLBitmap* bitmap = mCache.PrepareUserBitmap(1, "from layout");
    ASSERT_EQ(bitmap, mCache.GetUserBitmap(1));
    EXPECT_FALSE(bitmap->HasHeader());
    char name[CGLBitmapCache::kNameSize];
    EXPECT_TRUE(mCache.GetUserBitmapName(1, name));
    EXPECT_STREQ(name, "from layout");

    const std::string longName(100, 'n');
    ASSERT_NE(mCache.PrepareUserBitmap(200, longName.c_str()), nullptr);
    EXPECT_TRUE(mCache.GetUserBitmapName(200, name));
    EXPECT_EQ(std::string(name), longName.substr(0, 63));
    // The cut name is the one a later import of the long name finds.
    EXPECT_EQ(mCache.LoadUserBitmap(longName.c_str(), Picture("b.bmp", 2).c_str()), 200);

    EXPECT_FALSE(mCache.IsUserBitmapUsed(200));
    mCache.SetUserBitmapUsed(200, true);
    EXPECT_TRUE(mCache.IsUserBitmapUsed(200));
}

// Proves a failed import answers 0 and leaves the slot and its old picture as they were.
TEST_F(UserSlots, FailedImportKeepsTheOldPicture)
{
    const int32_t id = mCache.LoadUserBitmap("panel", Picture("good.bmp", 77, 4).c_str());
    ASSERT_EQ(id, 1);
    const std::string bad = mFolder.Root() + "/bad.bmp";
    WriteFile(bad, {'B', 'M', 0, 0});
    EXPECT_EQ(mCache.LoadUserBitmap("panel", bad.c_str()), 0);
    EXPECT_EQ(mCache.LoadUserBitmap("panel", (mFolder.Root() + "/missing.bmp").c_str()), 0);
    EXPECT_EQ(mCache.LoadUserBitmap("new name", bad.c_str()), 0);
    EXPECT_EQ(Width(mCache.GetUserBitmap(id)), 4);
    EXPECT_FLOAT_EQ(mCache.GetUserBitmap(id)->GetBrightness(0.5f, 0.5f), 77.0f / 255.0f);
    EXPECT_TRUE(mCache.IsUserBitmapFree(2)); // the failed new name took no slot
    char name[CGLBitmapCache::kNameSize];
    EXPECT_FALSE(mCache.GetUserBitmapName(2, name));
    EXPECT_EQ(mCache.LoadUserBitmap(nullptr, bad.c_str()), 0);
    EXPECT_EQ(mCache.LoadUserBitmap("x", nullptr), 0);
}

// Proves what the layout reader's store writes: a slot given the name and picture it holds
// already is not written at all (its pixels stay where they were, which an editor drawing from
// it on another thread relies on); another picture, another name or no picture is stored.
TEST_F(UserSlots, StoringWhatASlotHoldsWritesNothing)
{
    struct Case
    {
        const char* what;
        const char* name;
        int tag; // grey of the stored picture; -1 a picture without pixels
        bool untouched;
        bool free;
    };
    // Each case starts from slot 6 holding "panel" in grey 77.
    const Case cases[] = {
        {"the same name and picture", "panel", 77, true, false},
        {"another grey", "panel", 78, false, false},
        {"another name", "panel 2", 77, false, false},
        {"no picture", "panel", -1, false, true},
    };
    constexpr int32_t kSlot = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGLBitmap first;
        ASSERT_TRUE(mCache.StoreUserBitmap(kSlot, "panel", Solid(first, 77)));
        EXPECT_FALSE(first.IsLoaded()); // taken
        const uint8_t* before = mCache.GetUserBitmap(kSlot)->GetPixels();

        CGLBitmap next;
        ASSERT_TRUE(mCache.StoreUserBitmap(kSlot, c.name, Solid(next, c.tag)));
        EXPECT_FALSE(next.IsLoaded());
        EXPECT_EQ(mCache.IsUserBitmapFree(kSlot), c.free);
        if (!c.free) {
            const CGLBitmap* held = mCache.GetUserBitmap(kSlot);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(held->GetPixels() == before, c.untouched);
            EXPECT_FLOAT_EQ(held->GetBrightness(0.5f, 0.5f), float(c.tag) / 255.0f);
            char name[CGLBitmapCache::kNameSize];
            EXPECT_TRUE(mCache.GetUserBitmapName(kSlot, name));
            EXPECT_STREQ(name, c.name);
        }
        FreeAllUserBitmaps();
    }

    // A slot left free under a name keeps it for the import that looks for the name, and is
    // free again after the same store.
    CGLBitmap none;
    ASSERT_TRUE(mCache.StoreUserBitmap(9, "dropped", none));
    ASSERT_TRUE(mCache.StoreUserBitmap(9, "dropped", none));
    EXPECT_TRUE(mCache.IsUserBitmapFree(9));
    EXPECT_EQ(mCache.LoadUserBitmap("dropped", Picture("d.bmp", 5).c_str()), 9);

    // Ids outside the slots are refused and the picture stays with the caller.
    for (int32_t id : {0, -3, 512}) {
        CGLBitmap picture;
        EXPECT_FALSE(mCache.StoreUserBitmap(id, "x", Solid(picture, 1)));
        EXPECT_TRUE(picture.IsLoaded());
    }
}
