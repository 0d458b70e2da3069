// The built-in artwork: every picture exports and reads back, with the sizes, depths and
// layouts the editor draws with, and the generator writes the same bytes every time.
#include "common/gfx/BitmapResources.h"
#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"
#include "common/gfx/GLFont.h"
#include "common/sys/OSFile.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Expected
{
    int32_t id;
    int32_t width, height, bits;
};

// Every built-in picture with its size and depth.
const Expected kPictures[] = {
    {1543, 4096, 32, 8}, {1542, 4096, 32, 8}, // knob strip and mask
    {1846, 10, 10, 24},  {1868, 10, 10, 24},  // arrow, check mark
    {672, 950, 44, 24},  {669, 950, 44, 24},  {1842, 44, 950, 24}, {1843, 2292, 64, 24}, // fonts
    {1077, 10, 59, 24},  {1078, 10, 59, 24},  {1079, 10, 59, 24},  {1080, 10, 59, 24},
    {1081, 10, 59, 24},  {1082, 10, 59, 24},  {1083, 10, 59, 24},  {1084, 10, 59, 24},
    {1085, 10, 59, 24},  {1086, 10, 59, 24},  {1087, 10, 59, 24},  {1088, 10, 59, 24},
    {1089, 10, 59, 24},  {1090, 10, 59, 24},  {1091, 10, 59, 24},  {1092, 10, 59, 24},
    {1093, 10, 59, 24},  {1094, 10, 59, 24},  {1095, 10, 59, 24},  {1096, 10, 59, 24},
    {1097, 10, 59, 24},  {1098, 6, 36, 24},   {1099, 6, 36, 24},                       // keys
    {1823, 16, 16, 24},  {1824, 16, 16, 24},  {1825, 16, 16, 24},  {1826, 16, 16, 24}, // lamps
};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// GreyAt level of a pixel (the blue byte; the artwork's greys have three equal bytes).
int GreyAt(const CGLBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* p = bitmap.PixelAddress(x, y);
    return p == nullptr ? -1 : p[0];
}

// Ink summed and its centre along x and y over a rectangle of a font image. The glyphs are
// stored with a gentle gamma (level = 255 x (1 - coverage^(1/1.25))); the centre is taken of
// the coverage, which the quarter-pixel phases move by exact quarters.
struct InkMass
{
    double total = 0, x = 0, y = 0;
};
InkMass Ink(const CGLBitmap& font, int32_t left, int32_t top, int32_t width, int32_t height)
{
    InkMass m;
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x) {
            const double ink = 255.0 * std::pow((255 - GreyAt(font, x, y)) / 255.0, 1.25);
            m.total += ink;
            m.x += ink * (x - left + 0.5);
            m.y += ink * (y - top + 0.5);
        }
    if (m.total > 0) {
        m.x /= m.total;
        m.y /= m.total;
    }
    return m;
}

} // namespace

// Proves every picture of the table exports as a .bmp that reads back identical (and equal to
// the built-in bytes but for the file-size field, which the writer leaves 0), with the size and
// depth the editor draws it at; and that the cache holds each one.
TEST(Artwork, EveryPictureExportsAndReadsBackIdentical)
{
    std::set<int32_t> expectedIds, ids;
    for (const Expected& e : kPictures)
        expectedIds.insert(e.id);
    for (int32_t id : gui::BitmapResourceIds())
        ids.insert(id);
    EXPECT_EQ(ids, expectedIds);

    TempDataFolder folder;
    CGLBitmapCache cache;
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.id);
        CGLBitmap picture;
        ASSERT_TRUE(picture.LoadResource(e.id));
        int32_t w, h;
        picture.GetSize(w, h);
        EXPECT_EQ(w, e.width);
        EXPECT_EQ(h, e.height);
        EXPECT_EQ(picture.GetBitCount(), e.bits);
        EXPECT_EQ(picture.GetColorTableEntries(), e.bits == 8 ? 256 : 0);

        const std::string path = folder.Root() + "/" + std::to_string(e.id) + ".bmp";
        {
            OSFile out;
            ASSERT_TRUE(out.Open(path, "wb"));
            ASSERT_TRUE(picture.WriteBMP(out));
        }
        std::vector<uint8_t> exported = ReadAll(path);
        const std::span<const uint8_t> builtIn = gui::FindBitmapResource(e.id);
        ASSERT_EQ(exported.size(), builtIn.size());
        std::vector<uint8_t> original(builtIn.begin(), builtIn.end());
        for (int i = 2; i < 6; ++i)
            original[i] = 0;
        EXPECT_TRUE(exported == original);

        CGLBitmap back;
        OSFile in;
        ASSERT_TRUE(in.Open(path, "rb"));
        ASSERT_TRUE(back.ReadBMP(in));
        EXPECT_EQ(
            0, std::memcmp(&back.GetInfoHeader(), &picture.GetInfoHeader(), sizeof(BMPInfoHeader)));
        ASSERT_EQ(back.GetImageSize(), picture.GetImageSize());
        EXPECT_EQ(0, std::memcmp(back.GetPixels(), picture.GetPixels(), picture.GetImageSize()));

        CGLBitmap* cached = cache.GetResourceBitmap(e.id);
        ASSERT_NE(cached, nullptr);
        ASSERT_EQ(cached->GetImageSize(), picture.GetImageSize());
        EXPECT_EQ(0, std::memcmp(cached->GetPixels(), picture.GetPixels(), picture.GetImageSize()));
    }
    CGLBitmap none;
    EXPECT_FALSE(none.LoadResource(4711));
    EXPECT_FALSE(none.HasHeader());
}

