// The editor's software renderer: 24-bit drawing surfaces, colour state, page background and
// dialog backdrop, bitmap blits, colour schemes, shapes and text, and the painting into the
// window.
//
// A window renderer owns two surfaces of the window's size: the drawing surface, into which
// everything is drawn, and the display buffer, which receives the drawing surface through the
// current colour scheme when a scheme other than 0 is active. An offscreen renderer owns one
// memory image and no display buffer. Pixels are blue, green, red bytes; colours are Windows
// colour values (red in the low byte).
//
// User-interface thread only. Creating surfaces allocates; drawing does not, except DrawPie
// (a small scratch image). Every drawing operation leaves out pixels outside the clip rectangle
// and outside the surface; blits from an empty bitmap draw nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "common/gfx/GLFont.h"
#include "gui/GUIRect.h"

class CBaseWnd;
class CGLBitmap;

class CUnifiedDC
{
public:
    // Blit modes of DrawBitmap.
    enum EBlitMode : int32_t
    {
        kBlitCopy = 0,
        kBlitAnd = 1,
        kBlitOr = 2,
        kBlitXor = 3,
        kBlitInk = 10,         // source is a mask: 0 paints the colour, 255 keeps the destination
        kBlitTwoColour = 11,   // 0 gives the colour, 255 the background colour
        kBlitAlpha = 20,       // source over destination at the opacity
        kBlitTintedAlpha = 21, // source is coverage, painted in the colour at the opacity
    };

    // Text flags of DrawText.
    enum ETextFlags : int32_t
    {
        kTextCentre = 1,
        kTextRight = 2,
        kTextTransparent = 4,
        kTextShadowDown = 8,
        kTextShadowUp = 0x10,
        kTextRestoreBackground = 0x20,
    };

    static constexpr uint32_t kDialogGrey = 0xB4B4B4;
    static constexpr float kDialogGreyOpacity = 0.6f;

    CUnifiedDC();
    virtual ~CUnifiedDC();
    CUnifiedDC(const CUnifiedDC&) = delete;
    CUnifiedDC& operator=(const CUnifiedDC&) = delete;

