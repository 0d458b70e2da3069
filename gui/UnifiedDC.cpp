// The renderer's surfaces, colour state, backgrounds, blits, colour schemes and painting.
#include "gui/UnifiedDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "gui/BaseWnd.h"
#include "common/gfx/GLBitmap.h"
#include "gui/PixelRows.h"
#include "gui/WindowBackend.h"
#include "common/sys/GlobalData.h"

namespace {

// Opacities and fades outside 0..1 would turn the integer weights into values the byte
// arithmetic was not made for (and a non-finite one into an undefined conversion).
float LimitUnit(float v)
{
    // The negated test also catches NaN, so NaN and negative values give 0 and values above 1 give
    // 1; for example -0.5 becomes 0, 1.7 becomes 1 and 0.25 is kept.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Runs op(destination row, source row, pixels) over the clipped rectangle; rows whose span
// leaves either buffer are skipped.
template <typename Op>
void ForRows(const PixelRows& d, const PixelRows& s, const GUIRect& r, int32_t sx, int32_t sy,
             Op op)
{
    // Row y of the rectangle reads source row sy + y from column sx, so the source walks in step
    // with the destination. Each row is copied in full or skipped, never cut short.
    const int32_t n = r.Width();
    for (int32_t y = 0; y < r.Height(); ++y) {
        uint8_t* dp = d.Span(r.left, r.top + y, n);
        const uint8_t* sp = s.Span(sx, sy + y, n);
        if (dp != nullptr && sp != nullptr)
            op(dp, sp, n);
    }
}

} // namespace

CUnifiedDC::CUnifiedDC()
    // The process-wide scheme defaults live in the settings: they start from the stored values
    // and every change is written back.
    : mColourScheme(GlobalData().GetColorEffect()), mColourSetting2(GlobalData().GetBackground())
{ }

CUnifiedDC::~CUnifiedDC() = default;

// --- Surfaces -----------------------------------------------------------------------------

void CUnifiedDC::CreateWindowSurfaces(CBaseWnd* window, int32_t bitCount)
{
    if (window == nullptr)
        return;
    mWindow = window;
    mBitCount = bitCount;
    mWidth = window->GetWidth();
    mHeight = window->GetHeight();
    // Each row is padded to a multiple of 4 bytes. For example, 961 pixels at 24 bits is 2883
    // bytes, and (2883 + 3) & ~3 gives 2884.
    mStride = ((mWidth * bitCount / 8) + 3) & ~3;
    // The old surfaces are freed before the new ones are made, so two sets of window-sized bitmaps
    // never exist at once.
    ReleaseSurfaces();
    mSurface = std::make_unique<CGLBitmap>();
    mSurface->CreateHeader(mWidth, mHeight, bitCount);
    mSurface->CreateDIBSection(window);
    // Drawing goes to mSurface. mDisplay receives the colour-schemed copy in ApplyColorScheme and
    // is the other input of the cross-fade in PaintRect.
    mDisplay = std::make_unique<CGLBitmap>();
    mDisplay->CreateHeader(mWidth, mHeight, bitCount);
    mDisplay->CreateDIBSection(window);
}

void CUnifiedDC::CreateOffscreen(int32_t width, int32_t height, int32_t bitCount)
{
    mWindow = nullptr;
    mBitCount = bitCount;
    mWidth = width;
    mHeight = height;
    mStride = ((width * bitCount / 8) + 3) & ~3;
    // This also drops any display buffer, so an offscreen renderer gets neither cross-fades nor
    // colour schemes in PaintRect.
    ReleaseSurfaces();
    mSurface = std::make_unique<CGLBitmap>();
    mSurface->Create(width, height, bitCount);
}

void CUnifiedDC::ReleaseSurfaces()
{
    mSurface.reset();
    mDisplay.reset();
}

// --- Colour state -------------------------------------------------------------------------

void CUnifiedDC::SetBytes(uint8_t bytes[3], uint32_t colour) const
{
    // A colour value keeps red in its low byte. The bytes are stored in pixel order, so 0xFFF2DA
    // gives blue 0xFF, green 0xF2 and red 0xDA.
    bytes[0] = uint8_t(colour >> 16); // blue
    bytes[1] = uint8_t(colour >> 8);  // green
    bytes[2] = uint8_t(colour);       // red
}

uint32_t CUnifiedDC::SetColor(uint32_t colour)
{
    SetBytes(mColourBytes, colour);
    // The byte form is what the blits read. The previous packed colour is returned so a caller can
    // put it back.
    return std::exchange(mColour, colour);
}

uint32_t CUnifiedDC::SetBackColor(uint32_t colour)
{
    SetBytes(mBackBytes, colour);
    return std::exchange(mBackColour, colour);
}

uint32_t CUnifiedDC::SetShadowColor(uint32_t colour)
{
    SetBytes(mShadowBytes, colour);
    return std::exchange(mShadowColour, colour);
}

int32_t CUnifiedDC::SetColorScheme(int32_t scheme)
{
    // The setting is stored first, so it lasts beyond this renderer. It only shows at the next
    // PaintRect, and only values 1..9 and 100..106 change pixels there.
    GlobalData().SetColorEffect(scheme);
    return std::exchange(mColourScheme, scheme);
}

int32_t CUnifiedDC::SetColorSetting2(int32_t setting)
{
    GlobalData().SetBackground(setting);
    return std::exchange(mColourSetting2, setting);
}

int32_t CUnifiedDC::SetCursorKind(int32_t shape)
{
    const int32_t previous = mCursorKind;
    // An offscreen renderer (no window) keeps its kind. The previous kind is returned either way.
    if (mWindow != nullptr && shape != mCursorKind)
        mCursorKind = shape;
    return previous;
}

// --- Backgrounds --------------------------------------------------------------------------

void CUnifiedDC::SetBackground(CGLBitmap* background)
{
    mBackground = background;
    if (background != nullptr && mWindow != nullptr) {
        int32_t w = 0;
        int32_t h = 0;
        // The background's size is handed to the window's ClampSize. Without a window this step is
        // skipped and only the pointer is kept.
        background->GetSize(w, h);
        mWindow->ClampSize(w, h);
    }
}

void CUnifiedDC::SetDialogBackdrop(CGLBitmap* backdrop, int32_t originX, int32_t originY)
{
    mBackdrop = backdrop;
    // Window point (originX, originY) shows the backdrop's pixel (0, 0). With origin (100, 50), a
    // rectangle at (120, 60) is read from backdrop pixel (20, 10).
    mBackdropX = originX;
    mBackdropY = originY;
}

void CUnifiedDC::CopyBackground(const GUIRect& r, CGLBitmap* target)
{
    if (mBackground != nullptr)
        DrawBitmap(kBlitCopy, r, mBackground, r.left, r.top, 1.0f, target);
    else
        FillRect(r, 1.0f);
}

void CUnifiedDC::RestoreBackground(const GUIRect& r, uint32_t, CGLBitmap* target, bool dialog)
{
    if (dialog) {
        if (mBackdrop != nullptr) {
            DrawBitmap(kBlitCopy, r, mBackdrop, r.left - mBackdropX, r.top - mBackdropY, 1.0f,
                       nullptr);
        } else {
            // Without a backdrop the dialog area gets a translucent grey blend over what is
            // already drawn. The current colour is left set to the grey afterwards.
            SetColor(kDialogGrey);
            FillRect(r, kDialogGreyOpacity);
        }
        return;
    }
    // Colour 0 makes a missing background clear to black. The current colour stays 0 afterwards.
    SetColor(0);
    CopyBackground(r, target);
}

void CUnifiedDC::RestoreDialogRect(const GUIRect& r, CGLBitmap* target)
{
    RestoreBackground(r, 0, target, true);
}

GUIRect CUnifiedDC::DrawBackground()
{
    // The whole surface is covered, still limited by mClip. The rectangle is returned so the
    // caller can paint the same area.
    const GUIRect whole{0, 0, mWidth, mHeight};
    CopyBackground(whole);
    return whole;
}

// --- Blits --------------------------------------------------------------------------------

void CUnifiedDC::ClipBlitRect(GUIRect& dest, const CGLBitmap& source, int32_t& sourceX,
                              int32_t& sourceY) const
{
    GUIRect clipped;
    IntersectGUIRect(dest, mClip, clipped);
    // The source origin moves by as much as clipping moved the left and top edges. A destination
    // left of 10 with a clip left of 30 adds 20 to sourceX.
    sourceX += clipped.left - dest.left;
    sourceY += clipped.top - dest.top;
    int32_t sw = 0;
    int32_t sh = 0;
    source.GetSize(sw, sh);
    const int32_t availW = sw - sourceX;
    const int32_t availH = sh - sourceY;
    if (clipped.IsEmpty() || availW <= 0 || availH <= 0) {
        dest = GUIRect{};
        return;
    }
    // The width is also limited to what the source still holds past sourceX. A source 100 wide
    // read from 80 leaves 20 columns, so a clipped width of 50 becomes 20. The right and bottom
    // edges are then limited to the surface.
    clipped.right = clipped.left + std::min(clipped.Width(), availW);
    clipped.bottom = clipped.top + std::min(clipped.Height(), availH);
    clipped.right = std::min(clipped.right, mWidth);
    clipped.bottom = std::min(clipped.bottom, mHeight);
    dest = clipped;
}

float CUnifiedDC::DrawBitmap(int32_t mode, const GUIRect& dest, const CGLBitmap* source,
                             int32_t sourceX, int32_t sourceY, float opacity, CGLBitmap* target)
{
    // A null target means drawing into the renderer's own surface.
    CGLBitmap* into = target != nullptr ? target : mSurface.get();
    if (source == nullptr || into == nullptr)
        return 0.0f;
    GUIRect r = dest;
    ClipBlitRect(r, *source, sourceX, sourceY);
    if (r.IsEmpty())
        return 0.0f;
    const PixelRows d = RowsOf(into);
    const PixelRows s = RowsOf(source);
    // Only 3-byte destination pixels are handled. A 1-byte source takes the grey path, a 3-byte
    // source takes the colour modes, and anything else draws nothing.
    if (d.bpp != 3 || s.buffer == nullptr)
        return 0.0f;

    const uint8_t F0 = mColourBytes[0], F1 = mColourBytes[1], F2 = mColourBytes[2];

    if (s.bpp == 1) {
        // The grey mode: each grey level scales the colour.
        if (mode != kBlitCopy)
            return 0.0f;
        // The destination is overwritten, not blended. Grey 255 with a colour byte of 200 gives
        // (255 * 200) >> 8 = 199, and grey 0 gives black.
        ForRows(d, s, r, sourceX, sourceY, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n; ++i, dp += 3) {
                const int g = sp[i];
                dp[0] = uint8_t((g * F0) >> 8);
                dp[1] = uint8_t((g * F1) >> 8);
                dp[2] = uint8_t((g * F2) >> 8);
            }
        });
        return 0.0f;
    }
    if (s.bpp != 3)
        return 0.0f;

    // The weight a runs from 0 to 256. An opacity of 1 gives 256, so alpha mode reproduces the
    // source exactly; 0.5 gives 128.
    const int a = int(LimitUnit(opacity) * 256.0f);
    const uint8_t B0 = mBackBytes[0], B1 = mBackBytes[1], B2 = mBackBytes[2];
    switch (mode) {
    case kBlitCopy:
        ForRows(d, s, r, sourceX, sourceY, [](uint8_t* dp, const uint8_t* sp, int32_t n) {
            // memmove stays correct when source and destination rows lie in the same buffer.
            std::memmove(dp, sp, size_t(n) * 3);
        });
        break;
    case kBlitAnd:
        ForRows(d, s, r, sourceX, sourceY, [](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n * 3; ++i)
                dp[i] &= sp[i];
        });
        break;
    case kBlitOr:
        ForRows(d, s, r, sourceX, sourceY, [](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n * 3; ++i)
                dp[i] |= sp[i];
        });
        break;
    case kBlitXor:
        ForRows(d, s, r, sourceX, sourceY, [](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n * 3; ++i)
                dp[i] ^= sp[i];
        });
        break;
    case kBlitInk:
        ForRows(d, s, r, sourceX, sourceY, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n; ++i, dp += 3, sp += 3) {
                // Each source byte works as a mask per channel. 0 paints the current colour (200
                // gives 199), and 255 keeps the destination at 255/256 of its value.
                dp[0] = uint8_t(((255 - sp[0]) * F0 + dp[0] * sp[0]) >> 8);
                dp[1] = uint8_t(((255 - sp[1]) * F1 + dp[1] * sp[1]) >> 8);
                dp[2] = uint8_t(((255 - sp[2]) * F2 + dp[2] * sp[2]) >> 8);
            }
        });
        break;
    case kBlitTwoColour:
        ForRows(d, s, r, sourceX, sourceY, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n; ++i, dp += 3, sp += 3) {
                // This is the same as ink, but a source byte of 255 gives the back colour instead
                // of the destination. A black-on-white source comes out in the current colour on
                // the back colour.
                dp[0] = uint8_t(((255 - sp[0]) * F0 + B0 * sp[0]) >> 8);
                dp[1] = uint8_t(((255 - sp[1]) * F1 + B1 * sp[1]) >> 8);
                dp[2] = uint8_t(((255 - sp[2]) * F2 + B2 * sp[2]) >> 8);
            }
        });
        break;
    case kBlitAlpha:
        ForRows(d, s, r, sourceX, sourceY, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n * 3; ++i)
                dp[i] = uint8_t((a * sp[i] + (256 - a) * dp[i]) >> 8);
        });
        break;
    case kBlitTintedAlpha:
        ForRows(d, s, r, sourceX, sourceY, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
            for (int32_t i = 0; i < n; ++i, dp += 3, sp += 3) {
                // The source scales both the colour and its cover. Source 255, a 256, colour 100,
                // destination 50 gives k0 = 255 and (25500 + 50) >> 8 = 99. Source 0 leaves the
                // destination unchanged.
                const int k0 = (a * sp[0]) >> 8, k1 = (a * sp[1]) >> 8, k2 = (a * sp[2]) >> 8;
                dp[0] = uint8_t((((a * F0 * sp[0]) >> 8) + (256 - k0) * dp[0]) >> 8);
                dp[1] = uint8_t((((a * F1 * sp[1]) >> 8) + (256 - k1) * dp[1]) >> 8);
                dp[2] = uint8_t((((a * F2 * sp[2]) >> 8) + (256 - k2) * dp[2]) >> 8);
            }
        });
        break;
    default: break;
    }
    return 0.0f;
}

