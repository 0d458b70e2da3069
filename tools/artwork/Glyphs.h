// The four font images, drawn from the DejaVu fonts with FreeType to the widths the font code
// measures with: black glyphs on white, every glyph four times at quarter-pixel phases.
#pragma once

#include "Canvas.h"
#include "common/gfx/FontTables.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

namespace artwork {

namespace fonts = gui::fonts;

class GlyphRenderer
{
public:
    ~GlyphRenderer()
    {
        for (FT_Face face : mFaces)
            if (face != nullptr)
                FT_Done_Face(face);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }

    // The faces: condensed for fonts 0 and 2, condensed bold for font 1, regular for font 3.
    bool Open(const std::string& dir)
    {
        if (FT_Init_FreeType(&mLibrary) != 0)
            return false;
        const char* files[3] = {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
                                "DejaVuSans.ttf"};
        for (int i = 0; i < 3; ++i)
            if (FT_New_Face(mLibrary, (dir + "/" + files[i]).c_str(), 0, &mFaces[i]) != 0)
                return false;
        return true;
    }

    // Font 0 (condensed) or 1 (bold): 95 cells of 10 pixels, four rows of one glyph height, row
    // k shifted right by k quarter pixels.
    Image CellFont(int font) const
    {
        const int h = fonts::kHeights[font];
        const int16_t* widths = font == 0 ? fonts::kFont0Widths : fonts::kFont1Widths;
        Image image(fonts::kCellGlyphCount * fonts::kCellWidth, h * fonts::kPhases, 24, 255);
        for (int phase = 0; phase < fonts::kPhases; ++phase)
            for (int c = fonts::kFirstGlyph; c <= fonts::kLastCellGlyph; ++c) {
                const int w = widths[c - fonts::kFirstGlyph];
                // The renderer shows (w + spacing + 2) / 4 whole columns of a cell (spacing 2 in
                // the editor); the last phase moves the ink 3/4 pixel on.
                const double hi = std::min(w / 4.0 - 0.25, ((w + 4) >> 2) - 0.75);
                const Cell cell =
                    Render(font, uint32_t(c), w / 4.0, 0.25, hi, fonts::kCellWidth, h, phase / 4.0);
                Put(image, cell, fonts::kCellWidth * (c - fonts::kFirstGlyph), h * phase);
            }
        return image;
    }

    // Font 2: font 0's glyphs turned a quarter turn anticlockwise for upward text. Cells are
    // stacked from the bottom (glyph x counted from the bottom edge), one column of glyph
    // height per phase. The renderer places a glyph's cell so that its start lies at the
    // rounded cell edge; each phase column moves the glyph back toward its start by the
    // quarter pixels the rounding left out, assuming the editor's spacing of 2.
    Image UpwardFont() const
    {
        const int h = fonts::kHeights[2];
        const int length = fonts::kCellGlyphCount * fonts::kCellWidth;
        Image image(h * fonts::kPhases, length, 24, 255);
        for (int phase = 0; phase < fonts::kPhases; ++phase)
            for (int c = fonts::kFirstGlyph; c <= fonts::kLastCellGlyph; ++c) {
                const int w = fonts::kFont0Widths[c - fonts::kFirstGlyph];
                const int a = w + 2;
                const double rounding = ((a + 2) >> 2) - a / 4.0;
                // The ink keeps room at its start for the moves of the phases, and may reach to
                // the advance with the spacing at its end.
                const Cell cell = Render(0, uint32_t(c), w / 4.0, 0.8 - rounding, a / 4.0 - 0.05,
                                         fonts::kCellWidth, h, rounding - phase / 4.0);
                const int gx = fonts::kCellWidth * (c - fonts::kFirstGlyph);
                for (int v = 0; v < h; ++v)
                    for (int u = 0; u < fonts::kCellWidth; ++u) {
                        const uint8_t ink = cell.Ink(u, v);
                        image.SetRgb(h * phase + v, length - gx - 1 - u, ink, ink, ink);
                    }
            }
        return image;
    }

