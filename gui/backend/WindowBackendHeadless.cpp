// The window back end without a window system: each window is a screen buffer in memory that
// tests read back.
#include "gui/WindowBackend.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct WindowBackend::NativeWindow
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> screen; // top row first, 3 bytes per pixel, no padding
};

namespace WindowBackend {

const char* Name()
{
    return "headless";
}

NativeWindow* Create(uintptr_t, int32_t, int32_t, int32_t width, int32_t height)
{
    // Sizes a real window system would refuse.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto* window = new NativeWindow;
    window->width = width;
    window->height = height;
    window->screen.assign(size_t(width) * size_t(height) * 3, 0);
    return window;
}

void Destroy(NativeWindow* window)
{
    delete window;
}

bool Show(NativeWindow* window, const uint8_t* topRow, ptrdiff_t rowStep, int32_t width,
          int32_t height, const GUIRect& r)
{
    if (window == nullptr || topRow == nullptr)
        return false;
    GUIRect shown;
    if (!IntersectGUIRect(r, GUIRect{0, 0, std::min(width, window->width),
                                     std::min(height, window->height)}, shown))
        return false;
    const size_t bytes = size_t(shown.Width()) * 3;
    for (int32_t y = shown.top; y < shown.bottom; ++y)
        std::memcpy(&window->screen[(size_t(y) * size_t(window->width) + size_t(shown.left)) * 3],
                    topRow + ptrdiff_t(y) * rowStep + ptrdiff_t(shown.left) * 3, bytes);
    return true;
}

bool ReadPixel(const NativeWindow* window, int32_t x, int32_t y, uint8_t bgr[3])
{
    if (window == nullptr || x < 0 || y < 0 || x >= window->width || y >= window->height)
        return false;
    std::memcpy(bgr, &window->screen[(size_t(y) * size_t(window->width) + size_t(x)) * 3], 3);
    return true;
}

} // namespace WindowBackend
