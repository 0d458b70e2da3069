// The software renderer's surfaces, colour schemes, blits, fills and painting, probed through
// the headless window's screen.
#include "RenderFixture.h"

#include "common/sys/GlobalData.h"

#include <vector>

namespace {

// Every scheme maps the source bytes to the shown bytes as its table row says.
struct SchemeCase
{
    int32_t scheme;
    Bgr in;
    Bgr shown;
};

const SchemeCase kSchemeCases[] = {
    // Named cases: pure red shows as pure blue in scheme 4, white as black in scheme 100.
    {4, {0, 0, 255}, {255, 0, 0}},
    {100, {255, 255, 255}, {0, 0, 0}},
    // One row per scheme on the bytes blue 10, green 20, red 30 (largest 30).
    {0, {10, 20, 30}, {10, 20, 30}},
    {1, {10, 20, 30}, {10, 30, 20}},
    {2, {10, 20, 30}, {20, 10, 30}},
    {3, {10, 20, 30}, {20, 30, 10}},
    {4, {10, 20, 30}, {30, 20, 10}},
    {5, {10, 20, 30}, {30, 10, 20}},
    {6, {10, 20, 30}, {30, 30, 30}},
    {7, {10, 20, 30}, {30, 30, 30}},
    {7, {90, 20, 30}, {90, 90, 30}},
    {8, {10, 70, 30}, {70, 70, 70}},
    {8, {10, 20, 30}, {30, 20, 30}},
    {9, {10, 20, 30}, {10, 30, 30}},
    {100, {10, 20, 30}, {245, 235, 225}},
    {101, {10, 20, 30}, {245, 225, 235}},
    {102, {10, 20, 30}, {235, 245, 225}},
    {103, {10, 20, 30}, {235, 225, 245}},
    {104, {10, 20, 30}, {225, 235, 245}},
    {105, {10, 20, 30}, {225, 245, 235}},
    {106, {10, 20, 30}, {225, 225, 225}},
};

} // namespace

// Each colour scheme shows the drawing surface's bytes rearranged or inverted as its row says.
TEST_F(RenderTest, ColourSchemesShowTheirMapping)
{
    for (const SchemeCase& c : kSchemeCases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme);
        Paper(c.in);
        mDc.SetColorScheme(c.scheme);
        ASSERT_EQ(mDc.PaintAll(&mWindow), 1);
        EXPECT_EQ(Screen(0, 0), c.shown);
        EXPECT_EQ(Screen(kWidth - 1, kHeight - 1), c.shown);
        EXPECT_EQ(Surface(5, 5), c.in); // the drawing surface keeps its content
    }
}

// An unknown scheme leaves the display buffer as it was, and the window shows that.
TEST_F(RenderTest, UnknownSchemeShowsTheDisplayBufferUnchanged)
{
    Paper({10, 20, 30});
    mDc.SetColorScheme(4);
    mDc.PaintAll(&mWindow);
    Paper({50, 60, 70});
    mDc.SetColorScheme(55);
    mDc.PaintAll(&mWindow);
    EXPECT_EQ(Screen(3, 3), (Bgr{30, 20, 10}));
}

// A scheme transforms only the part inside the clip rectangle.
TEST_F(RenderTest, ColourSchemeStaysInsideTheClipRectangle)
{
    Paper({0, 0, 255});
    mDc.SetColorScheme(4);
    mDc.SetClipRect(GUIRect{0, 0, 50, 50});
    mDc.PaintAll(&mWindow);
    EXPECT_EQ(Screen(49, 49), (Bgr{255, 0, 0}));
    EXPECT_EQ(Screen(50, 50), (Bgr{0, 0, 0})); // the display buffer there was never written
}

