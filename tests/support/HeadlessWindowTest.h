// A test fixture for what the editor paints: a window on the headless back end, the renderer
// drawing into it with a fresh data folder behind its settings, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "gui/BaseWnd.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "support/TempDataFolder.h"

using Bgr = std::array<int, 3>; // blue, green, red

// Windows colour value (red in the low byte) of a blue, green, red triple.
inline uint32_t Colour(const Bgr& c)
{
    return uint32_t(c[2]) | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16;
}

// SetUp opens a Width x Height window and the renderer's 24-bit surfaces for it in colour
// scheme 0; a fixture that adds its own SetUp calls this one first.
template <int32_t Width, int32_t Height> class HeadlessWindowTest : public ::testing::Test
{
protected:
    static constexpr int32_t kWidth = Width;
    static constexpr int32_t kHeight = Height;

    void SetUp() override
    {
        ASSERT_NE(mWindow.Open(0, 0, kWidth, kHeight, 0, nullptr), nullptr);
        mDc.SetColorScheme(0);
        mDc.CreateWindowSurfaces(&mWindow, 24);
        ASSERT_NE(mDc.GetSurface(), nullptr);
    }

    // What the window shows at (x, y); -1 in each channel where nothing can be read.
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
};
