// Rectangles and the renderer's shapes: anti-aliased pixels, dots, lines, arcs, pies, frames.
#include "RenderFixture.h"

#include <cmath>
#include <numbers>

namespace {

struct RectCase
{
    GUIRect a, b;
    bool meets;
    GUIRect common;
    bool unionNonEmpty;
    GUIRect both;
};

const RectCase kRectCases[] = {
    // Touching at the right edge, at the bottom edge, at a corner: no common part.
    {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}, true, {0, 0, 20, 10}},
    {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {}, true, {0, 0, 10, 20}},
    {{0, 0, 10, 10}, {10, 10, 20, 20}, false, {}, true, {0, 0, 20, 20}},
    {{0, 0, 10, 10}, {9, 9, 20, 20}, true, {9, 9, 10, 10}, true, {0, 0, 20, 20}},
    {{5, 5, 8, 8}, {0, 0, 100, 100}, true, {5, 5, 8, 8}, true, {0, 0, 100, 100}},
    // The empty rectangle takes part in a union like any other: it reaches to (0, 0).
    {{50, 60, 70, 80}, {}, false, {}, true, {0, 0, 70, 80}},
    {{}, {}, false, {}, false, {}},
};

} // namespace

// IntersectGUIRect and UnionGUIRect on touching, overlapping, nested and empty rectangles.
TEST(GUIRect, IntersectAndUnion)
{
    for (const RectCase& c : kRectCases) {
        GUIRect out{1, 2, 3, 4};
        EXPECT_EQ(IntersectGUIRect(c.a, c.b, out), c.meets);
        EXPECT_EQ(out, c.common);
        EXPECT_EQ(IntersectGUIRect(c.b, c.a, out), c.meets);
        EXPECT_EQ(UnionGUIRect(c.a, c.b, out), c.unionNonEmpty);
        EXPECT_EQ(out, c.both);
    }
}

// BlendPixel includes the clip rectangle's right and bottom edges, not beyond; coverage is
// limited to 0..1 and truncates.
TEST_F(RenderTest, BlendPixelClipIncludesRightAndBottomEdges)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    mDc.SetClipRect(GUIRect{10, 10, 20, 20});
    mDc.BlendPixel(20, 20, 1.0f);
    mDc.BlendPixel(10, 10, 1.0f);
    mDc.BlendPixel(21, 15, 1.0f);
    mDc.BlendPixel(15, 9, 1.0f);
    EXPECT_EQ(Surface(20, 20), (Bgr{255, 255, 255}));
    EXPECT_EQ(Surface(10, 10), (Bgr{255, 255, 255}));
    EXPECT_EQ(Surface(21, 15), (Bgr{0, 0, 0}));
    EXPECT_EQ(Surface(15, 9), (Bgr{0, 0, 0}));
    mDc.BlendPixel(12, 12, 0.5f);  // 127.5 -> 127
    mDc.BlendPixel(13, 13, 7.0f);  // limited to 1
    mDc.BlendPixel(14, 14, -3.0f); // limited to 0
    EXPECT_EQ(Surface(12, 12), (Bgr{127, 127, 127}));
    EXPECT_EQ(Surface(13, 13), (Bgr{255, 255, 255}));
    EXPECT_EQ(Surface(14, 14), (Bgr{0, 0, 0}));
    // Outside the surface nothing happens even inside the clip rectangle.
    mDc.SetClipRect(GUIRect{0, 0, 10000, 10000});
    mDc.BlendPixel(kWidth, 0, 1.0f);
    mDc.BlendPixel(-1, 0, 1.0f);
}

namespace {

// The horizontal line (10, 10) -> (20, 10) on exact paper: dy = 0 becomes 0.001, so the
// gradient is 0.0001. The end pixels (x = 10, 20) sit at y = 10 exactly with an end weight of
// frac 0.5: row 10 gets coverage 0.5, row 11 gets 0. The steps x = 11..19 have y = 10.0001 ..
// 10.0009: row 10 coverage 1 - f (0.9999 .. 0.9991), row 11 coverage f; every byte is
// (int)(F c + d (1 - c)).
struct LineCase
{
    const char* what;
    int colour; // F, the same in all three channels
    int paper;  // d before
    int row10[11];
    int row11[11];
};

const LineCase kLineCases[] = {
    // White on black: 255 x 0.5 = 127.5 -> 127; 255 x 0.9999 = 254.97 -> 254; 255 x 0.0001 -> 0.
    {"white on black",
     255,
     0,
     {127, 254, 254, 254, 254, 254, 254, 254, 254, 254, 127},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Black on 200: 200 x 0.5 = 100; 200 x 0.0001 = 0.02 -> 0; 200 x 0.9999 = 199.98 -> 199;
    // the end pixels' row 11 has coverage 0 and keeps 200.
    {"black on grey 200",
     0,
     200,
     {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100},
     {200, 199, 199, 199, 199, 199, 199, 199, 199, 199, 200}},
};

} // namespace

// A horizontal anti-aliased line gives, row by row, the bytes of Wu's steps worked out by hand.
TEST_F(RenderTest, HorizontalLineBytesRowByRow)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        Paper({c.paper, c.paper, c.paper});
        mDc.SetColor(Colour({c.colour, c.colour, c.colour}));
        mDc.MoveTo(10.0f, 10.0f);
        mDc.LineTo(20.0f, 10.0f);
        for (int32_t x = 10; x <= 20; ++x) {
            const int a = c.row10[x - 10], b = c.row11[x - 10];
            EXPECT_EQ(Surface(x, 10), (Bgr{a, a, a})) << "x " << x;
            EXPECT_EQ(Surface(x, 11), (Bgr{b, b, b})) << "x " << x;
        }
        for (int32_t x = 8; x <= 22; ++x) {
            EXPECT_EQ(Surface(x, 9), (Bgr{c.paper, c.paper, c.paper}));
            EXPECT_EQ(Surface(x, 12), (Bgr{c.paper, c.paper, c.paper}));
        }
        EXPECT_EQ(Surface(9, 10), (Bgr{c.paper, c.paper, c.paper}));
        EXPECT_EQ(Surface(21, 10), (Bgr{c.paper, c.paper, c.paper}));
    }
}

