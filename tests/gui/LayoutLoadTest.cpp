// The view manager's layout file: what a load makes of header-only, odd, cut and foreign files,
// the page background's size, inactive bindings, and saves that reproduce the file byte for
// byte and happen only in layout-edit mode.
#include "editor/EditorObjectClasses.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "pen/BmpBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"
#include "support/UserBitmapSlots.h"
#include "tables/ParameterTable.h"

#include "LayoutBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace layoutbytes;

class LayoutLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildParameterTable();
        RegisterEditorObjectClasses();
        FreeAllUserBitmaps();
        mRenderer.CreateOffscreen(960, 650, 24);
    }
    void TearDown() override { FreeAllUserBitmaps(); }

    std::string LayoutPath() const { return mFolder.DataFolder() + GUIResource::kFileName; }
    void Install(const std::vector<uint8_t>& bytes) const { WriteFile(LayoutPath(), bytes); }

    std::unique_ptr<GUIHead> Load(bool layoutEdit = false)
    {
        auto head = std::make_unique<GUIHead>(&mRenderer, nullptr);
        head->SetLayoutEditMode(layoutEdit);
        head->LoadLayout();
        return head;
    }

    static std::vector<uint8_t> Picture(uint8_t grey, int w = 4, int h = 3)
    {
        return MakeBmp(w, h, 24, [grey](int, int) { return Grey(grey); });
    }

    TempDataFolder mFolder;
    CUnifiedDC mRenderer;
};

// A header with "IEND" and nothing after it gives an empty view; missing and foreign files too.
TEST_F(LayoutLoad, HeaderOnlyMissingAndForeignFilesGiveAnEmptyView)
{
    EXPECT_TRUE(Load()->GetObjects().empty()); // no file
    std::vector<uint8_t> bytes = Header();
    End(bytes);
    Install(bytes);
    EXPECT_TRUE(Load()->GetObjects().empty());
    std::vector<uint8_t> foreign = Header("RIFF");
    End(foreign);
    Object(foreign, Record{});
    Install(foreign);
    EXPECT_TRUE(Load()->GetObjects().empty());
}

// x = 65010 loads at 10; a background of 800 x 600 loads as 960 x 650 in layer 0; the record's
// keys bind the table's descriptor; the list is ordered by layer.
TEST_F(LayoutLoad, RecordsBecomeObjects)
{
    std::vector<uint8_t> bytes = Header();
    End(bytes);
    Record knob;
    knob.tag = "KNOB";
    knob.group = 0;
    knob.index = 2; // cutoff
    knob.x = 65010;
    knob.y = 65000 + 500;
    knob.layer = 5;
    Object(bytes, knob);
    Record background;
    background.tag = "BKGD";
    background.w = 800;
    background.h = 600;
    background.layer = 9;
    Object(bytes, background);
    Install(bytes);

    auto head = Load();
    const auto& objects = head->GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    const GUIObject& bkgd = *objects[0];
    EXPECT_STREQ(bkgd.GetTag(), "BKGD");
    EXPECT_EQ(bkgd.width, 960);
    EXPECT_EQ(bkgd.height, 650);
    EXPECT_EQ(bkgd.layer, 0);
    const GUIObject& k = *objects[1];
    EXPECT_STREQ(k.GetTag(), "KNOB");
    EXPECT_EQ(k.x, 10);
    EXPECT_EQ(k.y, 500);
    EXPECT_EQ(k.descriptor.group, 0);
    EXPECT_EQ(k.descriptor.index, 2);
    EXPECT_STREQ(k.descriptor.name, "Cutoff");
}

// A control bound to a device selector (an inactive record) is left out outside layout-edit
// mode and kept in it; keys the table lacks give the default binding.
TEST_F(LayoutLoad, InactiveBindingsOnlyInLayoutEditMode)
{
    std::vector<uint8_t> bytes = Header();
    End(bytes);
    Record device;
    device.tag = "SLCT";
    device.group = 3;
    device.index = 1; // MIDI input driver: inactive
    Object(bytes, device);
    Record unknown;
    unknown.tag = "KNOB";
    unknown.group = 0;
    unknown.index = 999;
    Object(bytes, unknown);
    Install(bytes);
    {
        auto head = Load(false);
        ASSERT_EQ(head->GetObjects().size(), 1u);
        EXPECT_STREQ(head->GetObjects()[0]->GetTag(), "KNOB");
        EXPECT_EQ(head->GetObjects()[0]->descriptor.index, 0);
    }
    auto head = Load(true);
    ASSERT_EQ(head->GetObjects().size(), 2u);
    EXPECT_EQ(head->GetObjects()[0]->descriptor.group, 3);
    EXPECT_EQ(head->GetObjects()[0]->descriptor.index, 1);
}