    // --- Surfaces -------------------------------------------------------------------------
    // Takes the window and its stored size and creates the drawing surface and the display
    // buffer (releasing any previous surfaces). Nothing without a window.
    void CreateWindowSurfaces(CBaseWnd* window, int32_t bitCount);
    // No window; one memory image of the size as the drawing surface, no display buffer.
    void CreateOffscreen(int32_t width, int32_t height, int32_t bitCount);
    void ReleaseSurfaces();
    CBaseWnd* GetWindow() const { return mWindow; }
    CGLBitmap* GetSurface() const { return mSurface.get(); }
    CGLBitmap* GetDisplayBuffer() const { return mDisplay.get(); }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }

    // --- Colour state (each setter answers the previous value) -----------------------------
    uint32_t SetColor(uint32_t colour);
    uint32_t SetBackColor(uint32_t colour);
    uint32_t SetShadowColor(uint32_t colour);
    uint32_t GetColor() const { return mColour; }
    uint32_t GetBackColor() const { return mBackColour; }
    uint32_t GetShadowColor() const { return mShadowColour; }
    // The scheme (0..9, 100..106; others show the display buffer unchanged) also becomes the
    // process-wide default that renderers made later start with; the default lives in the
    // settings ("UIColorEffect") and is stored with them.
    int32_t SetColorScheme(int32_t scheme);
    int32_t GetColorScheme() const { return mColourScheme; }
    // Stored and made the process-wide default ("UIBackground"); nothing else reads it.
    int32_t SetColorSetting2(int32_t setting);
    int32_t GetColorSetting2() const { return mColourSetting2; }
    // Stored when the renderer has a window and the shape differs.
    int32_t SetCursorKind(int32_t shape);
    int32_t GetCursorKind() const { return mCursorKind; }

    void SetClipRect(const GUIRect& clip) { mClip = clip; }
    const GUIRect& GetClipRect() const { return mClip; }

    CGLFont& GetFont() { return mFont; }

    // --- Backgrounds ----------------------------------------------------------------------
    // The page background (not owned). With a window, the window's stored size becomes the
    // picture's size (at least 100 x 100).
    void SetBackground(CGLBitmap* background);
    CGLBitmap* GetBackground() const { return mBackground; }
    // The open dialog's picture (not owned) and where its top-left corner lies in the window.
    void SetDialogBackdrop(CGLBitmap* backdrop, int32_t originX, int32_t originY);
    CGLBitmap* GetDialogBackdrop() const { return mBackdrop; }
    // The page background's pixels at the same position into the target (null = drawing
    // surface); 8-bit backgrounds through the grey mode. Without a page background the drawing
    // surface's rectangle is filled with the current colour at full opacity.
    void CopyBackground(const GUIRect& r, CGLBitmap* target = nullptr);
    // Dialog objects: the backdrop's pixels at (r - origin) into the drawing surface, or, with
    // no backdrop, 0xB4B4B4 at opacity 0.6 (the colour stays 0xB4B4B4). Other objects: colour
    // black, then CopyBackground into the target. The page mask is not used.
    void RestoreBackground(const GUIRect& r, uint32_t pageMask, CGLBitmap* target, bool dialog);
    void RestoreDialogRect(const GUIRect& r, CGLBitmap* target = nullptr);
    // CopyBackground of the whole drawing surface; answers that rectangle.
    GUIRect DrawBackground();

    // --- Blits ----------------------------------------------------------------------------
    // Clips a blit: destination against the clip rectangle (the source position follows the
    // moved left and top edges), to what the source still holds from the source position, and
    // to the drawing surface. An empty destination is (0, 0, 0, 0).
    void ClipBlitRect(GUIRect& dest, const CGLBitmap& source, int32_t& sourceX,
                      int32_t& sourceY) const;
    // Copies the source region of the clipped size row by row in one of the modes (24-bit
    // sources: every mode; 8-bit sources: mode 0 as g x colour >> 8 per channel; anything else
    // draws nothing). The result carries no meaning.
    float DrawBitmap(int32_t mode, const GUIRect& dest, const CGLBitmap* source, int32_t sourceX,
                     int32_t sourceY, float opacity = 1.0f, CGLBitmap* target = nullptr);
    // An 8-bit image tinted by the colour and made transparent by an 8-bit mask of the same
    // layout (mask 255 keeps the destination, 0 shows the image).
    void DrawTintedMasked(const GUIRect& dest, const CGLBitmap* image, const CGLBitmap* mask,
                          int32_t sourceX, int32_t sourceY);
    // The colour at an opacity over the drawing surface's rectangle (255 at opacity 1 gives
    // 254: the mix divides by 256).
    void FillRect(const GUIRect& r, float opacity);

    // --- Painting into the window ---------------------------------------------------------
    // Shows r in the window: with fade > 0 the display buffer is first mixed into the drawing
    // surface at that weight (a cross-fade step); with a colour scheme the display buffer is
    // shown, else the drawing surface. Answers 0 when nothing could be shown.
    int32_t PaintRect(CBaseWnd* window, const GUIRect& r, float fade);
    int32_t PaintAll(CBaseWnd* window);
    // Writes the drawing surface's rectangle (within the clip rectangle) into the display
    // buffer through the current scheme.
    void ApplyColorScheme(const GUIRect& r);

    // --- Shapes (the current colour) ------------------------------------------------------
    // The colour at a coverage (limited to 0..1) over one pixel; the clip test includes the
    // clip rectangle's right and bottom edges.
    void BlendPixel(int32_t x, int32_t y, float coverage);
    // An anti-aliased dot: a square of side 1.3332 centred on (x + 0.5, y + 0.5).
    void PlotDot(float x, float y);
    void MoveTo(float x, float y);
    // Anti-aliased line from the pen; the pen moves to (x, y).
    void LineTo(float x, float y);
    // A softer line about 1.33 pixels wide, not limited by the clip rectangle.
    void LineToWide(float x, float y);
    // Angles in radians: angle 0 points down from the centre and angles grow clockwise on the
    // screen. Dots every step from start while the angle is at most end + step / 2; nothing
    // for a step that is not above 0.
    void DrawArc(float start, float end, float step, float centreX, float centreY, float radius);
    // A filled sector with an anti-aliased edge at an opacity; nothing when end <= start or
    // radius < 1.
    void DrawPie(float start, float end, float step, float centreX, float centreY, float radius,
                 float opacity);
    // One-pixel outline of the pixels left..right-1, top..bottom-1.
    void FrameRect(const GUIRect& r);

    // --- Text (the current font) ----------------------------------------------------------
    // Text at (x, y) with the character spacing in quarter pixels, the caret before character
    // `caret` (the text's length = after the last, -1 = none) and the ETextFlags; answers the
    // text box.
    GUIRect DrawText(int32_t x, int32_t y, const char* text, int32_t caret, int32_t flags,
                     int32_t spacing);
    // DrawText without a caret; with maxWidth > 0 (pixels) the text (at most its first 63
    // characters) loses characters at its end until it fits.
    GUIRect DrawTextClipped(int32_t x, int32_t y, const char* text, int32_t flags, int32_t spacing,
                            int32_t maxWidth);
    // Upward text in font 2 with its left edge at x, read bottom to top from y; maxWidth cuts
    // it as in DrawTextClipped.
    GUIRect DrawTextVertical(int32_t x, int32_t y, const char* text, int32_t flags, int32_t spacing,
                             int32_t maxWidth);

private:
    void SetBytes(uint8_t bytes[3], uint32_t colour) const;
    void WuLine(float x0, float y0, float x1, float y1, bool wide);
    void WidePixel(int32_t x, int32_t y, float weight);
    void DrawGlyphs(int32_t x, int32_t y, const char* text, int32_t length, int32_t caret,
                    int32_t flags, bool vertical);

    CGLFont mFont;
    CBaseWnd* mWindow = nullptr;
    std::unique_ptr<CGLBitmap> mSurface;
    std::unique_ptr<CGLBitmap> mDisplay;
    CGLBitmap* mBackground = nullptr;
    CGLBitmap* mBackdrop = nullptr;
    int32_t mBackdropX = 0;
    int32_t mBackdropY = 0;
    int32_t mBitCount = 24;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mStride = 0;
    GUIRect mClip{0, 0, 10000, 10000};
    uint32_t mBackColour = 0;
    uint8_t mBackBytes[3] = {0, 0, 0}; // blue, green, red
    uint32_t mColour = 0xFFFFFF;
    uint8_t mColourBytes[3] = {255, 255, 255};
    uint32_t mShadowColour = 0;
    uint8_t mShadowBytes[3] = {0, 0, 0};
    int32_t mColourScheme = 0;
    int32_t mColourSetting2 = 0;
    int32_t mCursorKind = 1;
    float mPenX = 0.0f;
    float mPenY = 0.0f;
};
