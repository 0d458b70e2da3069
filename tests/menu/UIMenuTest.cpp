// The pop-up menus: placement in the editor area, cascading submenus, mouse and keys, the look
// probed in the headless window, and the pixels under a menu put back exactly when it closes.
#include "gui/UIMenu.h"

#include "engine/UIMenuResource.h"
#include "common/gfx/GLBitmap.h"
#include "gui/BaseWnd.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "support/HeadlessWindowTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kReturn = 13, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int32_t kPageUp = 33, kPageDown = 34;

// One top-level menu of items with the given labels (values 1, 2, ...) and its end marker. The
// table keeps pointers to the labels, so they must outlive it.
void BuildSingleMenu(CUIMenuResource& table, int32_t id, const std::vector<std::string>& labels,
                     uint8_t checkedPosition = 0)
{
    table.ResetEntries();
    table.BeginMenu(id);
    int32_t position = 1;
    for (const std::string& label : labels) {
        table.AddEntry(id, position, kMenuEntryItem, 0, position, 0,
                       position == checkedPosition ? 1 : 0, label.c_str(), label.c_str());
        ++position;
    }
    table.AddEntry(0, 0, kMenuEntryItem, 0, 0, 0, 0, "", "");
    table.PublishEntries();
}

class MenuTest : public HeadlessWindowTest<CUIMenu::kAreaWidth, CUIMenu::kAreaHeight>
{
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // A pattern in which every pixel differs from its neighbours, so a restore off by one
        // pixel shows.
        for (int32_t y = 0; y < CUIMenu::kAreaHeight; ++y)
            for (int32_t x = 0; x < CUIMenu::kAreaWidth; ++x) {
                uint8_t* p = mDc.GetSurface()->PixelAddress(x, y);
                p[0] = uint8_t(x * 7 + y * 3);
                p[1] = uint8_t(x ^ y);
                p[2] = uint8_t(y * 5 + 11);
            }
        mDc.PaintAll(&mWindow);
        mTable = std::make_unique<CUIMenuResource>();
        mTable->BuildMenus();
        mEnu = std::make_unique<CUIMenu>(mTable.get());
    }

    // Paints the whole surface one colour and shows it.
    void Paper(const Bgr& c)
    {
        for (int32_t y = 0; y < CUIMenu::kAreaHeight; ++y)
            for (int32_t x = 0; x < CUIMenu::kAreaWidth; ++x) {
                uint8_t* p = mDc.GetSurface()->PixelAddress(x, y);
                for (int i = 0; i < 3; ++i)
                    p[i] = uint8_t(c[i]);
            }
        mDc.PaintAll(&mWindow);
    }

    std::vector<uint8_t> SurfaceBytes() const
    {
        const CGLBitmap* s = mDc.GetSurface();
        return std::vector<uint8_t>(s->GetPixels(), s->GetPixels() + s->GetImageSize());
    }

    std::vector<uint8_t> ScreenBytes() const
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(CUIMenu::kAreaWidth) * CUIMenu::kAreaHeight * 3);
        for (int32_t y = 0; y < CUIMenu::kAreaHeight; ++y)
            for (int32_t x = 0; x < CUIMenu::kAreaWidth; ++x) {
                uint8_t bgr[3] = {};
                WindowBackend::ReadPixel(mWindow.GetNative(), x, y, bgr);
                bytes.insert(bytes.end(), bgr, bgr + 3);
            }
        return bytes;
    }

    void Open(int32_t menuId, int32_t x, int32_t y)
    {
        mEnu->Open(&mDc, x, y, menuId, GUIRect{}, 1);
        ASSERT_TRUE(mEnu->IsOpen()) << "menu " << menuId;
    }

    static void Centre(const GUIRect& r, int32_t& x, int32_t& y)
    {
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }

    std::unique_ptr<CUIMenuResource> mTable;
    std::unique_ptr<CUIMenu> mEnu;
    std::vector<std::string> mLabels; // texts of menus built by a test
};

