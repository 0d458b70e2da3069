// Test fixture: a window renderer on a headless window, with helpers to make solid bitmaps and
// to read what the window shows.
#pragma once

#include <cstdint>

#include "common/gfx/GLBitmap.h"
#include "gui/UnifiedDC.h"
#include "support/HeadlessWindowTest.h"

#include <gtest/gtest.h>

// A width x height bitmap of one colour (24 bits: blue, green, red; 8 bits: grey c[0]).
inline void MakeSolid(CGLBitmap& bitmap, int32_t width, int32_t height, const Bgr& c,
                      int32_t bits = 24)
{
    ASSERT_TRUE(bitmap.Create(width, height, bits));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = bitmap.PixelAddress(x, y);
            for (int32_t i = 0; i < bits / 8; ++i)
                p[i] = uint8_t(i < 3 ? c[i] : 0);
        }
}

inline Bgr PixelOf(const CGLBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* p = bitmap.PixelAddress(x, y);
    if (p == nullptr)
        return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

class RenderTest : public HeadlessWindowTest<200, 120>
{
protected:
    // Fills the whole drawing surface with exact bytes.
    void Paper(const Bgr& c)
    {
        MakeSolid(mPaper, kWidth, kHeight, c);
        mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, kWidth, kHeight}, &mPaper, 0, 0);
    }

    Bgr Surface(int32_t x, int32_t y) const { return PixelOf(*mDc.GetSurface(), x, y); }

    CGLBitmap mPaper;
};
