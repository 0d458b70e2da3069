// What a window system must provide to show the editor. One file per back end implements a
// window (gui/backend/WindowBackend<Name>.cpp); both are built in, and Create picks one at run
// time: the X11 window when the host gives a parent window, the headless one (a screen buffer
// in memory, for tests) when it gives none. The rest of the editor only ever sees this header.
//
// User-interface thread only (the thread that calls the host's editor calls; hosts may change
// it between an open and a close, never overlap them). Create allocates; Show, ReadPixel and
// NextEvent do not. No call blocks: events are fetched by polling from the host's idle call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/GUIRect.h"

namespace WindowBackend {

// A back end's window; its content is the back end's business.
struct NativeWindow;

// The key flags of pointer events: left button held, Shift, Ctrl, middle button held.
enum KeyFlags : uint32_t
{
    kFlagLeftButton = 0x01,
    kFlagShift = 0x04,
    kFlagControl = 0x08,
    kFlagMiddleButton = 0x10,
};

// One event of a window, in window-system-neutral form. Positions are window pixels.
enum class EventType : uint8_t
{
    Empty,
    Exposed,    // area needs painting again
    ButtonDown, // button 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down
    ButtonUp,
    PointerMotion,
    KeyDown,     // key: the virtual-key code (gui/VirtualKeys.h), character: its text or 0
    FocusGained, // the window now holds the keyboard focus
    FocusLost,
    PointerLeft, // the pointer left the window
};

struct Event
{
    EventType type = EventType::Empty;
    GUIPoint point;
    GUIRect area;
    int32_t button = 0;
    uint32_t flags = 0;  // KeyFlags held when the event happened (before a press)
    uint32_t timeMs = 0; // the window system's clock, for double clicks
    uint32_t key = 0;
    char character = 0;
    uint32_t keyData = 0; // repeat count 1 in the low bits, the hardware scan code from bit 16
};

// The short name of the back end of a window ("headless", "x11"); "none" for null.
const char* Name(const NativeWindow* window);

// A visible child window of width x height pixels at (x, y) inside the parent: with parent 0
// a headless window, otherwise an X11 child window of that X window id on a display connection
// of the window's own (DISPLAY). Null when the window system refuses (no display, a parent that
// does not exist, a size out of range); a window's screen starts black.
NativeWindow* Create(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height);

// Destroys a window made by Create; null is ignored. A parent destroyed first is tolerated.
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

// The next pending event of the window, without waiting; false when there is none.
bool NextEvent(NativeWindow* window, Event& event);

// Queues an event as if the window system had sent it (headless windows; tests). False for a
// window that does not take injected events or a full queue.
bool InjectEvent(NativeWindow* window, const Event& event);

// Asks for the keyboard focus, noting the window that held it, while the view takes typing
// (a text field being typed into, an open menu); ReleaseFocus gives it back to that window (or
// to the parent when that one is gone). Neither does anything when the focus is already where
// it is asked to go.
void TakeFocus(NativeWindow* window);
void ReleaseFocus(NativeWindow* window);

// Sends the key of the last KeyDown event to the parent window (the host's), as the window
// system gave it, so that keys the view does not use reach the host; its release follows it
// there. False when the window has no parent to send to.
bool PassKeyOn(NativeWindow* window);

// Requests the window has sent to its window system since it was created (0 for windows that
// have none). Tests count them: an idle editor sends none.
uint64_t RequestCount(const NativeWindow* window);

} // namespace WindowBackend