bool Near(const Bgr& a, const Bgr& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace

// A menu whose full area would leave the 960 x 650 editor area moves back inside it at the
// right and bottom edges; one that fits stays where it was opened.
TEST_F(MenuTest, OpensMovedBackIntoTheEditorArea)
{
    // A label 84 pixels wide makes the menu 84 + 32 wide and its full area 120.
    std::string label;
    CGLFont font;
    for (int32_t wide = 0; wide < 20 && label.empty(); ++wide)
        for (int32_t mid = 0; mid < 20 && label.empty(); ++mid)
            for (int32_t narrow = 0; narrow < 20; ++narrow) {
                const std::string text = std::string(size_t(wide), 'M') +
                                         std::string(size_t(mid), 'a') +
                                         std::string(size_t(narrow), 'i');
                if (font.GetTextWidth(text.c_str()) / 4 == 84) {
                    label = text;
                    break;
                }
            }
    ASSERT_FALSE(label.empty());
    mLabels = {label, "two", "three"};
    BuildSingleMenu(*mTable, 7, mLabels);

    struct Case
    {
        int32_t x, y, wantX, wantY;
    };
    const int32_t fullHeight = mTable->OpenMenu(7) >= 0 ? mTable->openHeight + 4 : -1;
    const Case cases[] = {
        {900, 10, 840, 10}, // the named case: full width 120 at x = 900 opens at 840
        {839, 10, 839, 10}, // ends one pixel before the edge: stays
        {840, 10, 840, 10}, // would end on the edge: 840 + 120 = 960 moves to 840 (no change)
        {10, 640, 10, 650 - fullHeight},
        {10, 650 - fullHeight - 1, 10, 650 - fullHeight - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << c.x << ", " << c.y << ")");
        Open(7, c.x, c.y);
        EXPECT_EQ(mEnu->GetFullRect().Width(), 120);
        EXPECT_EQ(mEnu->GetX(), c.wantX);
        EXPECT_EQ(mEnu->GetY(), c.wantY);
        EXPECT_EQ(mEnu->GetFullRect().Height(), fullHeight);
        mEnu->Close();
        EXPECT_FALSE(mEnu->IsOpen());
    }
    // An id that is not in the table opens nothing.
    mEnu->Open(&mDc, 10, 10, 12345, GUIRect{}, 1);
    EXPECT_FALSE(mEnu->IsOpen());
}

// The first entry of the colour-scheme menu is a submenu, which opens with the menu: beside the
// entry on the right, or on its left when it would reach the right edge.
TEST_F(MenuTest, SubmenuOpensBesideItsEntryAndFlipsLeftAtTheRightEdge)
{
    Open(3, 10, 100);
    CUIMenu* sub = mEnu->GetSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetMenuId(), 500);
    const GUIRect entry = mEnu->GetEntryRect(1);
    EXPECT_EQ(sub->GetX(), entry.right + CUIMenu::kSubmenuGap);
    EXPECT_EQ(sub->GetY(), entry.top);
    EXPECT_GT(sub->GetX(), mEnu->GetBodyRect().right);

    Open(3, 900, 100);
    sub = mEnu->GetSubmenu();
    ASSERT_NE(sub, nullptr);
    const GUIRect flipped = mEnu->GetEntryRect(1);
    EXPECT_EQ(sub->GetX(), 4 + flipped.left - sub->GetFullRect().Width() - CUIMenu::kSubmenuGap);
    EXPECT_LT(sub->GetBodyRect().right, mEnu->GetBodyRect().left + 4);
    EXPECT_EQ(mEnu->GetX(), 960 - mEnu->GetFullRect().Width());
}

// Down on the last item leaves the highlight there and Return chooses it; the walk skips the
// separator both ways; Page Up and Page Down (the wheel without the middle button) do nothing.
TEST_F(MenuTest, KeysWalkTheItemsWithoutWrappingAndReturnChooses)
{
    Open(399, 100, 100); // Help..., the web page, a separator, About
    EXPECT_EQ(mEnu->GetHighlight(), 1);
    struct Step
    {
        int32_t key;
        int32_t highlight;
    };
    const Step steps[] = {{kDown, 2}, {kDown, 4}, {kDown, 4}, {kPageUp, 4}, {kPageDown, 4},
                          {kUp, 2},   {kUp, 1},   {kUp, 1},   {kDown, 2},   {kDown, 4}};
    for (const Step& s : steps) {
        EXPECT_EQ(mEnu->OnKey(s.key, 0, 0), -1);
        EXPECT_EQ(mEnu->GetHighlight(), s.highlight) << "after key " << s.key;
    }
    const int32_t chosen = mEnu->OnKey(kReturn, 13, 0);
    EXPECT_GT(chosen, 0);
    EXPECT_FALSE(mEnu->IsOpen());
    EXPECT_EQ(mEnu->GetItemValue(chosen), 3); // "About TESSARAN..."
    EXPECT_STREQ(mTable->GetEntry(chosen).label, "About TESSARAN...");
    EXPECT_EQ(mEnu->GetItemValue(0), -1);
    EXPECT_EQ(mEnu->GetItemValue(mTable->GetEntryCount()), -1);
}

