// The page background, the dialog frame and the about box as the view manager drives them:
// pictures by page, the about box's mark and darkening, the help menu, the close box.
#include "editor/EditorObjectClasses.h"
#include "editor/GUIBackground.h"
#include "editor/GUIDialog.h"
#include "editor/UIAboutBox.h"
#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"
#include "platform/Shell.h"
#include "support/TempDataFolder.h"
#include "support/UserBitmapSlots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Pixel
{
    int b, g, r;
    bool operator==(const Pixel&) const = default;
};

class FrameObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEditorObjectClasses();
        FreeAllUserBitmaps();
        mRenderer.CreateOffscreen(960, 650, 24);
        mHead = std::make_unique<GUIHead>(&mRenderer, nullptr);
    }
    void TearDown() override
    {
        mHead.reset();
        FreeAllUserBitmaps();
    }
    // A user slot filled with one colour (blue, green, red).
    static void SolidSlot(int32_t id, int w, int h, Pixel colour)
    {
        CGLBitmapCache cache;
        CGLBitmap* bitmap = cache.PrepareUserBitmap(id, "solid");
        ASSERT_TRUE(bitmap->Create(w, h, 24));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = bitmap->PixelAddress(x, y);
                p[0] = uint8_t(colour.b);
                p[1] = uint8_t(colour.g);
                p[2] = uint8_t(colour.r);
            }
    }
    Pixel At(int x, int y) const
    {
        const uint8_t* p = mRenderer.GetSurface()->PixelAddress(x, y);
        return p ? Pixel{p[0], p[1], p[2]} : Pixel{-1, -1, -1};
    }
    template <class T> T* Add(const char tag[4], int x, int y, int w, int h, int dialog = 0)
    {
        auto object = CreateGUIObject(tag);
        object->x = x;
        object->y = y;
        object->width = w;
        object->height = h;
        object->dialogId = dialog;
        auto* typed = dynamic_cast<T*>(object.get());
        EXPECT_NE(typed, nullptr) << tag;
        mHead->AddObject(std::move(object));
        return typed;
    }
    GUIBackground* AddBackground()
    {
        auto* bkgd = Add<GUIBackground>("BKGD", 0, 0, 960, 650);
        for (int page = 0; page < 3; ++page) {
            SolidSlot(10 + page, 960, 650, Pixel{20 + 40 * page, 30, 40});
            bkgd->imageIds[page] = 10 + page;
        }
        return bkgd;
    }

    CUnifiedDC mRenderer;
    std::unique_ptr<GUIHead> mHead;
};

// The factory makes the three classes by their tags, with their layers after Init.
TEST_F(FrameObjects, FactoryMakesTheFrameClasses)
{
    auto bkgd = CreateGUIObject("BKGD");
    auto dlog = CreateGUIObject("DLOG");
    auto abox = CreateGUIObject("ABOX");
    EXPECT_NE(dynamic_cast<GUIBackground*>(bkgd.get()), nullptr);
    EXPECT_NE(dynamic_cast<GUIDialog*>(dlog.get()), nullptr);
    EXPECT_NE(dynamic_cast<CUIAboutBox*>(abox.get()), nullptr);
    EXPECT_EQ(bkgd->layer, 0);
    EXPECT_EQ(dlog->layer, 3);
    EXPECT_EQ(abox->layer, 2);
}

// Each page shows the background's image of its number; an empty slot leaves no picture.
TEST_F(FrameObjects, PageShowsItsImage)
{
    GUIBackground* bkgd = AddBackground();
    for (int page = 0; page < 3; ++page) {
        mHead->SetPage(page);
        EXPECT_EQ(At(500, 300), (Pixel{20 + 40 * page, 30, 40})) << "page " << page;
    }
    bkgd->imageIds[2] = 0;
    mHead->SetPage(2);
    EXPECT_EQ(mRenderer.GetBackground(), nullptr);
    bkgd->imageIds[2] = 12;
    mHead->SetPage(20); // beyond the 16 image ids: no picture, no fault
    EXPECT_EQ(mRenderer.GetBackground(), nullptr);
}

// A press at (49, 29) opens and closes the about box; (50, 29) and (49, 30) do nothing; a
// click on the box closes it.
TEST_F(FrameObjects, ProductMarkTogglesTheAboutBox)
{
    GUIBackground* bkgd = AddBackground();
    Add<CUIAboutBox>("ABOX", 280, 170, 400, 260, GUIHead::kAboutBoxDialog);
    mHead->Redraw();
    bkgd->OnMouseDown(1, GUIPoint{50, 29});
    bkgd->OnMouseDown(1, GUIPoint{49, 30});
    EXPECT_EQ(mHead->GetDialogId(), 0);
    bkgd->OnMouseDown(1, GUIPoint{49, 29});
    EXPECT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
    bkgd->OnMouseDown(1, GUIPoint{0, 0});
    EXPECT_EQ(mHead->GetDialogId(), 0);
    bkgd->OnMouseDown(1, GUIPoint{49, 29});
    ASSERT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
    mHead->FindAboutBox()->OnMouseDown(1, GUIPoint{300, 200});
    EXPECT_EQ(mHead->GetDialogId(), 0);
}

