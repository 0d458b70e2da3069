// Test fixture: a window renderer on a headless window, with helpers to make solid bitmaps and
// to read what the window shows.
#pragma once

#include <array>
#include <cstdint>

#include "gui/BaseWnd.h"
#include "common/gfx/GLBitmap.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using Bgr = std::array<int, 3>; // blue, green, red

// Windows colour value (red in the low byte) of a blue, green, red triple.
inline uint32_t Colour(const Bgr& c)
{
    return uint32_t(c[2]) | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16;
}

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

class RenderTest : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 120;

    void SetUp() override
    {
        ASSERT_NE(mWindow.Open(0, 0, kWidth, kHeight, 0, nullptr), nullptr);
        mDc.SetColorScheme(0);
        mDc.CreateWindowSurfaces(&mWindow, 24);
        ASSERT_NE(mDc.GetSurface(), nullptr);
    }

    // Fills the whole drawing surface with exact bytes.
    void Paper(const Bgr& c)
    {
        MakeSolid(mPaper, kWidth, kHeight, c);
        mDc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, kWidth, kHeight}, &mPaper, 0, 0);
    }

    Bgr Surface(int32_t x, int32_t y) const { return PixelOf(*mDc.GetSurface(), x, y); }

    Bgr Screen(int32_t x, int32_t y) const
    {
        uint8_t bgr[3] = {};
        if (!WindowBackend::ReadPixel(mWindow.GetNative(), x, y, bgr))
            return {-1, -1, -1};
        return {bgr[0], bgr[1], bgr[2]};
    }

    TempDataFolder mTemp; // first: the renderer reads the process-wide settings
    CBaseWnd mWindow;
    CUnifiedDC mDc;
    CGLBitmap mPaper;
};