// Left closes the deepest submenu (nothing at the top level), Right opens the highlighted
// entry's submenu, Up and Down act in the deepest level, Escape closes everything unchosen.
TEST_F(MenuTest, KeysActOnTheDeepestLevel)
{
    Open(3, 100, 100);
    ASSERT_NE(mEnu->GetSubmenu(), nullptr);
    EXPECT_EQ(mEnu->OnKey(kDown, 0, 0), -1);
    EXPECT_EQ(mEnu->GetSubmenu()->GetHighlight(), 2);
    EXPECT_EQ(mEnu->GetHighlight(), 1);
    mEnu->OnKey(kLeft, 0, 0);
    EXPECT_EQ(mEnu->GetSubmenu(), nullptr);
    mEnu->OnKey(kLeft, 0, 0);
    EXPECT_TRUE(mEnu->IsOpen());
    mEnu->OnKey(kDown, 0, 0);
    EXPECT_EQ(mEnu->GetHighlight(), 2);
    mEnu->OnKey(kRight, 0, 0);
    ASSERT_NE(mEnu->GetSubmenu(), nullptr);
    EXPECT_EQ(mEnu->GetSubmenu()->GetMenuId(), 501);
    // Return on an item of the submenu chooses it: "invers RGB", value 10.
    const int32_t chosen = mEnu->OnKey(kReturn, 0, 0);
    EXPECT_EQ(mEnu->GetItemValue(chosen), 10);
    EXPECT_FALSE(mEnu->IsOpen());

    Open(3, 100, 100);
    EXPECT_EQ(mEnu->OnKey(kEscape, 0, 0), -1);
    EXPECT_FALSE(mEnu->IsOpen());
}

// Moving over another entry highlights it and swaps the open submenu; releasing over a
// submenu's item chooses it; releasing where no level has an item chooses nothing.
TEST_F(MenuTest, MouseHighlightsOpensSubmenusAndChoosesOnRelease)
{
    Open(3, 50, 50);
    int32_t x = 0, y = 0;
    Centre(mEnu->GetEntryRect(2), x, y);
    EXPECT_TRUE(mEnu->OnMouseMove(0, x, y));
    EXPECT_EQ(mEnu->GetHighlight(), 2);
    ASSERT_NE(mEnu->GetSubmenu(), nullptr);
    EXPECT_EQ(mEnu->GetSubmenu()->GetMenuId(), 501);
    // A release over the top menu's link entry: no item there in any level.
    EXPECT_EQ(mEnu->OnMouseUp(1, x, y), -1);
    EXPECT_TRUE(mEnu->IsOpen());
    // Outside every entry: not taken.
    EXPECT_FALSE(mEnu->OnMouseMove(0, 900, 600));

    Centre(mEnu->GetEntryRect(1), x, y);
    mEnu->OnMouseMove(0, x, y);
    ASSERT_NE(mEnu->GetSubmenu(), nullptr);
    CUIMenu* sub = mEnu->GetSubmenu();
    EXPECT_EQ(sub->GetMenuId(), 500);
    Centre(sub->GetEntryRect(4), x, y); // "GRB", value 3
    EXPECT_TRUE(mEnu->OnMouseMove(0, x, y));
    EXPECT_EQ(sub->GetHighlight(), 4);
    EXPECT_EQ(mEnu->GetHighlight(), 1);
    const int32_t chosen = mEnu->OnMouseUp(1, x, y);
    EXPECT_EQ(mEnu->GetItemValue(chosen), 3);
    EXPECT_FALSE(mEnu->IsOpen());
}

// Whatever was opened and walked, closing (a press outside every level, Escape, a choice) puts
// the pixels under the menu back byte for byte, in the drawing surface and on the screen.
TEST_F(MenuTest, ClosingRestoresThePixelsUnderTheMenuExactly)
{
    const std::vector<uint8_t> surfaceBefore = SurfaceBytes();
    const std::vector<uint8_t> screenBefore = ScreenBytes();
    enum Close
    {
        kPressOutside,
        kEscapeKey,
        kChoose
    };
    struct Case
    {
        int32_t menuId, x, y;
        bool walk;
        Close close;
    };
    const Case cases[] = {
        {3, 200, 200, false, kPressOutside}, // with submenu 500 open
        {3, 900, 600, true, kPressOutside},  // moved in, submenu flipped left, then swapped
        {110, 300, 20, true, kEscapeKey},    // modulation sources with their submenus
        {272, 940, 500, false, kEscapeKey},  // a tall menu pushed up from the bottom edge
        {399, 0, 0, true, kChoose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menuId);
        Open(c.menuId, c.x, c.y);
        EXPECT_NE(ScreenBytes(), screenBefore);
        if (c.walk) {
            for (int32_t position = 2; position < 12; ++position) {
                int32_t x = 0, y = 0;
                const GUIRect r = mEnu->GetEntryRect(position);
                if (r.IsEmpty())
                    break;
                Centre(r, x, y);
                mEnu->OnMouseMove(0, x, y);
            }
            mEnu->OnKey(kDown, 0, 0);
        }
        switch (c.close) {
        case kPressOutside:
            mEnu->OnMouseDown(1, 2, 640);
            EXPECT_FALSE(mEnu->IsOpen());
            EXPECT_EQ(mEnu->OnMouseUp(1, 2, 640), -1);
            break;
        case kEscapeKey: EXPECT_EQ(mEnu->OnKey(kEscape, 27, 0), -1); break;
        case kChoose: EXPECT_GT(mEnu->OnKey(kReturn, 13, 0), 0); break;
        }
        EXPECT_FALSE(mEnu->IsOpen());
        EXPECT_TRUE(SurfaceBytes() == surfaceBefore);
        EXPECT_TRUE(ScreenBytes() == screenBefore);
    }
}