// The scheme defaults are process-wide and live in the settings: a renderer made later starts
// with the last chosen scheme, which the settings store keeps.
TEST(RendererSchemeDefaults, NewRendererStartsWithTheLastChosenScheme)
{
    TempDataFolder temp;
    {
        CUnifiedDC first;
        EXPECT_EQ(first.GetColorScheme(), 0);
        first.SetColorScheme(3);
        first.SetColorSetting2(7);
    }
    CUnifiedDC later;
    EXPECT_EQ(later.GetColorScheme(), 3);
    EXPECT_EQ(later.GetColorSetting2(), 7);
    EXPECT_EQ(GlobalData().GetColorEffect(), 3);
    EXPECT_EQ(GlobalData().GetBackground(), 7);

    // It shows scheme 3 at once: blue, green, red become green, red, blue.
    CBaseWnd window;
    ASSERT_NE(window.Open(0, 0, 100, 100, 0, nullptr), nullptr);
    later.CreateWindowSurfaces(&window, 24);
    CGLBitmap red;
    MakeSolid(red, 100, 100, {1, 2, 3});
    later.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 100, 100}, &red, 0, 0);
    later.PaintAll(&window);
    uint8_t bgr[3] = {};
    ASSERT_TRUE(WindowBackend::ReadPixel(window.GetNative(), 10, 10, bgr));
    EXPECT_EQ((Bgr{bgr[0], bgr[1], bgr[2]}), (Bgr{2, 3, 1}));

    ASSERT_TRUE(GlobalData().SaveSettings());
    temp.Reload();
    EXPECT_EQ(CUnifiedDC().GetColorScheme(), 3);
}

// The stored settings give the first renderer its scheme.
TEST(RendererSchemeDefaults, StoredSchemeIsTheStartingDefault)
{
    TempDataFolder temp;
    GlobalData().SetColorEffect(104);
    GlobalData().SetBackground(2);
    ASSERT_TRUE(GlobalData().SaveSettings());
    GlobalData().SetColorEffect(0);
    temp.Reload();
    CUnifiedDC dc;
    EXPECT_EQ(dc.GetColorScheme(), 104);
    EXPECT_EQ(dc.GetColorSetting2(), 2);
}

namespace {

// One blit mode on one destination and source byte triple.
struct BlitCase
{
    const char* what;
    int32_t mode;
    float opacity;
    Bgr colour;     // F
    Bgr background; // B
    Bgr dest;       // d before
    Bgr source;     // s
    Bgr result;     // d after
};

const BlitCase kBlitCases[] = {
    {"copy", 0, 1.0f, {0, 0, 0}, {0, 0, 0}, {9, 9, 9}, {12, 200, 255}, {12, 200, 255}},
    {"and",
     1,
     1.0f,
     {0, 0, 0},
     {0, 0, 0},
     {0xF0, 0x0F, 0xAA},
     {0x3C, 0x3C, 0x55},
     {0x30, 0x0C, 0x00}},
    {"or",
     2,
     1.0f,
     {0, 0, 0},
     {0, 0, 0},
     {0xF0, 0x0F, 0xAA},
     {0x3C, 0x3C, 0x55},
     {0xFC, 0x3F, 0xFF}},
    {"xor",
     3,
     1.0f,
     {0, 0, 0},
     {0, 0, 0},
     {0xF0, 0x0F, 0xAA},
     {0x3C, 0x3C, 0x55},
     {0xCC, 0x33, 0xFF}},
    // ((255 - s) F + d s) >> 8: s 0 gives F x 255 >> 8, s 255 gives d x 255 >> 8.
    {"ink", 10, 1.0f, {255, 100, 0}, {0, 0, 0}, {200, 200, 200}, {0, 255, 128}, {254, 199, 100}},
    // ((255 - s) F + B s) >> 8: (255*40 + 0)>>8 = 39, (0 + 255*90)>>8 = 89, (127*200 + 128*10)>>8.
    {"two-colour", 11, 1.0f, {40, 80, 200}, {220, 90, 10}, {7, 7, 7}, {0, 255, 128}, {39, 89, 104}},
    // a = 128: (128 s + 128 d) >> 8.
    {"alpha half", 20, 0.5f, {0, 0, 0}, {0, 0, 0}, {100, 0, 255}, {200, 255, 0}, {150, 127, 127}},
    // a = 64: (64 * 255 + 192 * 0) >> 8 = 63.
    {"alpha quarter", 20, 0.25f, {0, 0, 0}, {0, 0, 0}, {0, 255, 40}, {255, 255, 40}, {63, 255, 40}},
    // a = 256, s = 255: k = 255, d = ((256 F 255 >> 8) + d) >> 8.
    {"tinted alpha full",
     21,
     1.0f,
     {255, 0, 100},
     {0, 0, 0},
     {0, 200, 0},
     {255, 255, 255},
     {254, 0, 99}},
    // a = 128, s = 200: k = 100; ((128*F*200 >> 8) + 156 d) >> 8.
    {"tinted alpha half",
     21,
     0.5f,
     {255, 0, 100},
     {0, 0, 0},
     {50, 200, 0},
     {200, 200, 200},
     {130, 121, 39}},
    {"tinted alpha zero coverage",
     21,
     1.0f,
     {255, 255, 255},
     {0, 0, 0},
     {10, 20, 30},
     {0, 0, 0},
     {10, 20, 30}},
    {"unknown mode", 7, 1.0f, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}, {99, 99, 99}, {10, 20, 30}},
};

} // namespace

