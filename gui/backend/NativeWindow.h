// The window every back end derives from, and the factories gui/backend/WindowBackend.cpp picks
// from. Internal to the window back ends.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/WindowBackend.h"

struct WindowBackend::NativeWindow
{
    virtual ~NativeWindow() = default;
    virtual const char* Name() const = 0;
    virtual bool Show(const uint8_t* topRow, ptrdiff_t rowStep, int32_t width, int32_t height,
                      const GUIRect& r) = 0;
    virtual bool ReadPixel(int32_t x, int32_t y, uint8_t bgr[3]) const = 0;
    virtual bool NextEvent(Event& event) = 0;
    virtual bool InjectEvent(const Event&) { return false; }
    virtual void TakeFocus() { }
    virtual void ReleaseFocus() { }
    virtual bool PassKeyOn() { return false; }
    virtual uint64_t RequestCount() const { return 0; }
};

namespace WindowBackend {

NativeWindow* CreateHeadless(int32_t width, int32_t height);
// Null when there is no display, the parent does not exist or the server refuses.
NativeWindow* CreateX11(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height);

// Sizes no window system takes.
inline bool IsWindowSizeValid(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// The part of r that lies within both a picture shown and a window of width x height; false when
// nothing does.
inline bool ShownArea(const GUIRect& r, int32_t pictureWidth, int32_t pictureHeight, int32_t width,
                      int32_t height, GUIRect& area)
{
    return IntersectGUIRect(
        r, GUIRect{0, 0, std::min(pictureWidth, width), std::min(pictureHeight, height)}, area);
}

// A pixel of a window's kept picture (blue, green, red, top row first, no padding); false
// outside the window.
inline bool ReadKeptPixel(const std::vector<uint8_t>& kept, int32_t width, int32_t height,
                          int32_t x, int32_t y, uint8_t bgr[3])
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    std::memcpy(bgr, &kept[(size_t(y) * size_t(width) + size_t(x)) * 3], 3);
    return true;
}

} // namespace WindowBackend