void CUnifiedDC::DrawTintedMasked(const GUIRect& dest, const CGLBitmap* image,
                                  const CGLBitmap* mask, int32_t sourceX, int32_t sourceY)
{
    if (image == nullptr || mask == nullptr || !mSurface)
        return;
    GUIRect r = dest;
    // Only the image's size limits the blit. The image and the mask are read at the same source
    // coordinates, and both must be 1 byte per pixel.
    ClipBlitRect(r, *image, sourceX, sourceY);
    if (r.IsEmpty())
        return;
    const PixelRows d = RowsOf(mSurface.get());
    const PixelRows g = RowsOf(image);
    const PixelRows m = RowsOf(mask);
    if (d.bpp != 3 || g.bpp != 1 || m.bpp != 1)
        return;
    // The +1 on T and c lets a byte of 255 act as a full weight of 256. Colour 200 becomes T =
    // 201, and grey 255 gives (201 * 255) >> 8 = 200.
    const int T0 = mColourBytes[0] + 1, T1 = mColourBytes[1] + 1, T2 = mColourBytes[2] + 1;
    const int32_t n = r.Width();
    for (int32_t y = 0; y < r.Height(); ++y) {
        uint8_t* dp = d.Span(r.left, r.top + y, n);
        const uint8_t* gp = g.Span(sourceX, sourceY + y, n);
        const uint8_t* mp = m.Span(sourceX, sourceY + y, n);
        if (dp == nullptr || gp == nullptr || mp == nullptr)
            continue;
        for (int32_t i = 0; i < n; ++i, dp += 3) {
            // A mask byte of 255 (c = 256) keeps the destination. A mask byte of 0 (c = 1) paints
            // almost all tint.
            const int c = mp[i] + 1;
            const int gi = gp[i];
            dp[0] = uint8_t((((T0 * gi) >> 8) * (256 - c) + c * dp[0]) >> 8);
            dp[1] = uint8_t((((T1 * gi) >> 8) * (256 - c) + c * dp[1]) >> 8);
            dp[2] = uint8_t((((T2 * gi) >> 8) * (256 - c) + c * dp[2]) >> 8);
        }
    }
}