// Proves the knob strip: 128 frames whose mask shows the knob (0) and leaves the corners to the
// page (255), whose pointer turns clockwise from 60 to 300 degrees, and whose value arc lights
// up from the minimum to the frame's value.
TEST(Artwork, KnobFramesTurnTheirPointerAndLightTheirArc)
{
    CGLBitmapCache cache;
    const CGLBitmap& image = *cache.GetKnobImage();
    const CGLBitmap& mask = *cache.GetKnobMask();
    const double cx = 16.5, cy = 17.5;
    auto at = [&](const CGLBitmap& b, int frame, double angle, double radius) {
        const int x = int(std::floor(cx - radius * std::sin(angle))) + 32 * frame;
        const int y = int(std::floor(cy + radius * std::cos(angle)));
        return GreyAt(b, x, y);
    };
    for (int frame = 0; frame < 128; ++frame) {
        SCOPED_TRACE(frame);
        const int x0 = 32 * frame;
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
            EXPECT_EQ(GreyAt(mask, x0 + x, y), 255);
        EXPECT_EQ(GreyAt(mask, x0 + 16, 17), 0);
        // The pointer: the brightest point on a circle of radius 5 lies at the frame's angle.
        const double value = kPi / 3 + (4 * kPi / 3) * frame / 127.0;
        double best = 0, bestAngle = 0;
        for (int step = 0; step < 360; ++step) {
            const double a = step * kPi / 180;
            const int g = at(image, frame, a, 5.0);
            if (g > best) {
                best = g;
                bestAngle = a;
            }
        }
        EXPECT_GT(best, 200);
        EXPECT_LT(std::fabs(std::remainder(bestAngle - value, 2 * kPi)), 12 * kPi / 180);
        // The value arc: lit just after the minimum, dark near the maximum until the last frames.
        EXPECT_EQ(GreyAt(mask, x0 + int(std::floor(cx - 11.9 * std::sin(kPi / 2))), int(cy)), 0);
        if (value > kPi / 3 + 0.15) {
            EXPECT_GT(at(image, frame, kPi / 3 + 0.1, 11.9), 180);
        }
        if (value < 5 * kPi / 3 - 0.2) {
            EXPECT_LT(at(image, frame, 5 * kPi / 3 - 0.1, 11.9), 120);
        }
    }
}

// Proves the menu marks are black ink on white in grey levels, within the 10 x 10 square.
TEST(Artwork, MenuMarksAreInkOnWhite)
{
    CGLBitmapCache cache;
    for (CGLBitmap* mark : {cache.GetArrowBitmap(), cache.GetCheckBitmap()}) {
        int darkest = 255;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const uint8_t* p = mark->PixelAddress(x, y);
                EXPECT_EQ(p[0], p[1]);
                EXPECT_EQ(p[1], p[2]);
                darkest = std::min<int>(darkest, p[0]);
            }
        EXPECT_LT(darkest, 30);
        EXPECT_EQ(GreyAt(*mark, 0, 0), 255);
        EXPECT_EQ(GreyAt(*mark, 9, 9), 255);
    }
}