// Save, load and save again gives the same bytes (pictures, positions up to 65000, pages
// 0..15, layers); a failed or refused save keeps the file; with layout-edit mode off nothing is
// written at all.
TEST_F(LayoutLoad, SavingReproducesTheFileAndOnlyInLayoutEditMode)
{
    std::vector<uint8_t> bytes = Header();
    Bitmap(bytes, 3, "three", Picture(30));
    Bitmap(bytes, 200, "unused", Picture(200));
    End(bytes);
    const uint32_t positions[] = {0, 1, 959, 4000, 65000};
    for (int i = 0; i < 16; ++i) {
        Record r;
        r.tag = i % 2 ? "KNOB" : "PICT";
        r.group = 0;
        r.index = 2 + i;
        r.x = positions[i % 5];
        r.y = positions[(i + 2) % 5];
        r.pageMask = 1u << i;
        r.layer = 2 + i % 3;
        r.images[0] = i == 4 ? 3 : 0;
        Object(bytes, r);
    }
    Install(bytes);

    auto head = Load(false);
    head->SaveLayout(); // layout-edit mode off: the file stays as it was
    EXPECT_EQ(ReadBytes(LayoutPath()), bytes);

    head->SetLayoutEditMode(true);
    ASSERT_TRUE(head->SaveLayout());
    const std::vector<uint8_t> first = ReadBytes(LayoutPath());
    EXPECT_NE(first, bytes); // the picture no object holds is gone
    head.reset();
    FreeAllUserBitmaps();
    auto again = Load(true);
    ASSERT_EQ(again->GetObjects().size(), 16u);
    ASSERT_TRUE(again->SaveLayout());
    EXPECT_EQ(ReadBytes(LayoutPath()), first);
    for (const std::string& name : FolderNames(mFolder.DataFolder()))
        EXPECT_NE(name.rfind(".TESSARAN.gui.", 0), 0u) << "a temporary file was left: " << name;
}

// Files cut at any of a table of offsets, and pictures with slot ids 0 and 600, load without a
// fault; a refused picture ends the load with no objects read from inside it.
TEST_F(LayoutLoad, CutFilesAndForeignSlotIdsLoadClean)
{
    std::vector<uint8_t> whole = Header();
    Bitmap(whole, 0, "zero", Picture(10));
    Bitmap(whole, 5, "five", Picture(50));
    Bitmap(whole, 600, "six hundred", Picture(60));
    End(whole);
    Record r;
    r.tag = "PICT";
    r.images[0] = 5;
    Object(whole, r);
    Object(whole, r);
    {
        Install(whole);
        auto head = Load();
        EXPECT_EQ(head->GetObjects().size(), 2u);
        CGLBitmapCache cache;
        EXPECT_NE(cache.GetUserBitmap(5), nullptr);
    }
    for (size_t cut = 0; cut <= whole.size(); cut += 37) {
        FreeAllUserBitmaps();
        Install(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        auto head = Load();
        EXPECT_LE(head->GetObjects().size(), 2u) << "cut at " << cut;
    }
    std::vector<uint8_t> refused = Header();
    std::vector<uint8_t> bad = Picture(40);
    bad[28] = 16; // 16 bits per pixel: refused
    Bitmap(refused, 7, "bad", bad);
    End(refused);
    Object(refused, r);
    Install(refused);
    EXPECT_TRUE(Load()->GetObjects().empty());
}

TEST_F(LayoutLoad, PicturesBeyondTheTotalBudgetAreSkippedAndTheObjectsStillRead)
{
    // Pictures are kept while their pixels fit the load's total budget; one that would go beyond
    // it is read past and dropped, later ones that fit are kept, and the objects after the
    // pictures are all read.
    constexpr uint64_t kPicture = 100 * 100 * 3; // pixels of one 100 x 100 24-bit picture
    std::vector<uint8_t> bytes = Header();
    Bitmap(bytes, 1, "one", Picture(10, 100, 100));
    Bitmap(bytes, 2, "two", Picture(20, 100, 100));
    Bitmap(bytes, 3, "three", Picture(30, 100, 100));
    Bitmap(bytes, 4, "small", Picture(40, 10, 10));
    End(bytes);
    Record r;
    r.tag = "PICT";
    r.images[0] = 1;
    Object(bytes, r);
    Object(bytes, r);
    Install(bytes);

    GUIResource file;
    ASSERT_TRUE(file.OpenForReading(LayoutPath()));
    ASSERT_TRUE(file.ReadHeader());
    CGLBitmapCache cache;
    EXPECT_EQ(file.ReadBitmaps(cache, 2 * kPicture + 1000), GUIResource::EBitmapResult::kComplete);
    EXPECT_NE(cache.GetUserBitmap(1), nullptr);
    EXPECT_NE(cache.GetUserBitmap(2), nullptr);
    EXPECT_EQ(cache.GetUserBitmap(3), nullptr);
    EXPECT_NE(cache.GetUserBitmap(4), nullptr);
    int objects = 0;
    while (file.ReadObject() != nullptr)
        ++objects;
    EXPECT_EQ(objects, 2);

    // Within the stated budget the same file keeps every picture.
    FreeAllUserBitmaps();
    auto head = Load();
    EXPECT_EQ(head->GetObjects().size(), 2u);
    for (int32_t id = 1; id <= 4; ++id)
        EXPECT_NE(cache.GetUserBitmap(id), nullptr) << id;
}

} // namespace