// The open about box darkens the area under its shadow once, however often it is drawn; its
// picture shows; closing it brings the page back.
TEST_F(FrameObjects, AboutBoxDarkensOnce)
{
    AddBackground();
    auto* box = Add<CUIAboutBox>("ABOX", 280, 170, 400, 260, GUIHead::kAboutBoxDialog);
    SolidSlot(30, 400, 260, Pixel{250, 250, 250});
    box->imageIds[0] = 30;
    mHead->SetPage(1);
    const Pixel page = At(300, 432); // under the shadow's bottom strip
    mHead->ToggleAboutBox();
    mHead->Redraw();
    const Pixel once = At(300, 432);
    EXPECT_LT(once.b, page.b);
    EXPECT_LT(once.r, page.r);
    box->Draw();
    mHead->Redraw();
    box->Draw();
    EXPECT_EQ(At(300, 432), once);
    EXPECT_GT(At(300, 190).g, 200); // the picture at 0.9 over the page
    mHead->ToggleAboutBox();
    EXPECT_EQ(At(300, 432), page);
    EXPECT_FALSE(box->IsCaptured());
}

// The background's context menu is the help menu at the click; "Help..." opens the manual in
// the data folder; the about entry toggles the box; entry 4 switches layout-edit mode on.
TEST_F(FrameObjects, HelpMenu)
{
    TempDataFolder folder;
    GUIBackground* bkgd = AddBackground();
    Add<CUIAboutBox>("ABOX", 280, 170, 400, 260, GUIHead::kAboutBoxDialog);
    EXPECT_EQ(bkgd->GetContextMenu(GUIPoint{100, 10}), 399);
    EXPECT_EQ(bkgd->GetContextMenuAnchor(), (GUIPoint{100, 10}));

    std::ofstream(folder.DataFolder() + "Manual.pdf") << "%PDF-1.4\n";
    std::vector<std::string> opened;
    auto previous = platform::SetShellOpenHandler([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_TRUE(bkgd->OnMenuCommand(399, 0));
    EXPECT_TRUE(bkgd->OnMenuCommand(399, 1));
    platform::SetShellOpenHandler(previous);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder.DataFolder() + "Manual.pdf");
    EXPECT_NE(opened[1].find("http"), std::string::npos);

    EXPECT_TRUE(bkgd->OnMenuCommand(399, 3));
    EXPECT_EQ(mHead->GetDialogId(), GUIHead::kAboutBoxDialog);
    EXPECT_FALSE(mHead->IsLayoutEditMode());
    EXPECT_TRUE(bkgd->OnMenuCommand(399, 4));
    EXPECT_TRUE(mHead->IsLayoutEditMode());
    EXPECT_TRUE(bkgd->OnMenuCommand(399, 77));
}

// Only a press inside the close box closes a dialog: x + w - 19 and the box's far edges do not.
TEST_F(FrameObjects, CloseBoxClosesTheDialog)
{
    AddBackground();
    auto* frame = Add<GUIDialog>("DLOG", 100, 120, 300, 130, 6);
    SolidSlot(40, 300, 130, Pixel{90, 90, 90});
    frame->imageIds[0] = 40;
    const int right = 100 + 300;
    const struct
    {
        GUIPoint point;
        bool closes;
    } cases[] = {{{right - 19, 125}, false}, {{right - 18, 125}, true},  {{right - 3, 122}, true},
                 {{right - 2, 125}, false},  {{right - 10, 121}, false}, {{right - 10, 138}, false},
                 {{right - 10, 137}, true}};
    for (const auto& c : cases) {
        mHead->OpenDialog(GUIPoint{100, 120}, 6, 0);
        ASSERT_EQ(mHead->GetDialogId(), 6);
        frame->OnMouseDown(1, c.point);
        EXPECT_EQ(mHead->GetDialogId() == 0, c.closes) << c.point.x << "," << c.point.y;
        mHead->CloseDialog();
    }
}

// An open dialog shows its picture with a shadow; a frame without a picture repaints the
// backdrop; the variant picks the image id and refuses ids beyond the 16.
TEST_F(FrameObjects, DialogPictureShadowAndVariant)
{
    AddBackground();
    mHead->SetPage(1);
    auto* frame = Add<GUIDialog>("DLOG", 100, 120, 300, 130, 6);
    SolidSlot(40, 300, 130, Pixel{200, 100, 50});
    SolidSlot(41, 300, 130, Pixel{10, 220, 10});
    frame->imageIds[0] = 40;
    frame->imageIds[1] = 41;
    const Pixel page = At(402, 249);
    mHead->OpenDialog(GUIPoint{100, 120}, 6, 0);
    EXPECT_EQ(At(200, 200), (Pixel{200, 100, 50}));
    EXPECT_LT(At(402, 249).b, page.b); // the shadow
    EXPECT_EQ(frame->GetBackdrop(), CGLBitmapCache().GetUserBitmap(40));
    frame->SetVariant(1, GUIPoint{});
    frame->SetVariant(16, GUIPoint{});
    EXPECT_EQ(frame->GetVariant(), 1);
    const GUIRect drawn = frame->Draw();
    EXPECT_EQ(drawn, (GUIRect{100, 120, 404, 254}));
    EXPECT_EQ(At(200, 200), (Pixel{10, 220, 10}));
}

} // namespace
