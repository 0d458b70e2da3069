// The renderer's text: bitmap-font glyphs at quarter-pixel positions, alignment, shadows, the
// caret, clipped labels and upward text.
#include "gui/UnifiedDC.h"

#include <cstring>

#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"

namespace {

// Labels are cut in a buffer of this size (63 characters and the terminator).
constexpr int32_t kClipBufferSize = 64;
// The font DrawTextVertical selects for upward text.
constexpr int32_t kVerticalFont = 2;

// Through unsigned char, so bytes above 127 give 128 to 255, not negative codes.
inline int32_t Code(char c)
{
    return static_cast<unsigned char>(c);
}

// Copies the text (at most 63 characters) and drops characters at its end while it is wider
// than maxWidth pixels in the font at its current spacing.
const char* CutToWidth(const CGLFont& font, const char* text, int32_t maxWidth,
                       char (&buffer)[kClipBufferSize])
{
    // Without text or a positive width the text comes back uncut and uncopied.
    if (text == nullptr || maxWidth <= 0)
        return text;
    size_t n = strnlen(text, kClipBufferSize - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    // Widths are quarter pixels, so the limit is scaled by four, in 64 bits against overflow: with
    // maxWidth 10, characters go until the width is 40 or less.
    while (n > 0 && int64_t(maxWidth) * 4 < font.GetTextWidth(buffer))
        buffer[--n] = 0;
    return buffer;
}

} // namespace

void CUnifiedDC::DrawGlyphs(int32_t x, int32_t y, const char* text, int32_t length, int32_t caret,
                            int32_t flags, bool vertical)
{
    CGLBitmapCache cache;
    const CGLBitmap* image = cache.GetFontBitmap(mFont.GetFont());
    const int32_t h = mFont.GetHeight();
    int32_t imageWidth = 0, imageHeight = 0;
    if (image != nullptr)
        image->GetSize(imageWidth, imageHeight);
    // Read before the shadow pass changes the colour, so caret and text keep the caller's colour.
    const uint32_t colour = mColour;

    // The glyph cell of one character at pen p (quarter pixels), moved by o pixels.
    auto glyph = [&](int32_t mode, int32_t p, int32_t a, int32_t c, int32_t o) {
        // The advance rounded to whole pixels: 10 quarter pixels give (10 + 2) >> 2 = 3.
        const int32_t extent = (a + 2) >> 2;
        if (vertical) {
            // The pen's quarter-pixel remainder picks a band h pixels deep in the font bitmap
            // (across, for upward text): pen 13 draws at pixel 3 from band 1.
            DrawBitmap(mode, GUIRect{x + o, p / 4 + o, x + o + h, p / 4 + o + extent}, image,
                       h * (p % 4), imageHeight - extent - mFont.GetGlyphX(c));
        } else {
            DrawBitmap(mode, GUIRect{p / 4 + o, y + o, p / 4 + o + extent, y + o + h}, image,
                       mFont.GetGlyphX(c), h * (p % 4));
        }
    };
    // Horizontal text moves the pen right after each glyph; upward text moves it up first.
    const int32_t start = vertical ? 4 * y + 4 : 4 * x;
    auto pass = [&](int32_t mode, int32_t o, bool withCaret) {
        int32_t p = start;
        for (int32_t i = 0; i < length; ++i) {
            const int32_t c = Code(text[i]);
            const int32_t a = mFont.GetAdvance(c);
            // Upward text moves the pen first, so starting at 4 * y + 4 puts the first glyph's
            // lower edge at y + 1.
            if (vertical)
                p -= a;
            // A caret of -1 matches no glyph; one equal to the length is drawn after the loop.
            if (withCaret && i == caret) {
                SetColor(colour);
                MoveTo(float(p / 4), float(y));
                LineTo(float(p / 4), float(y + h));
            }
            glyph(mode, p, a, c, o);
            if (!vertical)
                p += a;
        }
        if (withCaret && caret == length) {
            SetColor(colour);
            MoveTo(float(p / 4), float(y));
            LineTo(float(p / 4), float(y + h));
        }
    };

    // The shadow goes first so the text covers it, one pixel right and down, or left and up.
    if (flags & (kTextShadowDown | kTextShadowUp)) {
        SetColor(mShadowColour);
        pass(kBlitInk, (flags & kTextShadowDown) ? 1 : -1, false);
    }
    SetColor(colour);
    // Only horizontal text gets a caret, as its line spans y to y + h.
    pass((flags & kTextTransparent) ? kBlitInk : kBlitTwoColour, 0, !vertical);
    SetColor(colour);
}

GUIRect CUnifiedDC::DrawText(int32_t x, int32_t y, const char* text, int32_t caret, int32_t flags,
                             int32_t spacing)
{
    const int32_t oldSpacing = mFont.SetSpacing(spacing);
    const uint32_t colour = mColour;
    const int32_t length = text != nullptr ? int32_t(std::strlen(text)) : 0;
    const int32_t w = mFont.GetTextWidth(text);
    const int32_t h = mFont.GetHeight();
    // w is in quarter pixels: a text 80 wide is 20 pixels, so centring moves x left 10 and right
    // alignment 20.
    if (flags & kTextCentre)
        x -= w / 8;
    else if (flags & kTextRight)
        x -= w / 4;
    // The box rounds the width to whole pixels and grows one pixel right and down.
    const GUIRect box{x, y, x + ((w + 2) >> 2) + 1, y + h + 1};
    if (flags & kTextRestoreBackground) {
        SetColor(0);
        CopyBackground(box);
        SetColor(colour);
    }
    DrawGlyphs(x, y, text, length, caret, flags, false);
    SetColor(colour);
    mFont.SetSpacing(oldSpacing);
    return box;
}

GUIRect CUnifiedDC::DrawTextClipped(int32_t x, int32_t y, const char* text, int32_t flags,
                                    int32_t spacing, int32_t maxWidth)
{
    char buffer[kClipBufferSize];
    // The cut is measured at the drawing spacing; DrawText sets it again itself and gets caret -1,
    // so no caret.
    const int32_t oldSpacing = mFont.SetSpacing(spacing);
    text = CutToWidth(mFont, text, maxWidth, buffer);
    mFont.SetSpacing(oldSpacing);
    return DrawText(x, y, text, -1, flags, spacing);
}

GUIRect CUnifiedDC::DrawTextVertical(int32_t x, int32_t y, const char* text, int32_t flags,
                                     int32_t spacing, int32_t maxWidth)
{
    const int32_t oldFont = mFont.SelectFont(kVerticalFont);
    const int32_t oldSpacing = mFont.SetSpacing(spacing);
    const uint32_t colour = mColour;
    char buffer[kClipBufferSize];
    text = CutToWidth(mFont, text, maxWidth, buffer);
    const int32_t length = text != nullptr ? int32_t(std::strlen(text)) : 0;
    const int32_t w = mFont.GetTextWidth(text);
    const int32_t h = mFont.GetHeight();
    // Upward text starts at y, so alignment moves y down rather than x left.
    if (flags & kTextCentre)
        y += w / 8;
    else if (flags & kTextRight)
        y += w / 4;
    // The text runs upwards from y + 1.
    const GUIRect box{x, y + 1 - ((w + 2) >> 2), x + h + 1, y + 2};
    if (flags & kTextRestoreBackground) {
        SetColor(0);
        CopyBackground(box);
        SetColor(colour);
    }
    DrawGlyphs(x, y, text, length, -1, flags, true);
    SetColor(colour);
    mFont.SetSpacing(oldSpacing);
    mFont.SelectFont(oldFont);
    return box;
}
