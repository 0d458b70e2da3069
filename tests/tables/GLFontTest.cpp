// Text measurement of the bitmap fonts.
#include <gtest/gtest.h>

#include "common/gfx/GLFont.h"

// Proves widths in quarter pixels: the advances plus a quarter of the total spacing.
TEST(GLFont, TextWidthInQuarterPixels)
{
    CGLFont font;
    EXPECT_EQ(font.GetFont(), 0);
    EXPECT_EQ(font.GetSpacing(), 2);
    struct Case
    {
        const char* text;
        int32_t width;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"AB", (24 + 2) + (24 + 2) + 2 * 2 / 4},
        {"A", 24 + 2 + 0},
        {"@EFG", (32 + 2) + (22 + 2) + (20 + 2) + (26 + 2) + 4 * 2 / 4},
        {"ABCD", 4 * 26 + 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.GetTextWidth(c.text), c.width) << (c.text ? c.text : "(null)");

    // Codes without a glyph measure as a space.
    EXPECT_EQ(font.GetTextWidth("\t"), font.GetTextWidth(" "));
    EXPECT_EQ(font.GetTextWidth("a\nb"), font.GetTextWidth("a b"));
    EXPECT_EQ(font.GetTextWidth("\x7f\xe9"), font.GetTextWidth("  "));

    font.SetSpacing(0);
    EXPECT_EQ(font.GetTextWidth("AB"), 48);
}

// Proves every printable glyph has a width that fits its 10-pixel cell, in every cell font.
TEST(GLFont, GlyphWidthsFitTheCell)
{
    for (int32_t f = 0; f < 3; ++f) {
        CGLFont font;
        font.SelectFont(f);
        EXPECT_GT(font.GetHeight(), 0);
        for (int32_t c = 32; c <= 126; ++c) {
            const int32_t width = CGLFont::GetCharWidth(f, c);
            EXPECT_GT(width, 0) << f << ":" << c;
            EXPECT_LE(width, 4 * 10) << f << ":" << c;
            EXPECT_EQ(font.GetAdvance(c), width + 2);
        }
    }
    EXPECT_EQ(CGLFont::GetCharWidth(4, 'A'), 0);
    EXPECT_EQ(CGLFont::GetCharWidth(-1, 'A'), 0);
}

// Proves font selection, spacing and glyph cells.
TEST(GLFont, SelectionSpacingAndCells)
{
    CGLFont font;
    EXPECT_EQ(font.GetHeight(), 11);
    EXPECT_EQ(font.GetCellWidth(), 10);
    EXPECT_EQ(font.SelectFont(2), 0);
    EXPECT_EQ(font.SelectFont(7), 2); // out of range selects font 0
    EXPECT_EQ(font.GetFont(), 0);
    EXPECT_EQ(font.SelectFont(-1), 0);
    EXPECT_EQ(font.GetFont(), 0);
    EXPECT_EQ(font.SetSpacing(5), 2);
    EXPECT_EQ(font.GetAdvance('A'), 24 + 5);
    EXPECT_EQ(font.GetGlyphX(' '), 0);
    EXPECT_EQ(font.GetGlyphX('A'), 10 * ('A' - 32));
    EXPECT_EQ(font.GetGlyphX('\t'), 0);
    EXPECT_EQ(font.GetGlyphX(200), 0);
}

// Proves the widths the fonts are known by: font 0's and font 1's named glyphs, font 2 measuring
// like font 0, and font 3's widths taken from its glyph positions, Latin-1 codes included.
TEST(GLFont, NamedWidthsAndTheProportionalFont)
{
    struct Case
    {
        int32_t font;
        int32_t code;
        int32_t width;
    };
    const Case cases[] = {
        {0, '@', 32}, {0, 'A', 24}, {0, 'B', 24},        {0, 'C', 24}, {0, 'D', 24},
        {0, 'E', 22}, {0, 'F', 20}, {0, 'G', 26},        {1, ' ', 9},  {1, '!', 11},
        {1, '"', 16}, {0, 200, 12},                      // code 200 counts as a space in font 0
        {2, 'G', 26}, {2, 200, 12}, {3, 31, 7 * 4 - 12}, // below 32: the space, whose slot is 7 pixels
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGLFont::GetCharWidth(c.font, c.code), c.width) << c.font << ":" << c.code;

    // Font 3: code 200 has a width of its own, different from the space's, and every width is
    // whole pixels (a slot of the advance plus 3 pixels).
    EXPECT_GT(CGLFont::GetCharWidth(3, 200), 0);
    EXPECT_NE(CGLFont::GetCharWidth(3, 200), CGLFont::GetCharWidth(3, ' '));
    CGLFont font;
    font.SelectFont(3);
    EXPECT_EQ(font.GetCellWidth(), -1);
    for (int32_t c = 32; c < 255; ++c) {
        const int32_t width = CGLFont::GetCharWidth(3, c);
        EXPECT_GT(width, 0) << c;
        EXPECT_EQ(width % 4, 0) << c;
        EXPECT_EQ((font.GetGlyphX(c + 1) - font.GetGlyphX(c)) * 4 - 12, width) << c;
    }
    EXPECT_EQ(font.GetGlyphX(' '), 0);
    EXPECT_EQ(font.GetGlyphX('\t'), 0);
    EXPECT_EQ(font.GetGlyphX(300), 0);
    EXPECT_EQ(CGLFont::GetCharWidth(3, 255), 0); // the table's last glyph has no following position

    // Heights: the phase rows of each image.
    EXPECT_EQ(CGLFont::GetFontHeight(0), 11);
    EXPECT_EQ(CGLFont::GetFontHeight(3), 16);
    EXPECT_EQ(CGLFont::GetFontHeight(4), 0);
}