void CUnifiedDC::FillRect(const GUIRect& rect, float opacity)
{
    GUIRect r;
    // Failing either intersection means an empty area, so nothing is drawn.
    if (!IntersectGUIRect(rect, mClip, r) ||
        !IntersectGUIRect(r, GUIRect{0, 0, mWidth, mHeight}, r))
        return;
    const PixelRows d = RowsOf(mSurface.get());
    if (d.bpp != 3)
        return;
    // The weights o and keep add up to 255 before the shift by 8. At opacity 0.8, o is 204 and
    // keep is 51, so colour 255 over black gives (255 * 204) >> 8 = 203.
    const int o = uint8_t(int(LimitUnit(opacity) * 255.0f));
    const int keep = 255 - o;
    const int P0 = mColourBytes[0] * o, P1 = mColourBytes[1] * o, P2 = mColourBytes[2] * o;
    const int32_t n = r.Width();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* dp = d.Span(r.left, y, n);
        if (dp == nullptr)
            continue;
        for (int32_t i = 0; i < n; ++i, dp += 3) {
            dp[0] = uint8_t((P0 + dp[0] * keep) >> 8);
            dp[1] = uint8_t((P1 + dp[1] * keep) >> 8);
            dp[2] = uint8_t((P2 + dp[2] * keep) >> 8);
        }
    }
}

