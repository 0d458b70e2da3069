// The window back end without a window system: each window is a screen buffer in memory that
// tests read back, and a queue of events they inject.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "gui/backend/NativeWindow.h"

namespace WindowBackend {
namespace {

struct HeadlessWindow final : NativeWindow
{
    static constexpr size_t kQueueSize = 256;

    std::vector<uint8_t> screen; // top row first, 3 bytes per pixel, no padding
    std::array<Event, kQueueSize> queue{};
    size_t head = 0;
    size_t count = 0;

    const char* Name() const override { return "headless"; }

    bool Show(const uint8_t* topRow, ptrdiff_t rowStep, const GUIRect& area) override
    {
        KeepPicture(screen, width, topRow, rowStep, area);
        return true;
    }

    bool ReadPixel(int32_t x, int32_t y, uint8_t bgr[3]) const override
    {
        return ReadKeptPixel(screen, width, height, x, y, bgr);
    }

    bool NextEvent(Event& event) override
    {
        if (count == 0)
            return false;
        event = queue[head];
        head = (head + 1) % kQueueSize;
        --count;
        return true;
    }

    bool InjectEvent(const Event& event) override
    {
        if (count == kQueueSize)
            return false;
        queue[(head + count) % kQueueSize] = event;
        ++count;
        return true;
    }
};

} // namespace

NativeWindow* CreateHeadless(int32_t width, int32_t height)
{
    auto* window = new HeadlessWindow;
    window->width = width;
    window->height = height;
    window->screen.assign(size_t(width) * size_t(height) * 3, 0);
    return window;
}

} // namespace WindowBackend
