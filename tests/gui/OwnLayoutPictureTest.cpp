// Our layout as the view manager draws it: the VOICE page, rendered headless from the built
// layout file, matches the committed snapshot around its controls within a small tolerance,
// and the pages, dialogs and about box show their own pictures.
#include "common/gfx/GLBitmap.h"
#include "common/sys/OSFile.h"
#include "editor/EditorObjectClasses.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "tables/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kLayoutPath = std::string(TESSARAN_DATA_BUILD_DIR) + "/TESSARAN.gui";
const std::string kSnapshotPath =
    std::string(TESSARAN_SOURCE_DIR) + "/tests/gui/snapshots/voice-page-half.bmp";

class OwnLayoutPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildParameterTable();
        RegisterEditorObjectClasses();
        mRenderer.CreateOffscreen(960, 650, 24);
        mHead = std::make_unique<GUIHead>(&mRenderer, nullptr);
        mHead->LoadLayoutFrom(kLayoutPath);
        ASSERT_FALSE(mHead->GetObjects().empty()) << kLayoutPath;
    }

    const uint8_t* At(int x, int y) const { return mRenderer.GetSurface()->PixelAddress(x, y); }

    // Pixels a control or its label may draw over: its rectangle grown by the label's room.
    std::vector<uint8_t> ControlMask() const
    {
        std::vector<uint8_t> mask(960 * 650, 0);
        for (const auto& object : mHead->GetObjects()) {
            if (object->layer == 0 || !object->IsVisible())
                continue;
            for (int y = object->y - 4; y < object->y + object->height + 16; ++y)
                for (int x = object->x - 8; x < object->x + object->width + 8; ++x)
                    if (x >= 0 && x < 960 && y >= 0 && y < 650)
                        mask[y * 960 + x] = 1;
        }
        return mask;
    }

    CUnifiedDC mRenderer;
    std::unique_ptr<GUIHead> mHead;
};

// The VOICE page around its controls: every second pixel compared with the committed snapshot
// (channels within 8 levels on all but 0.5 % of the compared pixels). A failing run writes the
// picture and the differences beside the build for a reviewer to look at.
// TESSARAN_UPDATE_SNAPSHOTS=1 writes the snapshot instead.
TEST_F(OwnLayoutPicture, VoicePageMatchesSnapshot)
{
    mHead->SetPage(1);
    CGLBitmap half;
    ASSERT_TRUE(half.Create(480, 325, 24));
    for (int y = 0; y < 325; ++y)
        for (int x = 0; x < 480; ++x)
            std::memcpy(half.PixelAddress(x, y), At(2 * x, 2 * y), 3);
    if (const char* update = std::getenv("TESSARAN_UPDATE_SNAPSHOTS"); update && *update == '1') {
        OSFile file;
        ASSERT_TRUE(file.Open(kSnapshotPath, "wb"));
        ASSERT_TRUE(half.WriteBMP(file));
        GTEST_SKIP() << "snapshot written";
    }
    CGLBitmap snapshot;
    {
        OSFile file;
        ASSERT_TRUE(file.Open(kSnapshotPath, "rb")) << kSnapshotPath;
        ASSERT_TRUE(snapshot.ReadBMP(file));
    }
    int32_t w = 0, h = 0;
    snapshot.GetSize(w, h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 325);
    const std::vector<uint8_t> mask = ControlMask();
    CGLBitmap difference;
    ASSERT_TRUE(difference.Create(480, 325, 24));
    int compared = 0, off = 0;
    for (int y = 0; y < 325; ++y)
        for (int x = 0; x < 480; ++x) {
            if (mask[(2 * y) * 960 + 2 * x])
                continue;
            ++compared;
            const uint8_t* a = half.PixelAddress(x, y);
            const uint8_t* b = snapshot.PixelAddress(x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            if (worst > 8) {
                ++off;
                std::memset(difference.PixelAddress(x, y), 255, 3);
            }
        }
    EXPECT_GT(compared, 50000);
    const bool same = off * 200 <= compared;
    EXPECT_TRUE(same) << off << " of " << compared << " pixels differ";
    if (!same) {
        OSFile file;
        if (file.Open(std::string(TESSARAN_BUILD_DIR) + "/voice-page-actual.bmp", "wb"))
            half.WriteBMP(file);
        OSFile diff;
        if (diff.Open(std::string(TESSARAN_BUILD_DIR) + "/voice-page-difference.bmp", "wb"))
            difference.WriteBMP(diff);
    }
}

// Each page paints its own background picture: the panel titles' accent marks sit where that
// page's panels are, and nowhere else.
TEST_F(OwnLayoutPicture, PagesShowTheirPanels)
{
    // The accent mark of a panel title: (panel x + 9, panel y + 12).
    const struct
    {
        int page, x, y;
        bool mark;
    } probes[] = {
        {0, 13, 368, true}, // PLAYBACK
        {1, 13, 62, true},  // PITCH
        {2, 13, 62, true},  // EFFECTS
        {1, 13, 342, true}, // ENVELOPES
        {0, 13, 342, false}, {2, 13, 342, false}, {0, 713, 62, true},
        {1, 713, 62, true},  {2, 713, 62, true}, // PRESETS on every page
    };
    for (const auto& p : probes) {
        mHead->SetPage(p.page);
        const uint8_t* px = At(p.x, p.y);
        const bool accent = px[0] > 180 && px[2] < 140; // blue over red
        EXPECT_EQ(accent, p.mark) << "page " << p.page << " at " << p.x << "," << p.y;
    }
}

// The effect editors open over the page with their frame picture; the about box shows the
// product picture and the version line, and closing it brings the page back.
TEST_F(OwnLayoutPicture, DialogsAndAboutBoxShowTheirPictures)
{
    mHead->SetPage(2);
    std::vector<uint8_t> page(At(0, 0), At(0, 0) + 960 * 3);
    for (int32_t dialog : {6, 7, 8, 11}) {
        mHead->OpenDialog(GUIPoint{100, 120}, dialog, 0);
        ASSERT_EQ(mHead->GetDialogId(), dialog);
        const uint8_t* title = At(170, 165); // inside the title strip of the frame at (160, 160)
        EXPECT_GT(title[0], 40) << "dialog " << dialog;
        mHead->CloseDialog();
    }
    mHead->ToggleAboutBox();
    mHead->Redraw();
    ASSERT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
    const uint8_t* version = nullptr;
    int bright = 0;
    for (int y = 170 + 235; y < 170 + 246; ++y)
        for (int x = 380; x < 580; ++x) {
            version = At(x, y);
            bright += version[0] > 150 && version[1] > 150 && version[2] > 150;
        }
    EXPECT_GT(bright, 30); // the version line's light grey text
    mHead->ToggleAboutBox();
    EXPECT_EQ(std::vector<uint8_t>(At(0, 0), At(0, 0) + 960 * 3), page);
}

} // namespace