// Lines are symmetric enough to be useful: a diagonal touches the pixels along it, a steep line
// steps along y, and the pen moves to the end point.
TEST_F(RenderTest, LinesFollowTheirPath)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    mDc.MoveTo(30.0f, 30.0f);
    mDc.LineTo(40.0f, 60.0f);
    for (int32_t y = 32; y < 58; ++y) {
        // Around x = 30 + (y - 30) / 3 something is lit on every row.
        int lit = 0;
        for (int32_t x = 28; x < 44; ++x)
            lit += Surface(x, y)[0];
        EXPECT_GT(lit, 200) << "row " << y;
    }
    EXPECT_EQ(Surface(60, 40), (Bgr{0, 0, 0}));
    mDc.LineTo(70.0f, 60.0f); // continues from (40, 60)
    EXPECT_GT(Surface(55, 60)[0], 200);
}

// The wide line writes two pixels per step with weights (1.5 - f) x 0.666 and (0.5 + f) x 0.666
// and ignores the clip rectangle.
TEST_F(RenderTest, WideLineWeightsAndNoClip)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    mDc.SetClipRect(GUIRect{0, 0, 1, 1});
    mDc.MoveTo(10.0f, 10.0f);
    mDc.LineToWide(20.0f, 10.0f);
    // At x = 10 f = 0: 255 x 0.999 = 254.7 -> 254 and 255 x 0.333 = 84.9 -> 84.
    EXPECT_EQ(Surface(10, 10), (Bgr{254, 254, 254}));
    EXPECT_EQ(Surface(10, 11), (Bgr{84, 84, 84}));
    // At x = 11 f = 0.0001: 255 x 0.9989 -> 254 and 255 x 0.33307 = 84.9 -> 84.
    EXPECT_EQ(Surface(11, 10)[0], 254);
    EXPECT_EQ(Surface(11, 11)[0], 84);
    EXPECT_EQ(Surface(20, 10)[0], 254);
    EXPECT_EQ(Surface(21, 10)[0], 0);
    EXPECT_EQ(Surface(15, 12)[0], 0);
}

// PlotDot spreads a square of side 1.3332 over the pixels it overlaps.
TEST_F(RenderTest, DotCoverage)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    mDc.PlotDot(50.0f, 50.0f);
    // Centred on the pixel: the middle gets full coverage, the sides 0.1666, corners 0.0278.
    EXPECT_EQ(Surface(50, 50)[0], 255);
    EXPECT_EQ(Surface(49, 50)[0], 42); // 255 x 0.1666 = 42.48
    EXPECT_EQ(Surface(51, 50)[0], 42);
    EXPECT_EQ(Surface(50, 49)[0], 42);
    EXPECT_EQ(Surface(51, 51)[0], 7); // 255 x 0.1666^2 = 7.08
    EXPECT_EQ(Surface(52, 50)[0], 0);
    mDc.PlotDot(80.0f, 80.5f);          // half way down: rows 80 and 81 share the height
    EXPECT_EQ(Surface(80, 80)[0], 169); // 255 x 0.6666
    EXPECT_EQ(Surface(80, 81)[0], 169);
}

