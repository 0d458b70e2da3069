// What a window system must provide to show the editor. One file per back end implements it
// (gui/backend/WindowBackend<Name>.cpp) and the build picks one; the rest of the editor only
// ever sees this header.
//
// User-interface thread only. Create allocates; Show and ReadPixel do not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/GUIRect.h"

namespace WindowBackend {

// A back end's window; its content is the back end's business.
struct NativeWindow;

// The short name of the back end built in ("headless", "x11", ...).
const char* Name();

// A visible child window of width x height pixels at (x, y) inside the parent (the host's
// native window id; 0 = no parent). Null when the window system refuses; a window's screen
// starts black.
NativeWindow* Create(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height);

// Destroys a window made by Create; null is ignored.
void Destroy(NativeWindow* window);

// Copies the rectangle r of a 24-bit picture (blue, green, red bytes) to the same position in
// the window. topRow points at the picture's pixel (0, 0); rowStep is the signed distance in
// bytes from one row to the row below (negative for bottom-up pictures); the picture is
// width x height pixels. The part of r outside the picture or the window is left out. False
// when nothing could be shown (no window, nothing of r inside both).
bool Show(NativeWindow* window, const uint8_t* topRow, ptrdiff_t rowStep, int32_t width,
          int32_t height, const GUIRect& r);

// What the window shows at (x, y), as blue, green, red. False outside the window.
bool ReadPixel(const NativeWindow* window, int32_t x, int32_t y, uint8_t bgr[3]);

} // namespace WindowBackend
