// The renderer's glyphs from the font images: each character's cell in its quarter-pixel phase,
// opaque and transparent cells, shadows, upward text and the page background under text.
#include "RenderFixture.h"

#include "gui/GLBitmapCache.h"
#include "common/gfx/GLFont.h"

namespace {

// The byte a glyph pixel s of the font image gives over d: ink (mode 10) or two-colour (mode 11).
int Ink(int s, int f, int d)
{
    return ((255 - s) * f + d * s) >> 8;
}

int TwoColour(int s, int f, int b)
{
    return ((255 - s) * f + b * s) >> 8;
}

} // namespace

// Opaque text: each character's cell shows the glyph of its quarter-pixel phase from the font
// image in the colour on the background colour. "AB" at x = 50: "A" at p = 200 (phase 0) fills
// columns 50..56 from row 0 of the image, "B" at p = 226 (phase 2) columns 56..62 from row 2 h.
TEST_F(RenderTest, OpaqueGlyphCellsTakeTheirPhase)
{
    CGLBitmapCache cache;
    const CGLBitmap* image = cache.GetFontBitmap(0);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->IsLoaded());
    CGLFont font;
    const int32_t h = font.GetHeight();
    Paper({9, 9, 9});
    const Bgr F{255, 128, 0}, B{0, 40, 90};
    mDc.SetColor(Colour(F));
    mDc.SetBackColor(Colour(B));
    const GUIRect box = mDc.DrawText(50, 20, "AB", -1, 0, 2);
    EXPECT_EQ(box, (GUIRect{50, 20, 64, 20 + h + 1}));
    auto expectCell = [&](int32_t left, int32_t right, int32_t character, int32_t phase) {
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = left; i < right; ++i) {
                const uint8_t* s =
                    image->PixelAddress(font.GetGlyphX(character) + (i - left), h * phase + j);
                ASSERT_NE(s, nullptr);
                const Bgr want{TwoColour(s[0], F[0], B[0]), TwoColour(s[1], F[1], B[1]),
                               TwoColour(s[2], F[2], B[2])};
                ASSERT_EQ(Surface(i, 20 + j), want) << char(character) << " " << i << "," << j;
            }
    };
    expectCell(50, 56, 'A', 0);
    expectCell(56, 63, 'B', 2);
    EXPECT_EQ(Surface(63, 20), (Bgr{9, 9, 9}));
    EXPECT_EQ(Surface(50, 20 + h), (Bgr{9, 9, 9}));
    EXPECT_EQ(mDc.GetColor(), Colour(F));
}

// Transparent text inks only the glyphs; a shadow down is the same glyphs one pixel right and
// down in the shadow colour, under the text.
TEST_F(RenderTest, TransparentTextAndShadow)
{
    CGLBitmapCache cache;
    const CGLBitmap* image = cache.GetFontBitmap(0);
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    CGLFont font;
    const int32_t h = font.GetHeight();
    const int32_t gx = font.GetGlyphX('H');
    const int32_t w = (font.GetAdvance('H') + 2) >> 2;
    const Bgr F{255, 255, 255}, S{0, 0, 200};
    for (const bool shadow : {false, true}) {
        SCOPED_TRACE(shadow ? "with shadow" : "plain");
        Paper({30, 30, 30});
        mDc.SetColor(Colour(F));
        mDc.SetShadowColor(Colour(S));
        int32_t lit = 0;
        mDc.DrawText(40, 40, "H", -1,
                     CUnifiedDC::kTextTransparent | (shadow ? CUnifiedDC::kTextShadowDown : 0), 2);
        for (int32_t j = -1; j <= h; ++j)
            for (int32_t i = -1; i <= w; ++i) {
                // Only the cells are inked; a blank cell pixel (255) darkens by one step.
                auto inCell = [&](int32_t x, int32_t y) {
                    return x >= 0 && y >= 0 && x < w && y < h;
                };
                auto glyph = [&](int32_t x, int32_t y) -> int {
                    return image->PixelAddress(gx + x, y)[0];
                };
                int want[3];
                for (int c = 0; c < 3; ++c) {
                    int d = 30;
                    if (shadow && inCell(i - 1, j - 1))
                        d = Ink(glyph(i - 1, j - 1), S[c], d);
                    if (inCell(i, j))
                        d = Ink(glyph(i, j), F[c], d);
                    want[c] = d;
                }
                ASSERT_EQ(Surface(40 + i, 40 + j), (Bgr{want[0], want[1], want[2]}))
                    << i << "," << j;
                lit += want[0] > 100;
            }
        EXPECT_GT(lit, 5);
    }
}

// Upward text uses font 2 (restored afterwards): the first character's cell lies just above
// y + 1 with its left edge at x, from the rotated image at (h x phase, image height - extent -
// glyph x).
TEST_F(RenderTest, UpwardTextCellsAndFont)
{
    CGLBitmapCache cache;
    const CGLBitmap* image = cache.GetFontBitmap(2);
    ASSERT_TRUE(image != nullptr && image->IsLoaded());
    int32_t iw = 0, ih = 0;
    image->GetSize(iw, ih);
    CGLFont font;
    font.SelectFont(2);
    const int32_t h = font.GetHeight();
    const int32_t a = font.GetAdvance('A');
    const int32_t extent = (a + 2) >> 2;
    mDc.GetFont().SelectFont(1);
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    mDc.SetBackColor(0x000080);
    mDc.DrawTextVertical(60, 80, "A", 0, 2, 0);
    EXPECT_EQ(mDc.GetFont().GetFont(), 1);
    // p = 4 x 80 + 4 - a.
    const int32_t p = 324 - a;
    for (int32_t j = 0; j < extent; ++j)
        for (int32_t i = 0; i < h; ++i) {
            const uint8_t* s =
                image->PixelAddress(h * (p % 4) + i, ih - extent - font.GetGlyphX('A') + j);
            ASSERT_NE(s, nullptr);
            const Bgr want{TwoColour(s[0], 255, 0), TwoColour(s[1], 255, 0),
                           TwoColour(s[2], 255, 128)};
            ASSERT_EQ(Surface(60 + i, p / 4 + j), want) << i << "," << j;
        }
    EXPECT_EQ(Surface(60, p / 4 + extent), (Bgr{0, 0, 0}));
    EXPECT_EQ(Surface(60 + h, p / 4), (Bgr{0, 0, 0}));
}

// Flag 0x20 restores the page background under the text box before drawing.
TEST_F(RenderTest, TextRestoresThePageBackground)
{
    CGLBitmap page;
    MakeSolid(page, kWidth, kHeight, {11, 22, 33});
    mDc.SetBackground(&page);
    Paper({200, 200, 200});
    mDc.SetColor(0xFFFFFF);
    const GUIRect box = mDc.DrawText(
        10, 10, "  ", -1, CUnifiedDC::kTextTransparent | CUnifiedDC::kTextRestoreBackground, 2);
    // Inside the glyph cells the blank spaces ink the restored pixels one step darker.
    EXPECT_EQ(Surface(box.left, box.top), (Bgr{10, 21, 32}));
    EXPECT_EQ(Surface(box.right - 1, box.bottom - 1), (Bgr{11, 22, 33}));
    EXPECT_EQ(Surface(box.right, box.bottom), (Bgr{200, 200, 200}));
    EXPECT_EQ(mDc.GetColor(), 0xFFFFFFu);
}
