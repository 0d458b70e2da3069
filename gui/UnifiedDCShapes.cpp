// The renderer's anti-aliased pixels, dots, lines, arcs and pies, and one-pixel frames.
#include "gui/UnifiedDC.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/gfx/GLBitmap.h"
#include "gui/PixelRows.h"

namespace {

inline float Frac(float v)
{
    return v - std::floor(v);
}

// Pies larger than this would need a scratch image beyond any editor surface.
constexpr float kMaxPieRadius = 8192.0f;
constexpr float kPi = 3.1415927f;
// Coordinates beyond this lie far outside any surface and would not convert to pixel indices.
constexpr float kMaxCoordinate = 1.0e6f;

inline bool Drawable(float v)
{
    return v > -kMaxCoordinate && v < kMaxCoordinate;
}

} // namespace

void CUnifiedDC::BlendPixel(int32_t x, int32_t y, float coverage)
{
    // Both clip edges are included.
    if (x < mClip.left || x > mClip.right || y < mClip.top || y > mClip.bottom)
        return;
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint8_t* d = RowsOf(mSurface.get()).Span(x, y, 1);
    if (d == nullptr)
        return;
    float c = coverage;
    if (!(c > 0.0f))
        c = 0.0f;
    else if (c > 1.0f)
        c = 1.0f;
    const float keep = 1.0f - c;
    for (int i = 0; i < 3; ++i)
        d[i] = uint8_t(int(float(mColourBytes[i]) * c + float(d[i]) * keep));
}

void CUnifiedDC::PlotDot(float x, float y)
{
    // A square of side 1.3332 around the pixel centre, each pixel weighted by its overlap.
    if (!Drawable(x) || !Drawable(y))
        return;
    const float X = x + 0.5f;
    const float Y = y + 0.5f;
    const float left = X - 0.6666f, right = X + 0.6666f;
    const float top = Y - 0.6666f, bottom = Y + 0.6666f;
    const int32_t i0 = int32_t(std::floor(left)), i1 = int32_t(std::floor(right));
    const int32_t j0 = int32_t(std::floor(top)), j1 = int32_t(std::floor(bottom));
    for (int32_t j = j0; j <= j1; ++j) {
        const float row = std::min(float(j + 1), bottom) - std::max(float(j), top);
        if (row <= 0.0f)
            continue;
        for (int32_t i = i0; i <= i1; ++i) {
            const float column = std::min(float(i + 1), right) - std::max(float(i), left);
            if (column > 0.0f)
                BlendPixel(i, j, column * row);
        }
    }
}

void CUnifiedDC::MoveTo(float x, float y)
{
    mPenX = x;
    mPenY = y;
}

void CUnifiedDC::LineTo(float x, float y)
{
    WuLine(mPenX, mPenY, x, y, false);
    MoveTo(x, y);
}

void CUnifiedDC::LineToWide(float x, float y)
{
    WuLine(mPenX, mPenY, x, y, true);
    MoveTo(x, y);
}

void CUnifiedDC::WidePixel(int32_t x, int32_t y, float weight)
{
    // Not limited by the clip rectangle, only by the surface.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint8_t* d = RowsOf(mSurface.get()).Span(x, y, 1);
    if (d == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        d[i] = uint8_t(int(float(d[i]) * (1.0f - weight) + float(mColourBytes[i]) * weight));
}

void CUnifiedDC::WuLine(float x0, float y0, float x1, float y1, bool wide)
{
    // Xiaolin Wu's line. A zero difference becomes 0.001 so that the gradient exists; the line
    // steps along its longer axis from the smaller coordinate to the larger.
    if (!Drawable(x0) || !Drawable(y0) || !Drawable(x1) || !Drawable(y1))
        return;
    float dx = x1 - x0;
    float dy = y1 - y0;
    if (dx == 0.0f)
        dx = 0.001f;
    if (dy == 0.0f)
        dy = 0.001f;
    const bool steep = !(std::fabs(dx) > std::fabs(dy));
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(dx, dy);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dx = -dx;
        dy = -dy;
    }
    const float gradient = dy / dx;
    auto plot = [&](int32_t major, int32_t minor, float coverage) {
        if (steep)
            BlendPixel(minor, major, coverage);
        else
            BlendPixel(major, minor, coverage);
    };
    auto plotWide = [&](int32_t major, int32_t minor, float weight) {
        if (steep)
            WidePixel(minor, major, weight);
        else
            WidePixel(major, minor, weight);
    };

    const float xEnd0 = std::floor(x0 + 0.5f);
    const float yEnd0 = y0 + gradient * (xEnd0 - x0);
    const float xEnd1 = std::floor(x1 + 0.5f);
    const float yEnd1 = y1 + gradient * (xEnd1 - x1);
    const int32_t first = int32_t(xEnd0);
    const int32_t last = int32_t(xEnd1);

    if (wide) {
        // Every step from the first pixel to the last writes the two pixels across the line.
        float intery = yEnd0;
        for (int32_t x = first; x <= last; ++x) {
            const float f = Frac(intery);
            const int32_t y = int32_t(std::floor(intery));
            plotWide(x, y, (1.0f - f + 0.5f) * 0.666f);
            plotWide(x, y + 1, (f + 0.5f) * 0.666f);
            intery += gradient;
        }
        return;
    }

    // End points weighted by how much of their pixel the line covers along its axis.
    const float gap0 = 1.0f - Frac(x0 + 0.5f);
    const float f0 = Frac(yEnd0);
    plot(first, int32_t(std::floor(yEnd0)), (1.0f - f0) * gap0);
    plot(first, int32_t(std::floor(yEnd0)) + 1, f0 * gap0);
    const float gap1 = Frac(x1 - 0.5f);
    const float f1 = Frac(yEnd1);
    plot(last, int32_t(std::floor(yEnd1)), (1.0f - f1) * gap1);
    plot(last, int32_t(std::floor(yEnd1)) + 1, f1 * gap1);

    float intery = yEnd0 + gradient;
    for (int32_t x = first + 1; x < last; ++x) {
        const float f = Frac(intery);
        const int32_t y = int32_t(std::floor(intery));
        plot(x, y, 1.0f - f);
        plot(x, y + 1, f);
        intery += gradient;
    }
}

