// The window back end chosen at run time: X11 inside a host's window, headless without one.
#include "gui/WindowBackend.h"

#include "gui/backend/NativeWindow.h"

namespace WindowBackend {

// A null window is named none instead of reaching a back end.
const char* Name(const NativeWindow* window)
{
    return window != nullptr ? window->Name() : "none";
}

// Sizes are checked here for both back ends; a parent of 0 gives a headless window, which ignores
// x and y.
NativeWindow* Create(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsWindowSizeValid(width, height))
        return nullptr;
    if (parent == 0)
        return CreateHeadless(width, height);
    return CreateX11(parent, x, y, width, height);
}

// Deleting null does nothing; the virtual destructor runs the back end's own cleanup.
void Destroy(NativeWindow* window)
{
    delete window;
}

bool Show(NativeWindow* window, const uint8_t* topRow, ptrdiff_t rowStep, int32_t width,
          int32_t height, const GUIRect& r)
{
    // The back end only ever gets a non-empty area inside both the picture and the window.
    GUIRect area;
    if (window == nullptr || topRow == nullptr ||
        !ShownArea(r, width, height, window->width, window->height, area))
        return false;
    return window->Show(topRow, rowStep, area);
}

// Each call below answers a null window with false, 0 or nothing, so back ends never see null.
bool ReadPixel(const NativeWindow* window, int32_t x, int32_t y, uint8_t bgr[3])
{
    return window != nullptr && window->ReadPixel(x, y, bgr);
}

bool NextEvent(NativeWindow* window, Event& event)
{
    return window != nullptr && window->NextEvent(event);
}

bool InjectEvent(NativeWindow* window, const Event& event)
{
    return window != nullptr && window->InjectEvent(event);
}

void TakeFocus(NativeWindow* window)
{
    if (window != nullptr)
        window->TakeFocus();
}

void ReleaseFocus(NativeWindow* window)
{
    if (window != nullptr)
        window->ReleaseFocus();
}

bool PassKeyOn(NativeWindow* window)
{
    return window != nullptr && window->PassKeyOn();
}

uint64_t RequestCount(const NativeWindow* window)
{
    return window != nullptr ? window->RequestCount() : 0;
}

} // namespace WindowBackend