// A press inside the open menu or its submenu keeps it open.
TEST_F(MenuTest, PressInsideAnOpenLevelKeepsTheMenu)
{
    Open(3, 100, 100);
    ASSERT_NE(mEnu->GetSubmenu(), nullptr);
    int32_t x = 0, y = 0;
    Centre(mEnu->GetSubmenu()->GetEntryRect(3), x, y);
    mEnu->OnMouseDown(1, x, y);
    EXPECT_TRUE(mEnu->IsOpen());
    mEnu->OnMouseDown(1, mEnu->GetX() + 1, mEnu->GetY() + 1);
    EXPECT_TRUE(mEnu->IsOpen());
}

// The look on a plain grey page: the highlighted row dark, the body pale, the shadow darker
// than the page, labels inked into their rows, the separator band, the submenu arrow and the
// check mark.
TEST_F(MenuTest, DrawsBodyHighlightShadowLabelsAndMarks)
{
    const Bgr grey{100, 100, 100};
    Paper(grey);
    mLabels = {"First", "Second", "Third"};
    BuildSingleMenu(*mTable, 9, mLabels, 2);
    Open(9, 100, 100);
    const GUIRect body = mEnu->GetBodyRect();
    const GUIRect first = mEnu->GetEntryRect(1);
    const GUIRect second = mEnu->GetEntryRect(2);
    EXPECT_TRUE(Near(Screen(first.left + 1, first.top + 1), Bgr{0x46, 0x32, 0x32}, 1));
    // The body: 0xFFF2DA (blue 0xFF, green 0xF2, red 0xDA) at 0.8 over the grey.
    // The body's own shadow (black at 0.3, grey 100 -> 70) lies under most of it.
    const Bgr pale{int(0.8 * 0xFF + 0.2 * 70), int(0.8 * 0xF2 + 0.2 * 70),
                   int(0.8 * 0xDA + 0.2 * 70)};
    EXPECT_TRUE(Near(Screen(second.right - 2, second.bottom - 2), pale, 2));
    // The frame and the shadow beyond the body's lower right corner.
    EXPECT_EQ(Screen(body.left, body.top + 20), (Bgr{0x46, 0x32, 0x32}));
    EXPECT_TRUE(Near(Screen(body.right + 1, body.bottom + 1), Bgr{70, 70, 70}, 2));
    EXPECT_EQ(Screen(body.right + CUIMenu::kShadowX, body.bottom), grey); // outside the shadow

    // Labels: dark ink in the pale second row, white ink in the highlighted first row.
    auto count = [&](const GUIRect& r, auto&& test) {
        int n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left + 14; x < r.right - 4; ++x)
                n += test(Screen(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(second, [](const Bgr& p) { return p[0] < 80; }), 10);
    EXPECT_GT(count(first, [](const Bgr& p) { return p[2] > 200; }), 10);
    // The check mark of the second entry, black, at its left.
    int marks = 0;
    for (int32_t y = second.top + 2; y < second.top + 12; ++y)
        for (int32_t x = second.left + 2; x < second.left + 12; ++x)
            marks += Screen(x, y)[0] < 60 ? 1 : 0;
    EXPECT_GT(marks, 3);

    // The colour-scheme menu's entries are links: each has an arrow at its right end.
    mEnu->Close();
    mTable->BuildMenus();
    Paper(grey);
    Open(3, 100, 100);
    const GUIRect link = mEnu->GetEntryRect(2);
    int arrow = 0;
    for (int32_t y = link.top + 2; y < link.top + 12; ++y)
        for (int32_t x = link.right - 10; x < link.right; ++x)
            arrow += Screen(x, y)[0] < 60 ? 1 : 0;
    EXPECT_GT(arrow, 3);

    // Menu 110: a separator band (black at 0.2 over the pale body) under its first entry.
    mEnu->Close();
    Paper(grey);
    Open(110, 100, 100);
    const GUIRect separator = mEnu->GetEntryRect(2);
    EXPECT_EQ(separator.Height(), 6);
    const Bgr band = Screen(separator.left + 20, separator.top + 3);
    const Bgr below = Screen(separator.left + 20, separator.top + 5);
    EXPECT_LT(band[0], below[0]);
}