    // Font 3: the Windows Latin-1 codes 32..255 in slots of their advance plus 3 pixels at the
    // positions of its table, four rows of glyph height for the phases.
    Image ProportionalFont() const
    {
        const int h = fonts::kHeights[3];
        Image image(fonts::kFont3ImageWidth, h * fonts::kPhases, 24, 255);
        for (int phase = 0; phase < fonts::kPhases; ++phase)
            for (int k = 0; k < fonts::kProportionalGlyphCount; ++k) {
                const int x = fonts::kFont3Positions[k];
                const int next = k + 1 < fonts::kProportionalGlyphCount
                                     ? fonts::kFont3Positions[k + 1]
                                     : fonts::kFont3ImageWidth;
                const int slot = next - x;
                const double advance = slot - fonts::kFont3SlotPadding;
                const Cell cell = Render(3, WindowsLatin1(fonts::kFirstGlyph + k), advance, 0.25,
                                         advance - 0.25, slot, h, phase / 4.0);
                Put(image, cell, x, h * phase);
            }
        return image;
    }

private:
    struct Cell
    {
        int width = 0, height = 0;
        std::vector<uint8_t> coverage; // FreeType's grey levels, top row first

        // The file's byte: 255 (white) without ink, 0 for full ink. A gentle gamma keeps the
        // thin stems of small glyphs dark enough to read.
        uint8_t Ink(int x, int y) const
        {
            const double c = coverage[size_t(y) * size_t(width) + size_t(x)] / 255.0;
            return Image::ToByte(255.0 * (1.0 - std::pow(c, 1.0 / 1.25)));
        }
    };

    static void Put(Image& image, const Cell& cell, int x0, int y0)
    {
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x) {
                const uint8_t ink = cell.Ink(x, y);
                image.SetRgb(x0 + x, y0 + y, ink, ink, ink);
            }
    }

    // Size (pixels per em) and baseline row of each font's face.
    struct Style
    {
        int face;
        double size;
        int baseline; // rows above the baseline
    };
    static Style StyleOf(int font)
    {
        constexpr Style kStyles[4] = {{0, 9.25, 9}, {1, 9.0, 9}, {0, 9.25, 9}, {2, 12.0, 12}};
        return kStyles[font];
    }

    // One glyph in a cell of cellWidth x height: the glyph is centred on an advance of
    // `advance` pixels with its ink kept between lo and hi (narrowed when it is wider), then
    // moved by `shift` pixels, and rendered with light hinting (vertical only, so the
    // quarter-pixel phases stay true).
    Cell Render(int font, uint32_t code, double advance, double lo, double hi, int cellWidth,
                int height, double shift) const
    {
        Cell cell{cellWidth, height, std::vector<uint8_t>(size_t(cellWidth) * size_t(height), 0)};
        if (code == 0 || code == ' ' || code == 0xA0)
            return cell;
        const Style style = StyleOf(font);
        FT_Face face = mFaces[style.face];
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(style.size * 64.0)), 72, 72);
        if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
            return cell;
        FT_Outline* outline = &face->glyph->outline;
        if (outline->n_points == 0)
            return cell;
        FT_BBox box;
        FT_Outline_Get_CBox(outline, &box);
        const double x0 = box.xMin / 64.0, x1 = box.xMax / 64.0;
        const double natural = face->glyph->linearHoriAdvance / 65536.0;
        double scale = 1.0, origin = (advance - natural) / 2.0;
        if (x1 - x0 > hi - lo) {
            scale = (hi - lo) / (x1 - x0);
            origin = lo - x0 * scale;
        } else {
            origin = std::clamp(origin, lo - x0, hi - x1);
        }
        if (scale != 1.0) {
            FT_Matrix matrix{FT_Fixed(std::lround(scale * 65536.0)), 0, 0, 0x10000};
            FT_Outline_Transform(outline, &matrix);
        }
        // FreeType's bitmap has its origin at the bottom left; the baseline is `baseline` rows
        // below the top.
        FT_Outline_Translate(outline, FT_Pos(std::lround((origin + shift) * 64.0)),
                             FT_Pos((height - style.baseline) * 64));
        FT_Bitmap bitmap{};
        bitmap.rows = unsigned(height);
        bitmap.width = unsigned(cellWidth);
        bitmap.pitch = cellWidth;
        bitmap.buffer = cell.coverage.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(mLibrary, outline, &bitmap);
        return cell;
    }

    // Unicode of a Windows Latin-1 code; 0 for the codes that have no character (127 and the
    // five holes of 128..159), which are drawn blank.
    static uint32_t WindowsLatin1(int code)
    {
        constexpr uint16_t k80[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        if (code == 127)
            return 0;
        if (code >= 128 && code < 160)
            return k80[code - 128];
        return uint32_t(code);
    }

    FT_Library mLibrary = nullptr;
    FT_Face mFaces[3] = {};
};

} // namespace artwork
