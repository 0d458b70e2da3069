// The editor's native window: its stored size, the back-end window it shows pictures in, and the
// process-wide count and table of open editor windows. The window system stays behind
// gui/WindowBackend.h.
#pragma once

#include <cstdint>

#include "gui/WindowBackend.h"
#include "gui/WindowInput.h"

class CUnifiedDC;

// User-interface threads only. The window count and the table are shared by every editor window
// of every plug-in instance in the process, under a lock of their own: a host may open and close
// its plug-ins' editors on a thread per window.
class CBaseWnd
{
public:
    static constexpr int32_t kMinSize = 100;
    static constexpr int kTableSize = 32;

    CBaseWnd() = default;
    virtual ~CBaseWnd();
    CBaseWnd(const CBaseWnd&) = delete;
    CBaseWnd& operator=(const CBaseWnd&) = delete;

    // Largest time (ms) and distance (pixels each way) between two left presses that make a
    // double click.
    static constexpr uint32_t kDoubleClickTime = 500;
    static constexpr int32_t kDoubleClickDistance = 2;

    // Stores the size (each at least kMinSize) and the owner (the editor host), counts the window
    // and creates the back-end window inside the parent; the window takes the first empty table
    // slot (a full table leaves it out). Answers the window, null when the window system refuses;
    // a failed open leaves the count, the table and the stored owner as they were. A window
    // still open is closed first.
    WindowBackend::NativeWindow* Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                      uintptr_t parent, CWindowOwner* owner);
    // Leaves the table, uncounts the window and destroys the back-end window; the stored size
    // stays. Closing a closed window does nothing.
    void Close();

    // Stores the size, each raised to at least kMinSize (the page background's size, set by the
    // renderer).
    void ClampSize(int32_t width, int32_t height);

    // The idle timer: the editor host asks for timer `id` every `milliseconds`. The editor owns
    // no thread, so the host's idle call drives it; this records the period it asked for.
    void SetTimer(int32_t id, int32_t milliseconds);
    int32_t GetTimerPeriod() const { return mTimerPeriod; }

    // Shows the renderer's whole surface in the window (the paint message).
    void OnPaint(CUnifiedDC& renderer);

    // The window's message loop, run from the host's idle call (the editor owns no thread):
    // hands every pending event to the owner's input (two close presses make a double click;
    // button 2 only sets the middle flag; button 3 opens the context menu on release; a wheel
    // notch becomes a key press and release, Page Up/Down, or Up/Down with the middle button
    // held; a key the input does not handle goes on to the host's window), paints once for all
    // exposed areas, then runs the timer when its period has passed since it last ran. The
    // window holds the keyboard focus only while the input wants the keyboard, and gives it
    // back after. True when the timer ran.
    bool Pump();
    // Whether the window holds the keyboard focus (keys then come through the window, not
    // through the host).
    bool HasFocus() const { return mHasFocus; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    bool IsOpen() const { return mNative != nullptr; }
    WindowBackend::NativeWindow* GetNative() const { return mNative; }
    CWindowOwner* GetOwner() const { return mOwner; }
    void SetOwner(CWindowOwner* owner) { mOwner = owner; }

    // Process-wide: the number of open editor windows, and the window in table slot i (null
    // when the slot is empty or i is out of range).
    static int WindowCount();
    static const CBaseWnd* TableEntry(int slot);

private:
    void Dispatch(const WindowBackend::Event& event, GUIRect& exposed, bool& anyExposed);
    // Takes or gives back the keyboard focus as the input wants the keyboard or not.
    void FollowKeyboardWish();
    void WheelAsKeys(CWindowInput& input, const WindowBackend::Event& event);

    WindowBackend::NativeWindow* mNative = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    CWindowOwner* mOwner = nullptr;
    int32_t mTimerPeriod = 0;
    int64_t mLastTimerNs = 0;
    bool mHasFocus = false;
    bool mFocusTaken = false; // the window asked for the focus and has not given it back
    // The last left press that can start a double click.
    bool mPressArmed = false;
    uint32_t mPressTime = 0;
    GUIPoint mPressPoint;
};