// Each blit mode computes its per-byte formula on chosen byte triples.
TEST_F(RenderTest, BlitModeArithmetic)
{
    for (const BlitCase& c : kBlitCases) {
        SCOPED_TRACE(c.what);
        Paper(c.dest);
        mDc.SetColor(Colour(c.colour));
        mDc.SetBackColor(Colour(c.background));
        CGLBitmap source;
        MakeSolid(source, 4, 4, c.source);
        mDc.DrawBitmap(c.mode, GUIRect{10, 10, 14, 14}, &source, 0, 0, c.opacity);
        ASSERT_EQ(mDc.PaintAll(&mWindow), 1);
        EXPECT_EQ(Screen(10, 10), c.result);
        EXPECT_EQ(Screen(14, 14), c.dest);
        EXPECT_EQ(Surface(10, 10), c.result);
        EXPECT_EQ(Surface(13, 13), c.result);
        EXPECT_EQ(Surface(14, 14), c.dest);
        EXPECT_EQ(Surface(9, 10), c.dest);
    }
}

// 8-bit sources act only in mode 0, as grey levels scaling the colour; other depths draw
// nothing.
TEST_F(RenderTest, GreySourcesScaleTheColourInCopyModeOnly)
{
    Paper({1, 2, 3});
    mDc.SetColor(Colour({255, 128, 0}));
    CGLBitmap grey;
    MakeSolid(grey, 4, 4, {200, 0, 0}, 8);
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 4, 4}, &grey, 0, 0);
    EXPECT_EQ(Surface(0, 0), (Bgr{199, 100, 0})); // 200 * F >> 8
    mDc.DrawBitmap(CUnifiedDC::kBlitInk, GUIRect{10, 0, 14, 4}, &grey, 0, 0);
    EXPECT_EQ(Surface(10, 0), (Bgr{1, 2, 3}));
    CGLBitmap deep;
    MakeSolid(deep, 4, 4, {9, 9, 9}, 32);
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{20, 0, 24, 4}, &deep, 0, 0);
    EXPECT_EQ(Surface(20, 0), (Bgr{1, 2, 3}));
}

// Blit clipping: a source position beyond the source draws nothing; a destination starting left
// of (or above) the clip rectangle moves the source position by the same amount; the
// destination is limited to what the source holds and to the surface.
TEST_F(RenderTest, BlitClipping)
{
    // A 10 x 10 source whose column i holds blue = 10 i and row j green = 10 j.
    CGLBitmap ramp;
    ASSERT_TRUE(ramp.Create(10, 10, 24));
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            uint8_t* p = ramp.PixelAddress(x, y);
            p[0] = uint8_t(10 * x);
            p[1] = uint8_t(10 * y);
            p[2] = 77;
        }

    Paper({255, 255, 255});
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 10, 10}, &ramp, 10, 0);
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 10, 10}, &ramp, 3, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(Surface(x, y), (Bgr{255, 255, 255})) << x << "," << y;

    GUIRect dest{20, 30, 30, 40};
    int32_t sx = 0, sy = 0;
    mDc.SetClipRect(GUIRect{23, 35, 100, 100});
    mDc.ClipBlitRect(dest, ramp, sx, sy);
    EXPECT_EQ(dest, (GUIRect{23, 35, 30, 40}));
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 5);
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{20, 30, 30, 40}, &ramp, 0, 0);
    EXPECT_EQ(Surface(23, 35), (Bgr{30, 50, 77}));
    EXPECT_EQ(Surface(29, 39), (Bgr{90, 90, 77}));
    EXPECT_EQ(Surface(22, 35), (Bgr{255, 255, 255}));
    EXPECT_EQ(Surface(23, 34), (Bgr{255, 255, 255}));

    // The destination is cut to the source's remaining 4 x 2 pixels and to the surface.
    mDc.SetClipRect(GUIRect{0, 0, 10000, 10000});
    dest = GUIRect{50, 50, 90, 90};
    sx = 6;
    sy = 8;
    mDc.ClipBlitRect(dest, ramp, sx, sy);
    EXPECT_EQ(dest, (GUIRect{50, 50, 54, 52}));
    dest = GUIRect{195, 115, 230, 230};
    sx = sy = 0;
    mDc.ClipBlitRect(dest, ramp, sx, sy);
    EXPECT_EQ(dest, (GUIRect{195, 115, kWidth, kHeight}));
    dest = GUIRect{0, 0, 5, 5};
    sx = 0;
    sy = 10;
    mDc.ClipBlitRect(dest, ramp, sx, sy);
    EXPECT_EQ(dest, GUIRect{});

    // An empty bitmap or a source position before the picture's start reads nothing outside it.
    CGLBitmap empty;
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 10, 10}, &empty, 0, 0);
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, 10, 10}, &ramp, -5, -20);
    EXPECT_EQ(Surface(0, 0), (Bgr{255, 255, 255}));
}