void CUnifiedDC::DrawArc(float start, float end, float step, float centreX, float centreY,
                         float radius)
{
    // A step that is not above 0 would never reach the end.
    if (!(step > 0.0f))
        return;
    for (float t = start; t <= end + step / 2.0f; t += step)
        PlotDot(centreX - radius * std::sin(t), centreY + radius * std::cos(t));
}

void CUnifiedDC::DrawPie(float start, float end, float step, float centreX, float centreY,
                         float radius, float opacity)
{
    if (!(end > start) || !(radius >= 1.0f) || radius > kMaxPieRadius)
        return;
    const int32_t g = int32_t(radius) * 2 + 3;
    const int32_t G = (g - 1) / 2;
    const float c = float(G);

    // The sector is drawn white on black in a scratch image, then painted through as coverage.
    CUnifiedDC scratch;
    scratch.CreateOffscreen(g, g, 24);
    scratch.SetColor(0xFFFFFF);
    auto at = [&](float t, float& x, float& y) {
        x = c - radius * std::sin(t);
        y = c + radius * std::cos(t);
    };
    float px = 0.0f, py = 0.0f;
    at(start, px, py);
    scratch.MoveTo(px, py);
    scratch.LineTo(c, c);
    if (step > 0.0f) {
        for (float t = start + step; t <= end - step / 2.0f; t += step) {
            at(t, px, py);
            scratch.PlotDot(px, py);
        }
    }
    at(end, px, py);
    scratch.MoveTo(px, py);
    scratch.LineTo(c, c);

    // The inside: within the radius and between the two radii. Each radius bounds a half-plane;
    // a sector below half a turn lies in both, a larger one in either.
    const int32_t limit = int32_t(radius * radius);
    const float cs = std::cos(start), ss = std::sin(start);
    const float ce = std::cos(end), se = std::sin(end);
    const bool narrow = end - start < kPi;
    const PixelRows rows = RowsOf(scratch.GetSurface());
    for (int32_t j = 0; j < g; ++j) {
        for (int32_t i = 0; i < g; ++i) {
            const int32_t dx = i - G, dy = j - G;
            if (dx * dx + dy * dy > limit)
                continue;
            const bool afterStart = -float(dx) * cs - float(dy) * ss >= 0.0f;
            const bool beforeEnd = float(dx) * ce + float(dy) * se >= 0.0f;
            if (narrow ? (afterStart && beforeEnd) : (afterStart || beforeEnd)) {
                uint8_t* p = rows.Span(i, j, 1);
                if (p != nullptr)
                    p[0] = p[1] = p[2] = 255;
            }
        }
    }
    const int32_t left = int32_t(centreX) - G;
    const int32_t top = int32_t(centreY) - G;
    DrawBitmap(kBlitTintedAlpha, GUIRect{left, top, left + g, top + g}, scratch.GetSurface(), 0, 0,
               opacity);
}

void CUnifiedDC::FrameRect(const GUIRect& r)
{
    const PixelRows rows = RowsOf(mSurface.get());
    if (rows.bpp != 3)
        return;
    auto set = [&](int32_t x, int32_t y) {
        if (x < mClip.left || x >= mClip.right || y < mClip.top || y >= mClip.bottom)
            return;
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return;
        uint8_t* d = rows.Span(x, y, 1);
        if (d != nullptr) {
            d[0] = mColourBytes[0];
            d[1] = mColourBytes[1];
            d[2] = mColourBytes[2];
        }
    };
    // Runs are limited to the surface; the pixels set are the same.
    const int32_t xMin = std::max(r.left, -1), xMax = std::min(r.right, mWidth + 1);
    const int32_t yMin = std::max(r.top, -1), yMax = std::min(r.bottom, mHeight + 1);
    for (int32_t x = xMin; x <= std::min(r.right - 2, xMax); ++x)
        set(x, r.top);
    for (int32_t y = yMin; y <= std::min(r.bottom - 2, yMax); ++y)
        set(r.right - 1, y);
    for (int32_t x = std::min(r.right - 1, xMax); x >= std::max(r.left + 1, xMin); --x)
        set(x, r.bottom - 1);
    for (int32_t y = std::min(r.bottom - 1, yMax); y >= yMin; --y)
        set(r.left, y);
}