// --- Painting into the window -------------------------------------------------------------

int32_t CUnifiedDC::PaintRect(CBaseWnd* window, const GUIRect& rect, float fade)
{
    // The order is a cross-fade into the surface, then the scheme into the display buffer, then
    // the show. The result is 1 when the window shows the pixels; it is 0 without a surface,
    // without a native window, for non-3-byte pixels or when Show fails.
    if (!mSurface)
        return 0;
    const PixelRows s = RowsOf(mSurface.get());
    if (fade > 0.0f && mDisplay) {
        // A cross-fade step: the display buffer mixed into the drawing surface.
        const PixelRows disp = RowsOf(mDisplay.get());
        GUIRect r;
        if (IntersectGUIRect(rect, GUIRect{0, 0, disp.width, disp.height}, r)) {
            // This writes into the drawing surface itself, so the mix stays in the surface. A fade
            // of 1 replaces the rectangle with the display buffer's pixels.
            const int a = int(LimitUnit(fade) * 256.0f);
            ForRows(s, disp, r, r.left, r.top, [=](uint8_t* dp, const uint8_t* sp, int32_t n) {
                for (int32_t i = 0; i < n * 3; ++i)
                    dp[i] = uint8_t((a * sp[i] + (256 - a) * dp[i]) >> 8);
            });
        }
    }
    const CGLBitmap* shown = mSurface.get();
    // With scheme 0 the surface is shown directly and the display buffer is not touched. Otherwise
    // only the rectangle is converted before the display buffer is shown.
    if (mColourScheme != 0 && mDisplay) {
        ApplyColorScheme(rect);
        shown = mDisplay.get();
    }
    if (window == nullptr || window->GetNative() == nullptr)
        return 0;
    const PixelRows p = RowsOf(shown);
    const uint8_t* top = p.Span(0, 0, p.width);
    if (top == nullptr || p.bpp != 3)
        return 0;
    return WindowBackend::Show(window->GetNative(), top, -ptrdiff_t(p.stride), p.width, p.height,
                               rect)
               ? 1
               : 0;
}

