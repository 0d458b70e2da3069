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
    // Shows area of the picture; area lies within both the picture and the window (the
    // dispatcher clipped it). False when nothing could be shown.
    virtual bool Show(const uint8_t* topRow, ptrdiff_t rowStep, const GUIRect& area) = 0;
    virtual bool ReadPixel(int32_t x, int32_t y, uint8_t bgr[3]) const = 0;
    virtual bool NextEvent(Event& event) = 0;
    virtual bool InjectEvent(const Event&) { return false; }
    virtual void TakeFocus() { }
    virtual void ReleaseFocus() { }
    virtual bool PassKeyOn() { return false; }
    virtual uint64_t RequestCount() const { return 0; }

    // The window's size in pixels, fixed when it is created.
    int32_t width = 0;
    int32_t height = 0;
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

// A window keeps the picture it shows: blue, green, red, top row first, no padding, `width`
// pixels a row. These read and write it; the picture shown starts at topRow and steps rowStep
// bytes a row, and `area` lies within both (see ShownArea).

// Where pixel (x, y) starts in a kept picture `width` pixels wide.
inline size_t KeptOffset(int32_t width, int32_t x, int32_t y)
{
    return (size_t(y) * size_t(width) + size_t(x)) * 3;
}

// Where pixel (x, y) starts in the picture shown.
inline const uint8_t* PictureAt(const uint8_t* topRow, ptrdiff_t rowStep, int32_t x, int32_t y)
{
    return topRow + ptrdiff_t(y) * rowStep + ptrdiff_t(x) * 3;
}

// A pixel of a window's kept picture; false outside the window.
inline bool ReadKeptPixel(const std::vector<uint8_t>& kept, int32_t width, int32_t height,
                          int32_t x, int32_t y, uint8_t bgr[3])
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    std::memcpy(bgr, &kept[KeptOffset(width, x, y)], 3);
    return true;
}

// Whether the picture shown differs from the kept one anywhere in area.
inline bool KeptPictureDiffers(const std::vector<uint8_t>& kept, int32_t width,
                               const uint8_t* topRow, ptrdiff_t rowStep, const GUIRect& area)
{
    const size_t rowBytes = size_t(area.Width()) * 3;
    for (int32_t y = area.top; y < area.bottom; ++y)
        if (std::memcmp(&kept[KeptOffset(width, area.left, y)],
                        PictureAt(topRow, rowStep, area.left, y), rowBytes) != 0)
            return true;
    return false;
}

// Copies area of the picture shown into the kept picture.
inline void KeepPicture(std::vector<uint8_t>& kept, int32_t width, const uint8_t* topRow,
                        ptrdiff_t rowStep, const GUIRect& area)
{
    const size_t rowBytes = size_t(area.Width()) * 3;
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(&kept[KeptOffset(width, area.left, y)],
                    PictureAt(topRow, rowStep, area.left, y), rowBytes);
}

} // namespace WindowBackend