// A pie from 0 to 2 pi in steps of pi/16 with radius 8 is a filled disc 19 pixels across.
TEST_F(RenderTest, FullPieIsADisc19PixelsAcross)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    const float pi = std::numbers::pi_v<float>;
    mDc.DrawPie(0.0f, 2.0f * pi, pi / 16.0f, 60.0f, 50.0f, 8.0f, 1.0f);
    auto lit = [&](int32_t x, int32_t y) { return Surface(x, y)[0] > 0; };
    int32_t left = 1000, right = -1, top = 1000, bottom = -1;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (lit(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_EQ(right - left + 1, 19);
    EXPECT_EQ(bottom - top + 1, 19);
    EXPECT_EQ(left, 60 - 9);
    EXPECT_EQ(top, 50 - 9);
    // Filled: every pixel within 7 of the centre is full colour (254 after the coverage blit).
    for (int32_t y = -7; y <= 7; ++y) {
        for (int32_t x = -7; x <= 7; ++x) {
            if (x * x + y * y <= 49) {
                ASSERT_EQ(Surface(60 + x, 50 + y)[0], 254) << x << "," << y;
            }
        }
    }
    // Opacity scales it; no pie for end <= start or a radius below 1.
    Paper({0, 0, 0});
    mDc.DrawPie(0.0f, 2.0f * pi, pi / 16.0f, 60.0f, 50.0f, 8.0f, 0.5f);
    EXPECT_EQ(Surface(60, 50)[0], 127); // (128 x 255 x 255 >> 8) >> 8 on black
    Paper({0, 0, 0});
    mDc.DrawPie(1.0f, 1.0f, 0.1f, 60.0f, 50.0f, 8.0f, 1.0f);
    mDc.DrawPie(0.0f, 1.0f, 0.1f, 60.0f, 50.0f, 0.5f, 1.0f);
    EXPECT_EQ(Surface(60, 50)[0], 0);
}

// A quarter pie from angle 0 (down) to pi/2 (left) fills the lower-left quarter only; a
// three-quarter pie from 0 to 3 pi / 2 leaves only the lower-right quarter empty.
TEST_F(RenderTest, QuarterPieFillsItsSector)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case
    {
        float end; // the pie's end angle
        uint8_t downLeft, downRight, upLeft, upRight;
    };
    const Case cases[] = {{pi / 2.0f, 254, 0, 0, 0}, {1.5f * pi, 254, 0, 254, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        Paper({0, 0, 0});
        mDc.SetColor(0xFFFFFF);
        mDc.DrawPie(0.0f, c.end, pi / 16.0f, 60.0f, 50.0f, 10.0f, 1.0f);
        EXPECT_EQ(Surface(55, 55)[0], c.downLeft);
        EXPECT_EQ(Surface(65, 55)[0], c.downRight);
        EXPECT_EQ(Surface(55, 45)[0], c.upLeft);
        EXPECT_EQ(Surface(65, 45)[0], c.upRight);
    }
}

// An arc puts dots on the circle from the start angle clockwise; a step of 0 draws nothing.
TEST_F(RenderTest, ArcDotsOnTheCircle)
{
    Paper({0, 0, 0});
    mDc.SetColor(0xFFFFFF);
    const float pi = std::numbers::pi_v<float>;
    mDc.DrawArc(0.0f, pi / 2.0f, pi / 2.0f, 50.0f, 50.0f, 20.0f);
    EXPECT_EQ(Surface(50, 70)[0], 255); // angle 0: straight down
    EXPECT_EQ(Surface(30, 50)[0], 255); // angle pi/2: left
    EXPECT_EQ(Surface(70, 50)[0], 0);
    EXPECT_EQ(Surface(50, 30)[0], 0);
    mDc.DrawArc(0.0f, pi, 0.0f, 100.0f, 50.0f, 20.0f);
    mDc.DrawArc(0.0f, pi, -1.0f, 100.0f, 50.0f, 20.0f);
    EXPECT_EQ(Surface(100, 70)[0], 0);
}

// FrameRect outlines left..right-1 x top..bottom-1 and skips pixels outside the clip.
TEST_F(RenderTest, FrameRectOutline)
{
    Paper({0, 0, 0});
    mDc.SetColor(Colour({1, 2, 3}));
    mDc.FrameRect(GUIRect{10, 20, 15, 24});
    for (int32_t y = 18; y < 26; ++y)
        for (int32_t x = 8; x < 17; ++x) {
            const bool edge = (x == 10 || x == 14) && y >= 20 && y <= 23;
            const bool rim = (y == 20 || y == 23) && x >= 10 && x <= 14;
            const Bgr expected = (edge || rim) ? Bgr{1, 2, 3} : Bgr{0, 0, 0};
            EXPECT_EQ(Surface(x, y), expected) << x << "," << y;
        }
    mDc.SetClipRect(GUIRect{0, 0, 12, 100});
    mDc.FrameRect(GUIRect{5, 40, 20, 50});
    EXPECT_EQ(Surface(11, 40), (Bgr{1, 2, 3}));
    EXPECT_EQ(Surface(12, 40), (Bgr{0, 0, 0}));
    EXPECT_EQ(Surface(19, 45), (Bgr{0, 0, 0}));
    mDc.SetClipRect(GUIRect{0, 0, 10000, 10000});
    mDc.FrameRect(GUIRect{-50, -50, 5000, 5000}); // only the visible part, nothing outside
    EXPECT_EQ(Surface(0, 0), (Bgr{0, 0, 0}));
}
