// What the editor window hands its input to (the view manager), and what it needs of the editor
// host that owns it. Both are called from CBaseWnd::Pump, on the user-interface thread.
#pragma once

#include <cstdint>

#include "gui/GUIRect.h"

// Pointer, key and context-menu input of the editor window. flags: the key flags of
// gui/WindowBackend.h (1 left button, 4 Shift, 8 Ctrl, 0x10 middle button); points are window
// pixels; key: a virtual-key code (gui/VirtualKeys.h), character its text or 0.
class CWindowInput
{
public:
    virtual void OnMouseDown(uint32_t flags, GUIPoint point) = 0;
    virtual void OnMouseUp(uint32_t flags, GUIPoint point) = 0;
    // Replaces the second press of a double click.
    virtual void OnDoubleClick(uint32_t flags, GUIPoint point) = 0;
    virtual void OnMouseMove(uint32_t flags, GUIPoint point) = 0;
    // True when the key was handled.
    virtual bool OnKeyDown(uint32_t key, char character, uint32_t keyData) = 0;
    // Only the wheel sends key releases; keys released on the keyboard never arrive.
    virtual bool OnKeyUp(uint32_t key, char character, uint32_t keyData, GUIPoint point) = 0;
    virtual void OnContextMenu(GUIPoint point) = 0;
    // The pointer left the window.
    virtual void OnMouseLeave() { }
    // Whether the view takes typing now (a text field being typed into, an open menu): the
    // window holds the keyboard focus only while it does.
    virtual bool WantsKeyboard() { return false; }

protected:
    ~CWindowInput() = default;
};

// The editor host as its window sees it.
class CWindowOwner
{
public:
    // Where input goes; null while there is none (the window then drops it).
    virtual CWindowInput* GetWindowInput() = 0;
    // The window needs painting (the paint message).
    virtual void OnWindowPaint() = 0;
    // The window's timer 1 ran out (the editor's idle work).
    virtual void OnWindowTimer() = 0;

protected:
    ~CWindowOwner() = default;
};