// FillRect: the colour at an opacity, divided by 256, so 255 at full opacity gives 254; it stays
// inside the clip rectangle and the surface.
TEST_F(RenderTest, FillRectAtOpacity)
{
    Paper({100, 100, 100});
    mDc.SetColor(0xFFFFFF);
    mDc.FillRect(GUIRect{0, 0, 10, 10}, 1.0f);
    ASSERT_EQ(mDc.PaintAll(&mWindow), 1);
    EXPECT_EQ(Screen(0, 0), (Bgr{254, 254, 254}));
    EXPECT_EQ(Surface(0, 0), (Bgr{254, 254, 254}));
    EXPECT_EQ(Surface(10, 10), (Bgr{100, 100, 100}));
    // o = 127: (255*127 + 100*128) >> 8 = 176; (0 + 12800) >> 8 = 50.
    mDc.SetColor(Colour({255, 0, 255}));
    mDc.FillRect(GUIRect{20, 20, 30, 30}, 0.5f);
    EXPECT_EQ(Surface(25, 25), (Bgr{176, 50, 176}));
    mDc.SetClipRect(GUIRect{40, 40, 45, 45});
    mDc.FillRect(GUIRect{30, 30, 190, 190}, 1.0f);
    EXPECT_EQ(Surface(44, 44), (Bgr{254, 0, 254}));
    EXPECT_EQ(Surface(45, 45), (Bgr{100, 100, 100}));
    EXPECT_EQ(Surface(39, 40), (Bgr{100, 100, 100}));
}

// PaintRect with fade 0.5 shows the even mix of the display buffer and the drawing surface.
TEST_F(RenderTest, PaintRectFadeMixesDisplayBufferIn)
{
    Paper({200, 0, 100});
    CGLBitmap old;
    MakeSolid(old, kWidth, kHeight, {100, 255, 100});
    mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, kWidth, kHeight}, &old, 0, 0, 1.0f,
                   mDc.GetDisplayBuffer());
    ASSERT_EQ(mDc.PaintRect(&mWindow, GUIRect{10, 10, 20, 20}, 0.5f), 1);
    EXPECT_EQ(Screen(10, 10), (Bgr{150, 127, 100}));
    EXPECT_EQ(Screen(19, 19), (Bgr{150, 127, 100}));
    EXPECT_EQ(Screen(20, 20), (Bgr{0, 0, 0})); // outside the painted rectangle
    EXPECT_EQ(Surface(15, 15), (Bgr{150, 127, 100}));
    EXPECT_EQ(Surface(25, 25), (Bgr{200, 0, 100}));
}