// Proves the font images: their sizes follow the glyph heights, every glyph is drawn inside its
// own cell (or slot), the space is blank, and each of the four copies of a glyph lies a quarter
// pixel further along the text than the one before.
TEST(Artwork, FontImagesHoldEveryGlyphFourTimesAtQuarterPixelPhases)
{
    CGLBitmapCache cache;
    for (int font = 0; font < 4; ++font) {
        SCOPED_TRACE(font);
        CGLFont metrics;
        metrics.SelectFont(font);
        const int32_t h = metrics.GetHeight();
        const CGLBitmap& image = *cache.GetFontBitmap(font);
        int32_t w, ih;
        image.GetSize(w, ih);
        const bool upward = font == 2;
        EXPECT_EQ(upward ? w : ih, 4 * h);
        const int last = font == 3 ? 254 : 126;
        double meanMove[4] = {};
        int glyphs = 0;
        for (int c = 33; c <= last; ++c) {
            if (font == 3 &&
                (c == 127 || c == 129 || c == 141 || c == 143 || c == 144 || c == 157 || c == 160))
                continue; // codes without a character are blank
            SCOPED_TRACE(c);
            const int32_t gx = metrics.GetGlyphX(c);
            const int32_t cell = font == 3 ? metrics.GetGlyphX(c + 1) - gx : 10;
            const int32_t advance = (CGLFont::GetCharWidth(font, c) + 3) / 4; // whole pixels
            InkMass phase[4];
            for (int k = 0; k < 4; ++k) {
                // Along the text: x for rows, counted from the bottom for the turned font.
                phase[k] = upward ? Ink(image, h * k, ih - gx - cell, h, cell)
                                  : Ink(image, gx, h * k, cell, h);
                ASSERT_GT(phase[k].total, 100) << "phase " << k;
                // Ink stays within the glyph's advance and a pixel of phase.
                const InkMass beyond =
                    upward ? Ink(image, h * k, ih - gx - cell, h, cell - advance - 1)
                           : Ink(image, gx + advance + 1, h * k, cell - advance - 1, h);
                if (cell - advance - 1 > 0) {
                    EXPECT_EQ(beyond.total, 0) << "phase " << k;
                }
            }
            // Pixel sums place a narrow stem only roughly, so each glyph's copies must move
            // along the text in order and near their quarter pixels, and the font's mean move
            // must be the quarter pixels closely.
            double previous = 0;
            for (int k = 1; k < 4; ++k) {
                // The turned font stores a glyph's start at the bottom: later phases lie lower.
                const double moved = upward ? phase[k].y - phase[0].y : phase[k].x - phase[0].x;
                EXPECT_GT(moved, previous - 0.02) << "phase " << k;
                EXPECT_NEAR(moved, 0.25 * k, 0.25) << "phase " << k;
                EXPECT_NEAR(phase[k].total, phase[0].total, 0.05 * phase[0].total) << "phase " << k;
                meanMove[k] += moved;
                previous = moved;
            }
            ++glyphs;
        }
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR(meanMove[k] / glyphs, 0.25 * k, 0.03) << "phase " << k;
        // The space is blank in every phase.
        const int32_t space = metrics.GetGlyphX(' ');
        const int32_t spaceCell = metrics.GetGlyphX('!') - space;
        const InkMass blank = upward ? Ink(image, 0, ih - space - spaceCell, 4 * h, spaceCell)
                                     : Ink(image, space, 0, spaceCell, 4 * h);
        EXPECT_EQ(blank.total, 0);
    }
}

// Proves the key pictures: light white keys and dark black keys at the keyboard's sizes, every
// state different, and a pressed key darker at its left edge when its lower neighbour is up.
TEST(Artwork, KeyPicturesShowTheirStates)
{
    CGLBitmapCache cache;
    auto mean = [](const CGLBitmap& b, int x0, int x1) {
        int32_t w, h;
        b.GetSize(w, h);
        double sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x)
                sum += b.PixelAddress(x, y)[0] + b.PixelAddress(x, y)[1] + b.PixelAddress(x, y)[2];
        return sum / (3.0 * h * (x1 - x0));
    };
    for (int note : {0, 2, 4, 5, 7, 9, 11}) {
        SCOPED_TRACE(note);
        const CGLBitmap& up = *cache.GetKeyBitmap(note, 0);
        const CGLBitmap& down = *cache.GetKeyBitmap(note, 1);
        const CGLBitmap& beside = *cache.GetKeyBitmap(note, 2);
        EXPECT_GT(mean(up, 0, 10), 190);
        EXPECT_LT(mean(down, 0, 10), mean(up, 0, 10));
        EXPECT_NE(0, std::memcmp(up.GetPixels(), down.GetPixels(), up.GetImageSize()));
        EXPECT_LT(mean(down, 0, 2), mean(beside, 0, 2));
    }
    const CGLBitmap& blackUp = *cache.GetKeyBitmap(1, 0);
    const CGLBitmap& blackDown = *cache.GetKeyBitmap(1, 1);
    EXPECT_LT(mean(blackUp, 0, 6), 80);
    EXPECT_NE(0, std::memcmp(blackUp.GetPixels(), blackDown.GetPixels(), blackUp.GetImageSize()));
}

// Proves the generator is reproducible: two runs write the same bytes, and those are the bytes
// compiled into the plug-in.
TEST(Artwork, GenerationIsReproducible)
{
    TempDataFolder folder;
    const std::string tool = std::string(TESSARAN_BUILD_DIR) + "/tool_make_artwork";
    std::vector<uint8_t> runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string out = folder.Root() + "/run" + std::to_string(i) + ".cpp";
        const std::string command = "'" + tool + "' '" TESSARAN_DEJAVU_DIR "' '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        runs[i] = ReadAll(out);
        ASSERT_GT(runs[i].size(), 1000000u);
    }
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_TRUE(runs[0] == ReadAll(TESSARAN_ARTWORK_SOURCE));
}