int32_t CUnifiedDC::PaintAll(CBaseWnd* window)
{
    if (window == nullptr)
        return 0;
    // A fade of 0 skips the cross-fade step.
    return PaintRect(window, GUIRect{0, 0, window->GetWidth(), window->GetHeight()}, 0.0f);
}

namespace {

// One scheme over a row: blue, green, red in, blue, green, red out.
template <typename Map> void SchemeRow(uint8_t* dp, const uint8_t* sp, int32_t n, Map map)
{
    // Each pixel is 3 bytes in blue, green, red order. The map gets the three channels and writes
    // its result in the same order.
    for (int32_t i = 0; i < n; ++i, dp += 3, sp += 3)
        map(dp, sp[0], sp[1], sp[2]);
}

inline uint8_t Max3(uint8_t b, uint8_t g, uint8_t r)
{
    return std::max(b, std::max(g, r));
}

inline void Put(uint8_t* d, int b, int g, int r)
{
    d[0] = uint8_t(b);
    d[1] = uint8_t(g);
    d[2] = uint8_t(r);
}

} // namespace

void CUnifiedDC::ApplyColorScheme(const GUIRect& rect)
{
    GUIRect r;
    if (!mSurface || !mDisplay || !IntersectGUIRect(rect, mClip, r) ||
        !IntersectGUIRect(r, GUIRect{0, 0, mWidth, mHeight}, r))
        return;
    const PixelRows s = RowsOf(mSurface.get());
    const PixelRows d = RowsOf(mDisplay.get());
    if (s.bpp != 3 || d.bpp != 3)
        return;
    auto run = [&](auto map) {
        // The source and the display buffer are the same size, so the rectangle is read and
        // written at the same coordinates.
        ForRows(d, s, r, r.left, r.top,
                [&](uint8_t* dp, const uint8_t* sp, int32_t n) { SchemeRow(dp, sp, n, map); });
    };
    using U = uint8_t;
    // Put takes its outputs in blue, green, red order. Scheme 1 swaps red and green, 2 swaps blue
    // and green, 4 swaps blue and red, and 3 and 5 rotate the channels. Scheme 6 uses the largest
    // channel as grey. Schemes 7, 8 and 9 keep red, green and blue respectively and set the other
    // two to that maximum. Schemes 100 to 105 are the inverted forms of schemes 0 to 5.
    switch (mColourScheme) {
    case 0:
        ForRows(d, s, r, r.left, r.top, [](uint8_t* dp, const uint8_t* sp, int32_t n) {
            std::memcpy(dp, sp, size_t(n) * 3);
        });
        break;
    case 1: run([](U* o, U b, U g, U r) { Put(o, b, r, g); }); break;
    case 2: run([](U* o, U b, U g, U r) { Put(o, g, b, r); }); break;
    case 3: run([](U* o, U b, U g, U r) { Put(o, g, r, b); }); break;
    case 4: run([](U* o, U b, U g, U r) { Put(o, r, g, b); }); break;
    case 5: run([](U* o, U b, U g, U r) { Put(o, r, b, g); }); break;
    case 6:
        run([](U* o, U b, U g, U r) {
            const U m = Max3(b, g, r);
            Put(o, m, m, m);
        });
        break;
    case 7:
        run([](U* o, U b, U g, U r) {
            const U m = Max3(b, g, r);
            Put(o, m, m, r);
        });
        break;
    case 8:
        run([](U* o, U b, U g, U r) {
            const U m = Max3(b, g, r);
            Put(o, m, g, m);
        });
        break;
    case 9:
        run([](U* o, U b, U g, U r) {
            const U m = Max3(b, g, r);
            Put(o, b, m, m);
        });
        break;
    case 100: run([](U* o, U b, U g, U r) { Put(o, 255 - b, 255 - g, 255 - r); }); break;
    case 101: run([](U* o, U b, U g, U r) { Put(o, 255 - b, 255 - r, 255 - g); }); break;
    case 102: run([](U* o, U b, U g, U r) { Put(o, 255 - g, 255 - b, 255 - r); }); break;
    case 103: run([](U* o, U b, U g, U r) { Put(o, 255 - g, 255 - r, 255 - b); }); break;
    case 104: run([](U* o, U b, U g, U r) { Put(o, 255 - r, 255 - g, 255 - b); }); break;
    case 105: run([](U* o, U b, U g, U r) { Put(o, 255 - r, 255 - b, 255 - g); }); break;
    case 106:
        run([](U* o, U b, U g, U r) {
            // The inverted grey: pixel (b 10, g 200, r 50) has a maximum of 200 and becomes 55 in
            // all three channels, while scheme 6 gives 200.
            const int m = 255 - Max3(b, g, r);
            Put(o, m, m, m);
        });
        break;
    default: break; // any other scheme leaves the display buffer as it is
    }
}