// Painting shows exactly the rectangle; without a window nothing is shown.
TEST_F(RenderTest, PaintRectShowsOnlyItsRectangle)
{
    Paper({1, 2, 3});
    EXPECT_EQ(mDc.PaintRect(&mWindow, GUIRect{5, 6, 7, 8}, 0.0f), 1);
    EXPECT_EQ(Screen(5, 6), (Bgr{1, 2, 3}));
    EXPECT_EQ(Screen(6, 7), (Bgr{1, 2, 3}));
    EXPECT_EQ(Screen(7, 7), (Bgr{0, 0, 0}));
    EXPECT_EQ(Screen(5, 8), (Bgr{0, 0, 0}));
    EXPECT_EQ(mDc.PaintRect(nullptr, GUIRect{0, 0, 10, 10}, 0.0f), 0);
    EXPECT_EQ(mDc.PaintRect(&mWindow, GUIRect{500, 500, 600, 600}, 0.0f), 0);
    CUnifiedDC offscreen;
    offscreen.CreateOffscreen(20, 20, 24);
    EXPECT_EQ(offscreen.GetDisplayBuffer(), nullptr);
    EXPECT_EQ(offscreen.PaintAll(&mWindow), 1); // shows its 20 x 20 surface in the corner
    EXPECT_EQ(Screen(0, 0), (Bgr{0, 0, 0}));
}

// Backgrounds: the page background restores areas (24-bit as it is, 8-bit through the colour);
// a dialog object restores from the dialog backdrop at its origin, or, with none, shows 60 %
// of 0xB4B4B4.
TEST_F(RenderTest, BackgroundsAndDialogBackdrop)
{
    Paper({0, 0, 0});
    mDc.RestoreDialogRect(GUIRect{0, 0, 10, 10});
    // o = 153: (180 * 153 + 0) >> 8 = 107.
    EXPECT_EQ(Surface(5, 5), (Bgr{107, 107, 107}));
    EXPECT_EQ(mDc.GetColor(), CUnifiedDC::kDialogGrey);
    ASSERT_EQ(mDc.PaintAll(&mWindow), 1);
    EXPECT_EQ(Screen(5, 5), (Bgr{107, 107, 107}));

    CGLBitmap backdrop;
    ASSERT_TRUE(backdrop.Create(30, 30, 24));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            uint8_t* p = backdrop.PixelAddress(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 9;
        }
    mDc.SetDialogBackdrop(&backdrop, 100, 50);
    mDc.RestoreBackground(GUIRect{110, 60, 120, 70}, 0xFFFF, nullptr, true);
    EXPECT_EQ(Surface(110, 60), (Bgr{10, 10, 9}));
    EXPECT_EQ(Surface(119, 69), (Bgr{19, 19, 9}));

    // No page background: black fill at full opacity.
    Paper({50, 50, 50});
    mDc.RestoreBackground(GUIRect{0, 0, 4, 4}, 0, nullptr, false);
    EXPECT_EQ(Surface(1, 1), (Bgr{0, 0, 0}));
    EXPECT_EQ(mDc.GetColor(), 0u);

    CGLBitmap page;
    MakeSolid(page, 150, 110, {5, 6, 7});
    mDc.SetBackground(&page);
    EXPECT_EQ(mWindow.GetWidth(), 150);
    EXPECT_EQ(mWindow.GetHeight(), 110);
    EXPECT_EQ(mDc.DrawBackground(), (GUIRect{0, 0, kWidth, kHeight}));
    EXPECT_EQ(Surface(149, 109), (Bgr{5, 6, 7}));
    EXPECT_EQ(Surface(150, 109), (Bgr{50, 50, 50}));

    // An 8-bit page background restores through the colour: black gives black.
    CGLBitmap greyPage;
    MakeSolid(greyPage, 60, 60, {128, 0, 0}, 8);
    mDc.SetBackground(&greyPage);
    EXPECT_EQ(mWindow.GetWidth(), CBaseWnd::kMinSize);
    mDc.SetColor(0xFFFFFF);
    mDc.CopyBackground(GUIRect{0, 0, 2, 2});
    EXPECT_EQ(Surface(0, 0), (Bgr{127, 127, 127}));
    mDc.RestoreBackground(GUIRect{0, 0, 2, 2}, 0, nullptr, false);
    EXPECT_EQ(Surface(0, 0), (Bgr{0, 0, 0}));

    // Into another target, e.g. the display buffer.
    mDc.SetBackground(&page);
    mDc.RestoreBackground(GUIRect{0, 0, 2, 2}, 0, mDc.GetDisplayBuffer(), false);
    EXPECT_EQ(PixelOf(*mDc.GetDisplayBuffer(), 1, 1), (Bgr{5, 6, 7}));
}

