// Metrics of the editor's four bitmap fonts: glyph heights, advance widths and glyph positions.
#pragma once

#include <cstdint>

// Selects one of the four bitmap fonts and measures text in it. Text is positioned in quarter
// pixels: every font image holds each glyph four times, shifted by 0, 1/4, 1/2 and 3/4 pixel, one
// row (font 2: one column) per phase, and the renderer takes the copy that matches the
// fractional pen position. Widths are quarter pixels, heights whole pixels.
//
// | font | image (CGLBitmapCache::GetFontBitmap) | layout                                      |
// |------|---------------------------------------|---------------------------------------------|
// | 0    | resource 672, 950 x 44                | 32..126 in 10-pixel cells; 4 phase rows     |
// | 1    | resource 669, 950 x 44                | as font 0, bold                             |
// | 2    | resource 1842, 44 x 950               | font 0 turned for upward text: cells from   |
// |      |                                       | the bottom, 4 phase columns                 |
// | 3    | resource 1843, 2292 x 64              | 32..255 proportional at the positions of    |
// |      |                                       | its table; 4 phase rows                     |
//
// The width tables are constant data shared by every object; an object holds only its current
// font and spacing. No operation allocates or fails; any thread.
class CGLFont
{
public:
    static constexpr int32_t kFontCount = 4;
    static constexpr int32_t kDefaultSpacing = 2;
    static constexpr int32_t kCodeCount = 257; // width entries per font, codes 0..256

    CGLFont() = default;
    virtual ~CGLFont() = default;

    // Selects font n (0..3); any other n selects font 0. Answers the previous font.
    int32_t SelectFont(int32_t n);
    // Sets the quarter pixels added after every character. Answers the previous spacing.
    int32_t SetSpacing(int32_t s);

    int32_t GetFont() const { return font; }
    int32_t GetSpacing() const { return spacing; }

    // Glyph height of the current font in pixels (the height of one phase row; font 2: the
    // width of one phase column).
    int32_t GetHeight() const;
    // Cell width of the current font in pixels; -1 for font 3, which has no fixed cells.
    int32_t GetCellWidth() const;
    // Width of the character plus the spacing, in quarter pixels.
    int32_t GetAdvance(int32_t character) const;
    // x of the character's glyph in the font image (font 2: its distance from the image's bottom
    // edge). Fonts 0-2: cell width x (c - 32), codes outside 32..126 at the space cell. Font 3:
    // the glyph's position p(c - 32) from its table for codes 32..255, codes below 32 and above
    // 255 at the space.
    int32_t GetGlyphX(int32_t character) const;
    // Width of a zero-terminated text in quarter pixels: the sum of (width + spacing) over the
    // characters plus (characters x spacing) / 4 (integer division); 0 for a null or empty text.
    // Centring and right alignment use this figure.
    int32_t GetTextWidth(const char* text) const;

    // Advance width of a character code (0..256) in the given font without spacing, after the
    // font's character mapping (fonts 0-2: codes outside 32..126 count as a space; font 3:
    // codes below 32 count as a space, 127..255 have widths of their own); 0 for a font outside
    // 0..3.
    static int32_t GetCharWidth(int32_t fontIndex, int32_t character);
    // Glyph height of font n in pixels; 0 for a font outside 0..3.
    static int32_t GetFontHeight(int32_t fontIndex);

private:
    // The font object's state keeps its documented names.
    // NOLINTBEGIN(readability-identifier-naming)
    int32_t font = 0;
    int32_t spacing = kDefaultSpacing;
    // NOLINTEND(readability-identifier-naming)
};
