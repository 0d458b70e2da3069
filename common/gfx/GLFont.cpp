// Width and height tables of the bitmap fonts and the text measurement built on them.
#include "common/gfx/GLFont.h"

#include "common/gfx/FontTables.h"

#include <array>

namespace {

namespace fonts = gui::fonts;

struct FontMetrics
{
    int32_t height;     // pixels
    int32_t cellWidth;  // pixels, -1 = no fixed cells
    bool extendedCodes; // codes 127..255 have glyphs of their own (otherwise they count as a space)
    std::array<int16_t, CGLFont::kCodeCount> widths; // quarter pixels per code, 0 where unreachable
};

constexpr FontMetrics MakeCellFont(int32_t height,
                                   const int16_t (&glyphWidths)[fonts::kCellGlyphCount])
{
    FontMetrics metrics{height, fonts::kCellWidth, false, {}};
    for (int32_t i = 0; i < fonts::kCellGlyphCount; ++i)
        metrics.widths[fonts::kFirstGlyph + i] = glyphWidths[i];
    return metrics;
}

// Font 3: each glyph's slot in the image is its advance plus the padding; the last code of the
// table (255) has no following position and so no width.
constexpr FontMetrics MakeProportionalFont(int32_t height)
{
    FontMetrics metrics{height, -1, true, {}};
    for (int32_t k = 0; k + 1 < fonts::kProportionalGlyphCount; ++k)
        metrics.widths[fonts::kFirstGlyph + k] =
            static_cast<int16_t>((fonts::kFont3Positions[k + 1] - fonts::kFont3Positions[k]) * 4 -
                                 4 * fonts::kFont3SlotPadding);
    return metrics;
}

constexpr std::array<FontMetrics, CGLFont::kFontCount> kFonts = {
    MakeCellFont(fonts::kHeights[0], fonts::kFont0Widths),
    MakeCellFont(fonts::kHeights[1], fonts::kFont1Widths),
    MakeCellFont(fonts::kHeights[2], fonts::kFont0Widths),
    MakeProportionalFont(fonts::kHeights[3]),
};

// Codes without a glyph count as a space: every code below 32, and above 126 in the fonts whose
// images hold only the printable ASCII range.
int32_t MapCharacter(const FontMetrics& metrics, int32_t character)
{
    if (character < fonts::kFirstGlyph || character >= CGLFont::kCodeCount)
        return fonts::kFirstGlyph;
    if (character > fonts::kLastCellGlyph && !metrics.extendedCodes)
        return fonts::kFirstGlyph;
    return character;
}

} // namespace

int32_t CGLFont::SelectFont(int32_t n)
{
    const int32_t previous = font;
    font = (n >= 0 && n < kFontCount) ? n : 0;
    return previous;
}

int32_t CGLFont::SetSpacing(int32_t s)
{
    const int32_t previous = spacing;
    spacing = s;
    return previous;
}

int32_t CGLFont::GetHeight() const
{
    return kFonts[font].height;
}

int32_t CGLFont::GetFontHeight(int32_t fontIndex)
{
    return (fontIndex >= 0 && fontIndex < kFontCount) ? kFonts[fontIndex].height : 0;
}

int32_t CGLFont::GetCellWidth() const
{
    return kFonts[font].cellWidth;
}

int32_t CGLFont::GetCharWidth(int32_t fontIndex, int32_t character)
{
    if (fontIndex < 0 || fontIndex >= kFontCount)
        return 0;
    const FontMetrics& metrics = kFonts[fontIndex];
    return metrics.widths[MapCharacter(metrics, character)];
}

int32_t CGLFont::GetAdvance(int32_t character) const
{
    return GetCharWidth(font, character) + spacing;
}

int32_t CGLFont::GetGlyphX(int32_t character) const
{
    const FontMetrics& metrics = kFonts[font];
    if (metrics.cellWidth < 0) {
        const int32_t c = character < fonts::kFirstGlyph ||
                                  character >= fonts::kFirstGlyph + fonts::kProportionalGlyphCount
                              ? fonts::kFirstGlyph
                              : character;
        return fonts::kFont3Positions[c - fonts::kFirstGlyph];
    }
    if (character < fonts::kFirstGlyph || character > fonts::kLastCellGlyph)
        character = fonts::kFirstGlyph;
    return metrics.cellWidth * (character - fonts::kFirstGlyph);
}

int32_t CGLFont::GetTextWidth(const char* text) const
{
    if (text == nullptr)
        return 0;
    int32_t width = 0;
    int32_t count = 0;
    for (const char* p = text; *p != '\0'; ++p, ++count)
        width += GetAdvance(static_cast<unsigned char>(*p));
    // The measured width exceeds the sum of the advances by a quarter of the total spacing;
    // centring and right alignment are laid out with this figure.
    return width + count * spacing / 4;
}
