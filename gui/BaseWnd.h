// The editor's native window: its stored size and the back-end window it shows pictures in.
// The window system stays behind gui/WindowBackend.h.
#pragma once

#include <cstdint>

#include "gui/WindowBackend.h"

class CVSTEditor;

// User-interface thread only.
class CBaseWnd
{
public:
    static constexpr int32_t kMinSize = 100;

    CBaseWnd() = default;
    virtual ~CBaseWnd();
    CBaseWnd(const CBaseWnd&) = delete;
    CBaseWnd& operator=(const CBaseWnd&) = delete;

    // Stores the size (each at least kMinSize) and creates the back-end window inside the
    // parent; the owner is the editor host. Answers the window, null when the window system
    // refuses. A window still open is closed first.
    WindowBackend::NativeWindow* Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                      uintptr_t parent, CVSTEditor* owner);
    // Destroys the back-end window; the stored size stays.
    void Close();

    // Stores the size, each raised to at least kMinSize (the page background's size, set by the
    // renderer).
    void ClampSize(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    WindowBackend::NativeWindow* GetNative() const { return m_native; }
    CVSTEditor* GetOwner() const { return m_owner; }
    void SetOwner(CVSTEditor* owner) { m_owner = owner; }

private:
    WindowBackend::NativeWindow* m_native = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CVSTEditor* m_owner = nullptr;
};
