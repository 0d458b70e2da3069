// Metrics of the editor's four bitmap fonts: glyph heights and per-character advance widths.
#pragma once

#include <cstdint>

// Selects one of the four bitmap fonts and measures text in it. Text is positioned in quarter
// pixels (each glyph exists in four copies shifted by a quarter pixel), so widths are quarter
// pixels and heights whole pixels. The width tables are constant data shared by every object;
// an object only holds its current font and spacing. No operation allocates or fails.
class CGLFont
{
public:
    static constexpr int32_t kFontCount = 4;
    static constexpr int32_t kDefaultSpacing = 2;

    CGLFont() = default;
    virtual ~CGLFont() = default;

    // Selects font n (0..3); any other n selects font 0. Answers the previous font.
    int32_t SelectFont(int32_t n);
    // Sets the quarter pixels added after every character. Answers the previous spacing.
    int32_t SetSpacing(int32_t s);

    int32_t GetFont() const { return font; }
    int32_t GetSpacing() const { return spacing; }

    // Glyph height of the current font in pixels.
    int32_t GetHeight() const;
    // Cell width of the current font in pixels; -1 for a font without fixed cells.
    int32_t GetCellWidth() const;
    // Width of the character plus the spacing, in quarter pixels.
    int32_t GetAdvance(int32_t character) const;
    // x of the character's glyph cell in the font image: cell width * (c - 32); codes outside
    // 32..126 use the space cell.
    int32_t GetGlyphX(int32_t character) const;
    // Width of a zero-terminated text in quarter pixels: the sum of (width + spacing) over the
    // characters plus (characters * spacing) / 4; 0 for a null or empty text.
    int32_t GetTextWidth(const char* text) const;

    // Advance width of a character code (0..256) in the given font without spacing, after the
    // font's character mapping; 0 for a font outside 0..3.
    static int32_t GetCharWidth(int32_t fontIndex, int32_t character);

private:
    int32_t font = 0;
    int32_t spacing = kDefaultSpacing;
};
