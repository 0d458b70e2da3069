// Raw row access to a bitmap's pixels for the renderer's inner loops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/gfx/GLBitmap.h"

// The pixel buffer of a CGLBitmap seen top-down. Rows are stored bottom-up, so the pixel (x, y)
// lies at x * bpp + (height - 1 - y) * stride from the start of the buffer.
struct PixelRows
{
    uint8_t* buffer = nullptr; // first byte of the bottom row
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t bpp = 0;  // bytes per pixel
    int64_t size = 0; // bytes of pixel data

    // Address of pixel (x, y) when the n pixels from there lie inside the buffer, else null
    // (a row whose span leaves the buffer is skipped by every loop).
    uint8_t* Span(int32_t x, int32_t y, int32_t n) const
    {
        if (buffer == nullptr)
            return nullptr;
        const int64_t offset = int64_t(x) * bpp + (int64_t(height) - 1 - y) * stride;
        if (offset < 0 || offset + int64_t(n) * bpp > size)
            return nullptr;
        return buffer + offset;
    }
};

// The rows of a bitmap; empty (null buffer) for a null or empty bitmap.
inline PixelRows RowsOf(const CGLBitmap* bitmap)
{
    PixelRows rows;
    if (bitmap == nullptr)
        return rows;
    bitmap->GetSize(rows.width, rows.height);
    if (rows.width <= 0 || rows.height <= 0)
        return PixelRows{};
    rows.stride = bitmap->GetStride();
    rows.bpp = bitmap->GetBytesPerPixel();
    rows.size = int64_t(bitmap->GetImageSize());
    rows.buffer = const_cast<uint8_t*>(bitmap->GetPixels());
    if (rows.buffer == nullptr || rows.bpp <= 0 || rows.size < int64_t(rows.stride) * rows.height)
        return PixelRows{};
    return rows;
}
