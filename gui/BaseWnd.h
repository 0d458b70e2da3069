// The editor's native window: its stored size, the back-end window it shows pictures in, and the
// process-wide count and table of open editor windows. The window system stays behind
// gui/WindowBackend.h.
#pragma once

#include <cstdint>

#include "gui/WindowBackend.h"

class CUnifiedDC;
class CEditorHost;

// User-interface thread only. The window count and the table are shared by every editor window
// of every plug-in instance in the process, without locks: hosts open and close editors on their
// one user-interface thread.
class CBaseWnd
{
public:
    static constexpr int32_t kMinSize = 100;
    static constexpr int kTableSize = 32;

    CBaseWnd() = default;
    virtual ~CBaseWnd();
    CBaseWnd(const CBaseWnd&) = delete;
    CBaseWnd& operator=(const CBaseWnd&) = delete;

    // Stores the size (each at least kMinSize) and the owner (the editor host), counts the window
    // and creates the back-end window inside the parent; the window takes the first empty table
    // slot (a full table leaves it out). Answers the window, null when the window system refuses;
    // a failed open leaves the count, the table and the stored owner as they were. A window
    // still open is closed first.
    WindowBackend::NativeWindow* Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                      uintptr_t parent, CEditorHost* owner);
    // Leaves the table, uncounts the window and destroys the back-end window; the stored size
    // stays. Closing a closed window does nothing.
    void Close();

    // Stores the size, each raised to at least kMinSize (the page background's size, set by the
    // renderer).
    void ClampSize(int32_t width, int32_t height);

    // The idle timer: the editor host asks for timer `id` every `milliseconds`. The editor owns
    // no thread, so the host's idle call drives it; this records the period it asked for.
    void SetTimer(int32_t id, int32_t milliseconds);
    int32_t GetTimerPeriod() const { return m_timerPeriod; }

    // Shows the renderer's whole surface in the window (the paint message).
    void OnPaint(CUnifiedDC& renderer);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsOpen() const { return m_native != nullptr; }
    WindowBackend::NativeWindow* GetNative() const { return m_native; }
    CEditorHost* GetOwner() const { return m_owner; }
    void SetOwner(CEditorHost* owner) { m_owner = owner; }

    // Process-wide: the number of open editor windows, and the window in table slot i (null
    // when the slot is empty or i is out of range).
    static int WindowCount();
    static const CBaseWnd* TableEntry(int slot);

private:
    WindowBackend::NativeWindow* m_native = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CEditorHost* m_owner = nullptr;
    int32_t m_timerPeriod = 0;
};