// An 8-bit image tinted by the colour with an 8-bit mask: mask 255 keeps the destination, mask 0
// shows the tinted image.
TEST_F(RenderTest, TintedMaskedImage)
{
    Paper({100, 100, 100});
    mDc.SetColor(Colour({255, 127, 0}));
    CGLBitmap image, mask;
    MakeSolid(image, 4, 1, {200, 0, 0}, 8);
    ASSERT_TRUE(mask.Create(4, 1, 8));
    const uint8_t m[4] = {0, 255, 127, 64};
    for (int32_t x = 0; x < 4; ++x)
        *mask.PixelAddress(x, 0) = m[x];
    mDc.DrawTintedMasked(GUIRect{0, 0, 4, 1}, &image, &mask, 0, 0);
    // Tint ((F + 1) g) >> 8: 200, 100, 0. c = m + 1; d = (tint (256 - c) + c d) >> 8.
    EXPECT_EQ(Surface(0, 0), (Bgr{199, 100, 0}));   // c = 1
    EXPECT_EQ(Surface(1, 0), (Bgr{100, 100, 100})); // c = 256
    EXPECT_EQ(Surface(2, 0), (Bgr{150, 100, 50}));  // c = 128
    EXPECT_EQ(Surface(3, 0), (Bgr{174, 100, 25}));  // c = 65
    // A 24-bit image draws nothing.
    CGLBitmap colourImage;
    MakeSolid(colourImage, 4, 1, {9, 9, 9});
    mDc.DrawTintedMasked(GUIRect{10, 0, 14, 1}, &colourImage, &mask, 0, 0);
    EXPECT_EQ(Surface(10, 0), (Bgr{100, 100, 100}));
}

// The colour state: setters answer the previous value; the pointer shape changes only with a
// window.
TEST_F(RenderTest, ColourStateSettersAnswerPreviousValues)
{
    CUnifiedDC fresh;
    EXPECT_EQ(fresh.GetColor(), 0xFFFFFFu);
    EXPECT_EQ(fresh.GetBackColor(), 0u);
    EXPECT_EQ(fresh.GetShadowColor(), 0u);
    EXPECT_EQ(fresh.GetClipRect(), (GUIRect{0, 0, 10000, 10000}));
    EXPECT_EQ(fresh.SetColor(0x123456), 0xFFFFFFu);
    EXPECT_EQ(fresh.SetColor(1), 0x123456u);
    EXPECT_EQ(fresh.SetBackColor(5), 0u);
    EXPECT_EQ(fresh.SetShadowColor(6), 0u);
    EXPECT_EQ(fresh.GetCursorKind(), 1);
    fresh.SetCursorKind(5);
    EXPECT_EQ(fresh.GetCursorKind(), 1);
    EXPECT_EQ(mDc.SetCursorKind(5), 1);
    EXPECT_EQ(mDc.GetCursorKind(), 5);
    EXPECT_EQ(mDc.GetWindow(), &mWindow);
}

// The window keeps at least 100 x 100 whatever size it is given.
TEST(BaseWnd, ClampSizeKeepsAtLeast100)
{
    CBaseWnd window;
    window.ClampSize(960, 650);
    EXPECT_EQ(window.GetWidth(), 960);
    EXPECT_EQ(window.GetHeight(), 650);
    window.ClampSize(20, -5);
    EXPECT_EQ(window.GetWidth(), 100);
    EXPECT_EQ(window.GetHeight(), 100);
    EXPECT_NE(window.Open(0, 0, 50, 300, 0, nullptr), nullptr);
    EXPECT_EQ(window.GetWidth(), 100);
    EXPECT_EQ(window.GetHeight(), 300);
    uint8_t bgr[3] = {1, 1, 1};
    EXPECT_TRUE(WindowBackend::ReadPixel(window.GetNative(), 99, 299, bgr));
    EXPECT_EQ(bgr[0], 0);
    EXPECT_FALSE(WindowBackend::ReadPixel(window.GetNative(), 100, 0, bgr));
    window.Close();
    EXPECT_EQ(window.GetNative(), nullptr);
}
