// Width and height tables of the bitmap fonts and the text measurement built on them.
#include "gui/GLFont.h"

#include <array>
#include <iterator>

namespace {

constexpr int32_t kFirstGlyph = 32;
constexpr int32_t kLastGlyph = 126;
constexpr int32_t kGlyphCount = kLastGlyph - kFirstGlyph + 1;
constexpr int32_t kCodeCount = 257;

// Font 0, the small proportional user-interface font: advance widths in quarter pixels of the
// characters 32..126, one row per eight characters. The glyphs of the font image are drawn to
// exactly these widths; no glyph is wider than the 10-pixel cell (40).
constexpr int16_t kFont0Widths[] = {
    //  ' '  '!'  '"'  '#'  '$'  '%'  '&'  '''
        12,   8,  14,  28,  24,  32,  28,   8,
    //  '('  ')'  '*'  '+'  ','  '-'  '.'  '/'
        12,  12,  20,  24,   8,  16,   8,  16,
    //  '0'  '1'  '2'  '3'  '4'  '5'  '6'  '7'
        22,  22,  22,  22,  22,  22,  22,  22,
    //  '8'  '9'  ':'  ';'  '<'  '='  '>'  '?'
        22,  22,   8,   8,  24,  24,  24,  20,
    //  '@'  'A'  'B'  'C'  'D'  'E'  'F'  'G'
        32,  24,  24,  24,  24,  22,  20,  26,
    //  'H'  'I'  'J'  'K'  'L'  'M'  'N'  'O'
        26,   8,  18,  24,  20,  30,  26,  26,
    //  'P'  'Q'  'R'  'S'  'T'  'U'  'V'  'W'
        22,  26,  24,  22,  22,  26,  24,  34,
    //  'X'  'Y'  'Z'  '['  '\'  ']'  '^'  '_'
        24,  24,  22,  12,  16,  12,  20,  24,
    //  '`'  'a'  'b'  'c'  'd'  'e'  'f'  'g'
        12,  20,  20,  18,  20,  20,  12,  20,
    //  'h'  'i'  'j'  'k'  'l'  'm'  'n'  'o'
        20,   8,   8,  18,   8,  30,  20,  20,
    //  'p'  'q'  'r'  's'  't'  'u'  'v'  'w'
        20,  20,  12,  18,  12,  20,  20,  28,
    //  'x'  'y'  'z'  '{'  '|'  '}'  '~'
        18,  20,  18,  14,   8,  14,  24,
};
static_assert(std::size(kFont0Widths) == kGlyphCount);

struct FontMetrics
{
    int32_t height;     // pixels
    int32_t cellWidth;  // pixels, -1 = no fixed cells
    bool extendedCodes; // codes 127..255 have glyphs of their own (otherwise they count as a space)
    std::array<int16_t, kCodeCount> widths; // quarter pixels per code 0..256, 0 where unreachable
};

constexpr FontMetrics MakeCellFont(int32_t height, const int16_t (&glyphWidths)[kGlyphCount])
{
    FontMetrics metrics{height, 10, false, {}};
    for (int32_t i = 0; i < kGlyphCount; ++i)
        metrics.widths[kFirstGlyph + i] = glyphWidths[i];
    return metrics;
}

// Fonts 1 to 3 get artwork of their own with the editor's drawing code; until then they measure
// like font 0, so that layouts which select them still get sensible sizes.
constexpr std::array<FontMetrics, CGLFont::kFontCount> kFonts = {
    MakeCellFont(11, kFont0Widths),
    MakeCellFont(11, kFont0Widths),
    MakeCellFont(11, kFont0Widths),
    MakeCellFont(11, kFont0Widths),
};

// Codes without a glyph count as a space: every code below 32, and above 126 in the fonts whose
// images hold only the printable ASCII range.
int32_t MapCharacter(const FontMetrics& metrics, int32_t character)
{
    if (character < kFirstGlyph || character >= kCodeCount)
        return kFirstGlyph;
    if (character > kLastGlyph && !metrics.extendedCodes)
        return kFirstGlyph;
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
    if (character < kFirstGlyph || character > kLastGlyph)
        character = kFirstGlyph;
    return kFonts[font].cellWidth * (character - kFirstGlyph);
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
